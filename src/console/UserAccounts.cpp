#include "console/UserAccounts.h"

#include "console/PasswordHash.h"
#include "db/Connection.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <pwd.h>
#include <unistd.h>

namespace console {

namespace {

constexpr int maxNameLength = 50;

UserAccount readAccount(const QSqlQuery& q)
{
    UserAccount a;
    a.id = db::toInt32(q.value(0), QStringLiteral("userid"));
    a.username = q.value(1).toString();
    a.firstName = q.value(2).toString();
    a.lastName = q.value(3).toString();
    return a;
}

// Moves to the row of exactly this name. A server's collation may match "Ana"
// with "ana"; a user name is what it is, on every database alike.
bool nextExact(QSqlQuery& q, const QString& username)
{
    while (q.next())
        if (q.value(1).toString() == username)
            return true;
    return false;
}

// The person's name from the system's user record, when it has one.
std::pair<QString, QString> osFullName(const QString& username)
{
    const passwd* pw = getpwnam(QFile::encodeName(username).constData());
    if (!pw || !pw->pw_gecos)
        return {};
    return UserAccounts::splitFullName(QString::fromLocal8Bit(pw->pw_gecos));
}

// What the program stored for someone whose name it did not know: nothing,
// or the user name in place of the first name.
bool hasNoName(const UserAccount& a)
{
    return a.lastName.trimmed().isEmpty() && (a.firstName.trimmed().isEmpty() || a.firstName == a.username);
}

// A hash of nothing anyone knows, checked when the user does not exist, so that
// the slow verification runs on every attempt.
const QByteArray& decoyHash()
{
    static const QByteArray hash = PasswordHash::hash(QByteArrayLiteral("decoy password that is never used"));
    return hash;
}

} // namespace

QString UserAccount::displayName() const
{
    const QString full = (firstName + QLatin1Char(' ') + lastName).trimmed();
    return full.isEmpty() ? username : full;
}

std::optional<UserRight> UserRight::parse(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^([A-Za-z0-9_]{1,10}):([A-Za-z0-9_]{1,30})$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return UserRight{m.captured(1), m.captured(2)};
}

QString UserRight::toString() const
{
    return moduleCode + QLatin1Char(':') + operation;
}

std::pair<QString, QString> UserAccounts::splitFullName(const QString& comment)
{
    // The comment field holds the full name first, then office and telephones after commas.
    const QString full = comment.section(QLatin1Char(','), 0, 0).simplified();
    if (full.isEmpty())
        return {};
    const QString last = full.section(QLatin1Char(' '), 1);
    // Empty, never null: a NULL last name empties the lists' "first last".
    return {full.section(QLatin1Char(' '), 0, 0), last.isNull() ? QStringLiteral("") : last};
}

UserAccounts::UserAccounts(db::Connection& connection) : m_conn(connection) {}

std::optional<UserAccount> UserAccounts::find(const QString& username) const
{
    QSqlQuery q = m_conn.exec(QStringLiteral("SELECT userid, username, firstname, lastname FROM user WHERE username = :name"),
                              {{QStringLiteral("name"), username}});
    if (!nextExact(q, username))
        return std::nullopt;
    return readAccount(q);
}

UserAccount UserAccounts::create(const QString& username, const QString& firstName, const QString& lastName,
                                 const QByteArray& passwordHash, const QVector<UserRight>& rights)
{
    static const QRegularExpression nameRe(QStringLiteral("^[^\\s:]+$"));
    if (username.isEmpty() || username.size() > maxNameLength || !nameRe.match(username).hasMatch())
        throw db::Error(QStringLiteral("Neispravno korisničko ime „%1“: do %2 znakova, bez razmaka i dvotačke.")
                            .arg(username)
                            .arg(maxNameLength));
    if (firstName.size() > maxNameLength || lastName.size() > maxNameLength)
        throw db::Error(QStringLiteral("Ime i prezime mogu imati najviše %1 znakova.").arg(maxNameLength));

    db::Connection::Transaction tx(m_conn);
    if (find(username))
        throw db::Error(QStringLiteral("Korisnik „%1“ već postoji.").arg(username));
    // The unique index has the last word, also over a name that differs only in case.
    UserAccount account;
    try {
        account = insertUser(username, firstName, lastName, passwordHash, rights);
    } catch (const db::DuplicateKey&) {
        throw db::Error(QStringLiteral("Korisničko ime „%1“ je zauzeto.").arg(username));
    }
    tx.commit();
    return account;
}

UserAccount UserAccounts::insertUser(const QString& username, const QString& firstName, const QString& lastName,
                                     const QByteArray& passwordHash, const QVector<UserRight>& rights)
{
    QSqlQuery q = m_conn.exec(
        QStringLiteral("INSERT INTO user (username, firstname, lastname, passwordhash) VALUES (:name, :first, :last, :hash)"),
        {{QStringLiteral("name"), username},
         // Never NULL: the lists join first and last name, and one NULL empties the whole.
         {QStringLiteral("first"), firstName.isNull() ? QStringLiteral("") : firstName},
         {QStringLiteral("last"), lastName.isNull() ? QStringLiteral("") : lastName},
         {QStringLiteral("hash"), passwordHash.isEmpty() ? QVariant() : QVariant(QString::fromLatin1(passwordHash))}});
    UserAccount account{db::toInt32(q.lastInsertId(), QStringLiteral("userid")), username, firstName, lastName};
    insertRights(account.id, rights);
    return account;
}

void UserAccounts::insertRights(qint32 userId, const QVector<UserRight>& rights)
{
    QVector<UserRight> written;
    for (const UserRight& r : rights) {
        if (written.contains(r))
            continue;
        m_conn.execute(QStringLiteral("INSERT INTO userright (userid, modulecode, operation) VALUES (:id, :module, :op)"),
                       {{QStringLiteral("id"), userId}, {QStringLiteral("module"), r.moduleCode}, {QStringLiteral("op"), r.operation}});
        written << r;
    }
}

UserAccount UserAccounts::signInOsUser()
{
    const QString name = osUserName();
    const auto [first, last] = osFullName(name);
    if (auto existing = find(name)) {
        // The system's name fills in one that was never stored; a name on
        // record, corrected in the user register perhaps, stays. A database
        // that cannot be written is only read.
        if (!first.isEmpty() && hasNoName(*existing) && !m_conn.isReadOnly()) {
            m_conn.execute(QStringLiteral("UPDATE user SET firstname = :first, lastname = :last WHERE userid = :id"),
                           {{QStringLiteral("first"), first}, {QStringLiteral("last"), last}, {QStringLiteral("id"), existing->id}});
            existing->firstName = first;
            existing->lastName = last;
        }
        // A database made before there were administrators: the one who works
        // on it becomes the first.
        if (!m_conn.isReadOnly() && !hasAdministrator()) {
            QVector<UserRight> held = rights(existing->id);
            held << adminRight();
            setRights(existing->id, held);
        }
        return *existing;
    }
    // A database that cannot be written is read by a user it does not
    // know, stored nowhere; any write then says that the file is read-only.
    if (m_conn.isReadOnly())
        return UserAccount{0, name, first.isEmpty() ? name : first, last};
    return create(name, first.isEmpty() ? name : first, last, {}, everyRight());
}

std::optional<UserAccount> UserAccounts::authenticate(const QString& username, const QByteArray& password) const
{
    QSqlQuery q = m_conn.exec(
        QStringLiteral("SELECT userid, username, firstname, lastname, passwordhash, active FROM user WHERE username = :name"),
        {{QStringLiteral("name"), username}});
    // An account made inactive signs in no more, whatever its password.
    if (!nextExact(q, username) || q.value(4).isNull() || !q.value(5).toBool()) {
        PasswordHash::verify(decoyHash(), password);
        return std::nullopt;
    }
    if (!PasswordHash::verify(q.value(4).toString().toLatin1(), password))
        return std::nullopt;
    return readAccount(q);
}

bool UserAccounts::hasRight(qint32 userId, const QString& moduleCode, const QString& operation) const
{
    const QVariant n = m_conn.scalar(
        QStringLiteral("SELECT COUNT(*) FROM userright WHERE userid = :id AND modulecode = :module AND operation = :op"),
        {{QStringLiteral("id"), userId}, {QStringLiteral("module"), moduleCode}, {QStringLiteral("op"), operation}});
    return n.toLongLong() > 0;
}

bool UserAccounts::isAdministrator(qint32 userId) const
{
    const UserRight admin = adminRight();
    return hasRight(userId, admin.moduleCode, admin.operation);
}

QVector<UserRight> UserAccounts::rights(qint32 userId) const
{
    QSqlQuery q = m_conn.exec(
        QStringLiteral("SELECT modulecode, operation FROM userright WHERE userid = :id ORDER BY modulecode, operation"),
        {{QStringLiteral("id"), userId}});
    QVector<UserRight> out;
    while (q.next())
        out << UserRight{q.value(0).toString(), q.value(1).toString()};
    return out;
}

qint64 UserAccounts::administratorCount() const
{
    return countAdministrators(false);
}

qint64 UserAccounts::countAdministrators(bool lock) const
{
    const UserRight admin = adminRight();
    QString sql = QStringLiteral("SELECT COUNT(*) FROM userright WHERE modulecode = :module AND operation = :op");
    if (lock)
        sql += m_conn.dialect().forUpdate();
    return m_conn.scalar(sql, {{QStringLiteral("module"), admin.moduleCode}, {QStringLiteral("op"), admin.operation}})
        .toLongLong();
}

void UserAccounts::setRights(qint32 userId, const QVector<UserRight>& rights)
{
    db::Connection::Transaction tx(m_conn, true);
    if (!m_conn.scalar(QStringLiteral("SELECT userid FROM user WHERE userid = :id"), {{QStringLiteral("id"), userId}}).isValid())
        throw db::Error(QStringLiteral("Korisnik broj %1 ne postoji.").arg(userId));
    // Counted under a lock inside the transaction, so that two administrators
    // taking the right from each other at once cannot leave nobody.
    if (!rights.contains(adminRight()) && countAdministrators(true) <= 1 && isAdministrator(userId))
        throw db::Error(QStringLiteral("Korisnik je jedini administrator: pravo %1 mu ne može biti oduzeto.")
                            .arg(adminRight().toString()));
    m_conn.execute(QStringLiteral("DELETE FROM userright WHERE userid = :id"), {{QStringLiteral("id"), userId}});
    insertRights(userId, rights);
    tx.commit();
}

UserRight UserAccounts::adminRight()
{
    return {QStringLiteral("HOST"), QStringLiteral("admin")};
}

void UserAccounts::setPassword(qint32 userId, const QByteArray& passwordHash)
{
    m_conn.execute(QStringLiteral("UPDATE user SET passwordhash = :hash WHERE userid = :id"),
                   {{QStringLiteral("hash"), passwordHash.isEmpty() ? QVariant() : QVariant(QString::fromLatin1(passwordHash))},
                    {QStringLiteral("id"), userId}});
}

bool UserAccounts::hasAdministrator() const
{
    const UserRight admin = adminRight();
    const QVariant n = m_conn.scalar(
        QStringLiteral("SELECT COUNT(*) FROM userright AS r JOIN user AS u ON u.userid = r.userid "
                       "WHERE r.modulecode = :module AND r.operation = :op AND u.active <> 0"),
        {{QStringLiteral("module"), admin.moduleCode}, {QStringLiteral("op"), admin.operation}});
    return n.toLongLong() > 0;
}

QString UserAccounts::rightCaption(const UserRight& right)
{
    if (right == UserRight{QStringLiteral("SH"), QStringLiteral("register")})
        return QStringLiteral("Preuzimanje zaključnica");
    if (right == UserRight{QStringLiteral("SH"), QStringLiteral("unregister")})
        return QStringLiteral("Vraćanje zaključnica i radni nalozi");
    if (right == adminRight())
        return QStringLiteral("Administrator (korisnici i prava)");
    return {};
}

QVector<UserRight> UserAccounts::everyRight()
{
    return {{QStringLiteral("SH"), QStringLiteral("register")}, {QStringLiteral("SH"), QStringLiteral("unregister")},
            adminRight()};
}

QString UserAccounts::osUserName()
{
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    if (name.isEmpty()) {
        if (const passwd* pw = getpwuid(getuid()))
            name = QString::fromLocal8Bit(pw->pw_name);
    }
    return name.isEmpty() ? QStringLiteral("korisnik") : name;
}

} // namespace console
