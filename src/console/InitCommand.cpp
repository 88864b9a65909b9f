#include "console/InitCommand.h"

#include "console/DemoData.h"
#include "console/PasswordHash.h"
#include "console/UserAccounts.h"
#include "console/UserCommand.h"
#include "db/Schema.h"

#include <QTextStream>

namespace console {

QString InitCommand::usage()
{
    return QStringLiteral("usage: vindra init --database URL [--demo] [--admin NAME]\n");
}

bool InitCommand::parse(const QStringList& args, QTextStream& err)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--demo")) {
            m_demo = true;
        } else if (args[i] == QLatin1String("--admin") && i + 1 < args.size() && !args[i + 1].startsWith(QLatin1Char('-'))) {
            m_admin = args[++i];
        } else {
            err << usage();
            return false;
        }
    }
    return true;
}

int InitCommand::run(const QString& databaseUrl, const DatabaseSetup::PasswordPrompt& prompt, QTextStream& out,
                     QTextStream& err) const
{
    const bool embedded = databaseUrl.isEmpty();
    // Read before anything is opened: a wrong word must change nothing.
    if (!m_admin.isEmpty() && db::ConnectionUrl::parse(DatabaseSetup::resolve(databaseUrl)).dialect().embedded()) {
        err << "Na ugrađenoj bazi (SQLite) administrator je korisnik operativnog sistema; --admin važi za server.\n";
        return 1;
    }
    const auto c = DatabaseSetup::create(databaseUrl, prompt);
    out << "Baza: " << c->url().toString() << '\n';
    const int before = db::Schema::version(*c);
    db::Schema::migrate(*c);
    if (before == db::Schema::latestVersion())
        out << "Šema je već na verziji " << before << ".\n";
    else
        out << "Šema: verzija " << before << " → " << db::Schema::latestVersion() << ".\n";
    if (m_demo || embedded) {
        switch (DemoData::install(*c)) {
        case DemoData::Result::Installed:
            out << "Primer podataka je upisan.\n";
            break;
        case DemoData::Result::AlreadyInstalled:
            out << "Primer podataka je već upisan; ništa nije dodato.\n";
            break;
        case DemoData::Result::DatabaseInUse:
            out << "Primer podataka nije upisan: baza već sadrži podatke.\n";
            break;
        }
    }
    if (!c->dialect().embedded())
        ensureAdministrator(*c, out);
    return 0;
}

void InitCommand::ensureAdministrator(db::Connection& c, QTextStream& out) const
{
    UserAccounts accounts(c);
    const QString name = m_admin.isEmpty() ? QString::fromLatin1(defaultAdmin) : m_admin;
    if (const auto existing = accounts.find(name)) {
        if (!accounts.isAdministrator(existing->id))
            throw db::Error(QStringLiteral("Korisnik „%1“ već postoji, a nije administrator; izaberite drugo ime (--admin IME).")
                                .arg(name));
        out << "Administrator „" << name << "“ već postoji.\n";
        return;
    }
    // Run again to migrate, init leaves the users alone once someone can manage them.
    if (m_admin.isEmpty() && accounts.administratorCount() > 0) {
        out << "Administrator već postoji.\n";
        return;
    }
    out.flush();
    QByteArray password = UserCommand::readNewPassword();
    const SecretGuard wipe(password);
    // An empty last name, not a missing one: the sheet list joins the two names.
    const UserAccount admin = accounts.create(name, QStringLiteral("Administrator"), QStringLiteral(""), PasswordHash::hash(password),
                                              {UserAccounts::adminRight()});
    out << "Administrator „" << admin.username << "“ je dodat, broj " << admin.id << ".\n";
}

} // namespace console
