#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>
#include <utility>

namespace db {
class Connection;
}

namespace console {

struct UserAccount {
    qint32 id = 0;
    QString username;
    QString firstName;
    QString lastName;

    // "First Last", or the user name when the person has no name on record.
    QString displayName() const;
};

// One right of the host's rights table: a module code and an operation ("SH", "register").
struct UserRight {
    QString moduleCode;
    QString operation;

    // "SH:register"; nullopt when the text is not of that form.
    static std::optional<UserRight> parse(const QString& text);
    QString toString() const;
    friend bool operator==(const UserRight&, const UserRight&) = default;
};

// The host's users (table user) and their rights (table userright). Every
// database failure raises db::Error.
class UserAccounts {
public:
    explicit UserAccounts(db::Connection& connection);

    std::optional<UserAccount> find(const QString& username) const;
    // A new user with the given rights, written in one transaction. An empty
    // hash makes a user who cannot sign in with a password. Refuses a name that
    // is taken or malformed.
    UserAccount create(const QString& username, const QString& firstName, const QString& lastName,
                       const QByteArray& passwordHash, const QVector<UserRight>& rights);
    // The operating-system user on the embedded database, created with every
    // right the first time, named from the system's user record; an existing
    // user's rights are left as they are, and a name is filled in only where
    // none was stored.
    UserAccount signInOsUser();
    // The user when the password matches the stored hash. A wrong password, an
    // unknown name and a user without a password all answer nullopt alike, and
    // take the same time, so the answer tells nothing about which names exist.
    std::optional<UserAccount> authenticate(const QString& username, const QByteArray& password) const;
    bool hasRight(qint32 userId, const QString& moduleCode, const QString& operation) const;
    bool isAdministrator(qint32 userId) const;
    // The user's rights, ordered by module and operation.
    QVector<UserRight> rights(qint32 userId) const;
    // Gives the user exactly these rights, in one transaction. Refuses to take
    // the administrator right from the last administrator, so that someone is
    // always left who can manage users.
    void setRights(qint32 userId, const QVector<UserRight>& rights);
    qint64 administratorCount() const;
    // A new password hash (empty: the user can no longer sign in with a password).
    void setPassword(qint32 userId, const QByteArray& passwordHash);
    // Whether anyone holds the administrator right and may sign in.
    bool hasAdministrator() const;

    // The right that lets a user manage users and their rights.
    static UserRight adminRight();
    // Every right the host knows of; the operating-system user gets them all.
    static QVector<UserRight> everyRight();
    // What a right lets its holder do, in the user's words; empty for one the host does not know.
    static QString rightCaption(const UserRight& right);
    // The signed-in user of the operating system ($USER).
    static QString osUserName();
    // First and last name from the comment field of a system user record
    // ("Ana Marija Ilić,Soba 3,,"): the first word, and the rest.
    static std::pair<QString, QString> splitFullName(const QString& comment);

private:
    qint64 countAdministrators(bool lock) const;
    void insertRights(qint32 userId, const QVector<UserRight>& rights);
    UserAccount insertUser(const QString& username, const QString& firstName, const QString& lastName,
                           const QByteArray& passwordHash, const QVector<UserRight>& rights);

    db::Connection& m_conn;
};

} // namespace console
