#include "console/UserCommand.h"

#include "console/PasswordHash.h"
#include "console/TerminalPrompt.h"
#include "db/Error.h"

#include <QTextStream>
#include <utility>

namespace console {

namespace {

QString rightsText(const QVector<UserRight>& rights)
{
    QStringList shown;
    for (const UserRight& r : rights)
        shown << r.toString();
    return shown.isEmpty() ? QStringLiteral("bez prava") : shown.join(QStringLiteral(", "));
}

} // namespace

QByteArray UserCommand::readNewPassword()
{
    QByteArray password = TerminalPrompt::readSecret(QStringLiteral("Lozinka: "));
    SecretGuard wipeOnError(password);
    if (TerminalPrompt::isInteractive()) {
        QByteArray again = TerminalPrompt::readSecret(QStringLiteral("Ponovite lozinku: "));
        const SecretGuard wipeAgain(again);
        if (again != password)
            throw db::Error(QStringLiteral("Lozinke se ne slažu."));
    }
    if (QString::fromUtf8(password).size() < minPasswordLength)
        throw db::Error(QStringLiteral("Lozinka mora imati bar %1 znakova.").arg(minPasswordLength));
    return std::exchange(password, QByteArray());
}

QString UserCommand::usage()
{
    return QStringLiteral("usage: vindra user add NAME --first F --last L [--right MODUL:OPERACIJA ...] [--database URL]\n"
                          "       vindra user rights NAME [--right MODUL:OPERACIJA ... | --none] [--database URL]\n");
}

bool UserCommand::parse(const QStringList& args, QTextStream& err)
{
    if (args.size() < 2 || args[1].startsWith(QLatin1Char('-'))
        || (args[0] != QLatin1String("add") && args[0] != QLatin1String("rights"))) {
        err << usage();
        return false;
    }
    m_action = args[0] == QLatin1String("add") ? Action::Add : Action::Rights;
    m_name = args[1];
    bool firstGiven = false, lastGiven = false, none = false;
    for (qsizetype i = 2; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--none") && m_action == Action::Rights) {
            none = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            err << usage();
            return false;
        }
        const QString& value = args[++i];
        if (a == QLatin1String("--first") && m_action == Action::Add) {
            m_first = value;
            firstGiven = true;
        } else if (a == QLatin1String("--last") && m_action == Action::Add) {
            m_last = value;
            lastGiven = true;
        } else if (a == QLatin1String("--right")) {
            const auto right = UserRight::parse(value);
            if (!right) {
                err << "Neispravno pravo: " << value << " (očekuje se MODUL:OPERACIJA, npr. SH:register)\n";
                return false;
            }
            m_rights << *right;
            m_rightsGiven = true;
        } else {
            err << usage();
            return false;
        }
    }
    // Without a right named, "rights" only shows them: taking every right away
    // is said in so many words, never the result of a word left out.
    if ((m_action == Action::Add && (!firstGiven || !lastGiven)) || (none && m_rightsGiven)) {
        err << usage();
        return false;
    }
    m_rightsGiven = m_rightsGiven || none;
    return true;
}

int UserCommand::run(db::Connection& connection, const UserAccount& signedIn, QTextStream& out, QTextStream& err) const
{
    UserAccounts accounts(connection);
    if (!accounts.isAdministrator(signedIn.id)) {
        err << "Korisnike i prava menja samo administrator (pravo " << UserAccounts::adminRight().toString()
            << "); korisnik „" << signedIn.username << "“ to nije.\n";
        return 1;
    }
    return m_action == Action::Add ? add(accounts, out, err) : changeRights(accounts, out, err);
}

int UserCommand::add(UserAccounts& accounts, QTextStream& out, QTextStream& err) const
{
    if (accounts.find(m_name)) {
        err << "Korisnik „" << m_name << "“ već postoji.\n";
        return 1;
    }
    QByteArray password = readNewPassword();
    const SecretGuard wipePassword(password);
    const UserAccount account = accounts.create(m_name, m_first, m_last, PasswordHash::hash(password), m_rights);
    out << "Korisnik „" << account.username << "“ (" << account.displayName() << ") je dodat, broj " << account.id;
    out << (m_rights.isEmpty() ? QStringLiteral(", bez prava.") : QStringLiteral(", prava: ") + rightsText(m_rights) + QLatin1Char('.'));
    out << '\n';
    return 0;
}

int UserCommand::changeRights(UserAccounts& accounts, QTextStream& out, QTextStream& err) const
{
    const auto account = accounts.find(m_name);
    if (!account) {
        err << "Korisnik „" << m_name << "“ ne postoji.\n";
        return 1;
    }
    if (m_rightsGiven)
        accounts.setRights(account->id, m_rights);
    out << "Prava korisnika „" << account->username << "“: " << rightsText(accounts.rights(account->id)) << ".\n";
    return 0;
}

} // namespace console
