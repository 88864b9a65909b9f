#include "console/UserCommand.h"

#include "console/PasswordHash.h"
#include "console/TerminalPrompt.h"
#include "db/Error.h"

#include <QTextStream>
#include <utility>

namespace console {

namespace {

QByteArray readNewPassword()
{
    QByteArray password = TerminalPrompt::readSecret(QStringLiteral("Lozinka: "));
    SecretGuard wipeOnError(password);
    if (TerminalPrompt::isInteractive()) {
        QByteArray again = TerminalPrompt::readSecret(QStringLiteral("Ponovite lozinku: "));
        const SecretGuard wipeAgain(again);
        if (again != password)
            throw db::Error(QStringLiteral("Lozinke se ne slažu."));
    }
    if (QString::fromUtf8(password).size() < UserCommand::minPasswordLength)
        throw db::Error(QStringLiteral("Lozinka mora imati bar %1 znakova.").arg(UserCommand::minPasswordLength));
    return std::exchange(password, QByteArray());
}

} // namespace

QString UserCommand::usage()
{
    return QStringLiteral("usage: vindra user add NAME --first F --last L [--right MODUL:OPERACIJA ...] [--database URL]\n");
}

bool UserCommand::parse(const QStringList& args, QTextStream& err)
{
    if (args.size() < 2 || args[0] != QLatin1String("add") || args[1].startsWith(QLatin1Char('-'))) {
        err << usage();
        return false;
    }
    m_name = args[1];
    bool firstGiven = false, lastGiven = false;
    for (qsizetype i = 2; i < args.size(); ++i) {
        const QString& a = args[i];
        if (i + 1 >= args.size()) {
            err << usage();
            return false;
        }
        const QString& value = args[++i];
        if (a == QLatin1String("--first")) {
            m_first = value;
            firstGiven = true;
        } else if (a == QLatin1String("--last")) {
            m_last = value;
            lastGiven = true;
        } else if (a == QLatin1String("--right")) {
            const auto right = UserRight::parse(value);
            if (!right) {
                err << "Neispravno pravo: " << value << " (očekuje se MODUL:OPERACIJA, npr. SH:register)\n";
                return false;
            }
            m_rights << *right;
        } else {
            err << usage();
            return false;
        }
    }
    if (!firstGiven || !lastGiven) {
        err << usage();
        return false;
    }
    return true;
}

int UserCommand::run(db::Connection& connection, QTextStream& out, QTextStream& err) const
{
    UserAccounts accounts(connection);
    if (accounts.find(m_name)) {
        err << "Korisnik „" << m_name << "“ već postoji.\n";
        return 1;
    }
    QByteArray password = readNewPassword();
    const SecretGuard wipePassword(password);
    const UserAccount account = accounts.create(m_name, m_first, m_last, PasswordHash::hash(password), m_rights);
    QStringList shown;
    for (const UserRight& r : m_rights)
        shown << r.moduleCode + QLatin1Char(':') + r.operation;
    out << "Korisnik „" << account.username << "“ (" << account.displayName() << ") je dodat, broj " << account.id;
    out << (shown.isEmpty() ? QStringLiteral(", bez prava.") : QStringLiteral(", prava: ") + shown.join(QStringLiteral(", ")) + QLatin1Char('.'));
    out << '\n';
    return 0;
}

} // namespace console
