#include "db/Connection.h"

#include "db/EngineText.h"
#include "db/Texts.h"

#include <QAtomicInt>
#include <QRandomGenerator>
#include <QThread>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>
#include <QUrlQuery>
#include <cstring>
#include <limits>
#include <sqlite3.h>

namespace db {

namespace {

QAtomicInt connectionCounter;

// MariaDB's CONCAT: any NULL argument makes the result NULL, and the result is
// always text. A list calls it several times per row, so it copies each
// argument once and no more.
void sqliteConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    sqlite3_int64 total = 0;
    int only = -1;  // the one argument that is not empty, while there is one
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        sqlite3_value_text(argv[i]);
        if (const int bytes = sqlite3_value_bytes(argv[i]); bytes > 0) {
            only = total == 0 ? i : -2;
            total += bytes;
        }
    }
    if (only >= 0 && sqlite3_value_type(argv[only]) == SQLITE_TEXT) {
        sqlite3_result_value(ctx, argv[only]);
        return;
    }
    char* out = static_cast<char*>(sqlite3_malloc64(sqlite3_uint64(total) + 1));
    if (!out) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    char* at = out;
    for (int i = 0; i < argc; ++i) {
        const int bytes = sqlite3_value_bytes(argv[i]);
        if (bytes > 0)
            at = static_cast<char*>(std::memcpy(at, sqlite3_value_text(argv[i]), size_t(bytes))) + bytes;
    }
    sqlite3_result_text64(ctx, out, sqlite3_uint64(total), sqlite3_free, SQLITE_UTF8);
}

bool isConnectionLoss(const QSqlError& e)
{
    const QString code = e.nativeErrorCode();
    return code == QLatin1String("2006") || code == QLatin1String("2013");
}

bool isDuplicate(const QSqlError& e)
{
    const QString code = e.nativeErrorCode();
    if (code == QLatin1String("1062"))
        return true;
    // SQLite reports constraint violations as 19 / 2067 (unique) / 1555 (primary key).
    return (code == QLatin1String("2067") || code == QLatin1String("1555") || code == QLatin1String("19"))
        && e.databaseText().contains(QLatin1String("UNIQUE"), Qt::CaseInsensitive);
}

// Another writer was in the way and the work may succeed when run again:
// MariaDB's deadlock (1213) and lock wait timeout (1205), SQLite's busy and
// locked in all their extended forms.
bool isConflict(const QSqlError& e, Dialect d)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    if (!ok)
        return false;
    if (d == Dialect::MariaDB)
        return code == 1213 || code == 1205;
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

} // namespace

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Where the quoted text starting at i (its opening quote) ends, after the
// closing quote. SQLite doubles a quote inside a text and knows no backslash escape.
qsizetype skipQuoted(const QString& sql, qsizetype i)
{
    const qsizetype close = sql.indexOf(sql[i], i + 1);
    return close < 0 ? sql.size() : close + 1;
}

bool isQuote(QChar c) { return c == u'\'' || c == u'"' || c == u'`'; }

QString nativeConcatFrom(const QString& sql, qsizetype& i, qsizetype end);

// The arguments of the call whose "(" stands at open, each with its own calls
// translated; i is left after the closing ")". False when there is none.
bool concatArguments(const QString& sql, qsizetype open, qsizetype& i, QStringList& args)
{
    qsizetype j = open + 1;
    int depth = 0;
    qsizetype start = j;
    for (; j < sql.size(); ++j) {
        const QChar c = sql[j];
        if (isQuote(c)) {
            j = skipQuoted(sql, j) - 1;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')' && depth > 0) {
            --depth;
        } else if ((c == u',' && depth == 0) || c == u')') {
            qsizetype from = start;
            args << nativeConcatFrom(sql, from, j);
            start = j + 1;
            if (c == u')') {
                i = j + 1;
                return true;
            }
        }
    }
    return false;
}

QString nativeConcatFrom(const QString& sql, qsizetype& i, qsizetype end)
{
    static const QLatin1String word("CONCAT");
    QString out;
    while (i < end) {
        const QChar c = sql[i];
        if (isQuote(c)) {
            const qsizetype after = std::min(skipQuoted(sql, i), end);
            out += QStringView(sql).mid(i, after - i);
            i = after;
            continue;
        }
        if (isWordChar(c)) {
            qsizetype j = i;
            while (j < end && isWordChar(sql[j]))
                ++j;
            const bool afterDot = i > 0 && sql[i - 1] == u'.';
            qsizetype open = j;
            while (open < end && sql[open].isSpace())
                ++open;
            QStringList args;
            qsizetype next = 0;
            if (!afterDot && QStringView(sql).mid(i, j - i).compare(word, Qt::CaseInsensitive) == 0 && open < end
                && sql[open] == u'(' && concatArguments(sql, open, next, args) && next <= end
                && !(args.size() == 1 && args[0].trimmed().isEmpty())) {
                // Each argument in parentheses: || binds tighter than any other operator.
                out += u'(';
                for (qsizetype a = 0; a < args.size(); ++a)
                    out += (a ? QStringLiteral(" || (") : QStringLiteral("(")) + args[a] + u')';
                if (args.size() == 1)
                    out += QStringLiteral(" || ''");
                out += u')';
                i = next;
                continue;
            }
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

QString withNativeConcat(const QString& sql)
{
    if (!sql.contains(QLatin1String("concat"), Qt::CaseInsensitive))
        return sql;
    qsizetype i = 0;
    return nativeConcatFrom(sql, i, sql.size());
}

} // namespace

// The drivers then bind positionally the same way on both backends.
QString positionalSql(const QString& sql, QStringList& names)
{
    QString out;
    out.reserve(sql.size());
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            out += c;
            if (c == quote)
                quote = QChar();
            else if (c == QLatin1Char('\\') && i + 1 < sql.size())
                out += sql[++i];
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
            out += c;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < sql.size() && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))
            && (i == 0 || sql[i - 1] != QLatin1Char(':'))) {
            qsizetype j = i + 1;
            while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                ++j;
            names << sql.mid(i + 1, j - i - 1);
            out += QLatin1Char('?');
            i = j - 1;
            continue;
        }
        out += c;
    }
    return out;
}

QVariant bindableValue(const QVariant& v)
{
    // Dates are stored as yyyy-mm-dd on both backends' text forms.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    return v;
}

const QVariant& paramValue(const Params& params, const QString& name)
{
    auto it = std::find_if(params.begin(), params.end(), [&](const auto& p) { return p.first.compare(name, Qt::CaseInsensitive) == 0; });
    if (it == params.end())
        throw Error(QStringLiteral("Parametar :%1 nema vrednost.").arg(name));
    return it->second;
}

const ColumnInfo* TableInfo::column(const QString& n) const
{
    for (const auto& c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

ConnectionUrl ConnectionUrl::parse(const QString& text)
{
    ConnectionUrl u;
    if (text.startsWith(QLatin1String("sqlite:"))) {
        u.dialect = Dialect::SQLite;
        u.path = text.mid(7);
        if (u.path.startsWith(QLatin1String("//")))
            u.path = u.path.mid(2);
        if (u.path.isEmpty())
            throw Error(QStringLiteral("Adresa baze nema putanju datoteke: %1").arg(text));
        return u;
    }
    if (text.startsWith(QLatin1String("mysql://")) || text.startsWith(QLatin1String("mariadb://"))) {
        const QUrl url(text);
        if (!url.isValid() || url.path().size() < 2)
            throw Error(QStringLiteral("Neispravna adresa baze: %1").arg(text));
        if (!url.password().isEmpty())
            throw Error(QStringLiteral("Lozinka baze se ne navodi u adresi."));
        u.dialect = Dialect::MariaDB;
        u.user = url.userName();
        u.host = url.host().isEmpty() ? QStringLiteral("localhost") : url.host();
        u.port = url.port(0);
        u.database = url.path().mid(1);
        u.socket = QUrlQuery(url).queryItemValue(QStringLiteral("socket"), QUrl::FullyDecoded);
        return u;
    }
    throw Error(QStringLiteral("Nepoznata vrsta baze: %1 (očekuje se sqlite:PUTANJA ili mysql://KORISNIK@SERVER/BAZA)").arg(text));
}

QString ConnectionUrl::toString() const
{
    if (dialect == Dialect::SQLite)
        return QStringLiteral("sqlite:") + path;
    QString s = QStringLiteral("mysql://");
    if (!user.isEmpty())
        s += user + QLatin1Char('@');
    s += host;
    if (port)
        s += QLatin1Char(':') + QString::number(port);
    s += QLatin1Char('/') + database;
    if (!socket.isEmpty())
        s += QStringLiteral("?socket=") + socket;
    return s;
}

Connection::Connection(const ConnectionUrl& url, QString password)
    : m_url(url), m_password(std::move(password)),
      m_name(QStringLiteral("vindra-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{
    m_db = QSqlDatabase::addDatabase(m_url.dialect == Dialect::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QMYSQL"), m_name);
    if (m_url.dialect == Dialect::SQLite) {
        m_db.setDatabaseName(m_url.path);
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    } else {
        m_db.setHostName(m_url.host);
        if (m_url.port)
            m_db.setPort(m_url.port);
        m_db.setDatabaseName(m_url.database);
        m_db.setUserName(m_url.user);
        m_db.setPassword(m_password);
        QString opts = QStringLiteral("CLIENT_FOUND_ROWS=1");
        if (!m_url.socket.isEmpty())
            opts += QStringLiteral(";UNIX_SOCKET=") + m_url.socket;
        m_db.setConnectOptions(opts);
    }
}

Connection::~Connection()
{
    dropPendingReads();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

std::unique_ptr<Connection> Connection::open(const QString& url, const QString& password)
{
    auto c = std::make_unique<Connection>(ConnectionUrl::parse(url), password);
    c->connect();
    return c;
}

bool Connection::isConnected() const
{
    return m_db.isOpen();
}

void Connection::connect()
{
    if (m_db.isOpen())
        return;
    if (!m_db.open()) {
        // The driver's text names host and user, never the password.
        throw Error(QStringLiteral("Veza sa bazom %1 nije uspela. %2").arg(m_url.toString(), engineMessage(m_db.lastError(), m_url.dialect)));
    }
    m_transactionDepth = 0;
    if (m_url.dialect == Dialect::SQLite) {
        registerSqliteFunctions();
        if (isReadOnly() && !sqliteReadable())
            reopenAsItStands();
        exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        // Choosing the journal writes the file; a file that cannot be written
        // keeps the one it has and still serves every read.
        if (!isReadOnly())
            exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    } else {
        exec(QStringLiteral("SET NAMES utf8mb4"));
        exec(QStringLiteral("SET SESSION sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION'"));
    }
}

bool Connection::sqliteReadable()
{
    QSqlQuery q(m_db);
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) && q.next();
}

void Connection::reopenAsItStands()
{
    // A WAL database in a folder that cannot be written has nowhere to keep
    // the index of its journal: read the file as it stands, which nobody here
    // can change anyway.
    m_db.close();
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    m_db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(m_url.path).absoluteFilePath()).toString(QUrl::FullyEncoded)
                         + QStringLiteral("?immutable=1"));
    if (!m_db.open())
        throw Error(QStringLiteral("Veza sa bazom %1 nije uspela. %2").arg(m_url.toString(), engineMessage(m_db.lastError(), m_url.dialect)));
    registerSqliteFunctions();
}

bool Connection::isReadOnly()
{
    if (m_url.dialect != Dialect::SQLite)
        return false;
    return sqlite3_db_readonly(static_cast<sqlite3*>(nativeHandle()), "main") == 1;
}

void Connection::disconnect()
{
    dropPendingReads();
    m_db.close();
    m_transactionDepth = 0;
}

QString Connection::statementText(const QString& sql, QStringList& names) const
{
    return positionalSql(dialect() == Dialect::SQLite ? withNativeConcat(sql) : sql, names);
}

void* Connection::nativeHandle()
{
    if (!m_db.isOpen())
        connect();
    const QVariant handle = m_db.driver()->handle();
    return *static_cast<void* const*>(handle.data());
}

void Connection::registerSqliteFunctions()
{
    auto* h = static_cast<sqlite3*>(nativeHandle());
    if (!h || sqlite3_create_function(h, "CONCAT", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqliteConcat, nullptr, nullptr) != SQLITE_OK)
        throw Error(QStringLiteral("SQLite: funkcija CONCAT nije registrovana."));
}

void Connection::fail(const QSqlError& error, const QString& sql)
{
    if (m_url.dialect == Dialect::MariaDB && isConnectionLoss(error)) {
        // Whatever ran in the lost session is gone or unknown: reopen, and let the
        // user repeat the action rather than guessing what to run again.
        m_db.close();
        m_transactionDepth = 0;
        try {
            connect();
        } catch (const Error& e) {
            throw ConnectionLost(QStringLiteral("Veza sa serverom baze je prekinuta i ne može ponovo da se uspostavi: "
                                                "server nije dostupan. Radnja nije izvršena.\n%1")
                                     .arg(e.message()));
        }
        throw ConnectionLost(QStringLiteral("Veza sa serverom baze je bila prekinuta i ponovo je uspostavljena. "
                                            "Radnja nije izvršena; ponovite je."));
    }
    Q_UNUSED(sql);
    if (isDuplicate(error))
        throw DuplicateKey(engineMessage(error, m_url.dialect));
    // The engine's own words ("database is locked") mean nothing to a clerk.
    if (isConflict(error, m_url.dialect))
        throw Conflict(texts::Conflict);
    throw Error(engineMessage(error, m_url.dialect));
}

void Connection::countStatement()
{
    ++m_statements;
    if (m_failIn > 0 && --m_failIn == 0)
        raiseInjected(m_fault);
}

void Connection::failStatement(int k, Fault fault)
{
    m_failIn = std::max(0, k);
    m_fault = fault;
}

void Connection::raiseInjected(Fault fault)
{
    const bool maria = m_url.dialect == Dialect::MariaDB;
    QString code, text;
    switch (fault) {
    case Fault::DuplicateKey:
        code = maria ? QStringLiteral("1062") : QStringLiteral("2067");
        text = maria ? QStringLiteral("Duplicate entry for key") : QStringLiteral("UNIQUE constraint failed");
        break;
    case Fault::Deadlock:
        code = maria ? QStringLiteral("1213") : QString::number(SQLITE_BUSY);
        text = maria ? QStringLiteral("Deadlock found when trying to get lock") : QStringLiteral("database is locked");
        break;
    case Fault::LockWaitTimeout:
        code = maria ? QStringLiteral("1205") : QString::number(SQLITE_BUSY);
        text = maria ? QStringLiteral("Lock wait timeout exceeded") : QStringLiteral("database is locked");
        break;
    case Fault::Busy:
        code = maria ? QStringLiteral("1205") : QString::number(SQLITE_BUSY_SNAPSHOT);
        text = QStringLiteral("database is locked");
        break;
    case Fault::ConnectionLost:
        if (maria) {
            code = QStringLiteral("2013");
            text = QStringLiteral("Lost connection to server during query");
            break;
        }
        [[fallthrough]];
    case Fault::Error:
        code = maria ? QStringLiteral("1644") : QString::number(SQLITE_ERROR);
        text = QStringLiteral("injected failure");
        break;
    }
    fail(QSqlError(QString(), text, QSqlError::StatementError, code), QString());
}

void Connection::writeTransaction(const std::function<void()>& work, const QString& lockName)
{
    if (inTransaction()) {
        work();
        return;
    }
    for (int attempt = 1;; ++attempt) {
        try {
            // Declared first, so that it is let go after the transaction ends.
            const NamedLock lock(*this, lockName);
            Transaction transaction(*this, true);
            work();
            transaction.commit();
            return;
        } catch (const Conflict&) {
            if (attempt >= kWriteAttempts)
                throw;
        } catch (const DuplicateKey&) {
            if (attempt >= kWriteAttempts)
                throw;
        }
        ++m_retries;
        // Random, so that two workstations that collided do not collide again
        // in step; longer each time, so that a burst has room to pass.
        QThread::msleep(QRandomGenerator::global()->bounded(5u, 25u) * unsigned(attempt));
    }
}

Connection::NamedLock::NamedLock(Connection& c, const QString& name) : m_conn(c)
{
    if (name.isEmpty() || c.dialect() != Dialect::MariaDB)
        return;
    static const QRegularExpression word(QStringLiteral("^[a-z_]{1,24}$"));
    if (!word.match(name).hasMatch())
        throw Error(QStringLiteral("Neispravno ime brave: %1").arg(name));
    // A program-made word and the database's digest: at most 64 characters.
    m_name = QStringLiteral("CONCAT('vindra_%1_', MD5(DATABASE()))").arg(name);
    const QVariant got = c.scalar(QStringLiteral("SELECT GET_LOCK(%1, 10)").arg(m_name));
    if (got.isNull() || got.toInt() != 1)
        throw Error(texts::LockTimeout);
    m_held = true;
}

Connection::NamedLock::~NamedLock()
{
    if (!m_held)
        return;
    // A lost session has let go of the lock already.
    try {
        m_conn.exec(QStringLiteral("SELECT RELEASE_LOCK(%1)").arg(m_name));
    } catch (const Error&) {
    }
}

Connection::PendingRead::PendingRead(Connection& c, std::function<void()> finish, std::function<void()> drop)
    : m_conn(&c), m_finish(std::move(finish)), m_drop(std::move(drop))
{
    c.m_pendingReads.push_back(this);
}

Connection::PendingRead::~PendingRead()
{
    if (m_conn)
        std::erase(m_conn->m_pendingReads, this);
}

void Connection::dropPendingReads()
{
    while (!m_pendingReads.empty()) {
        PendingRead* p = m_pendingReads.back();
        m_pendingReads.pop_back();
        p->m_conn = nullptr;
        // A copy: dropping destroys the object that holds the function.
        const std::function<void()> drop = p->m_drop;
        drop();
    }
}

void Connection::finishPendingReads()
{
    while (!m_pendingReads.empty()) {
        PendingRead* p = m_pendingReads.back();
        // Released first, and called through a copy: finishing destroys it.
        m_pendingReads.pop_back();
        p->m_conn = nullptr;
        const std::function<void()> finish = p->m_finish;
        finish();
    }
}

QSqlQuery Connection::exec(const QString& sql, const Params& params, bool forwardOnly)
{
    finishPendingReads();
    if (!m_db.isOpen())
        connect();
    QStringList names;
    const QString text = statementText(sql, names);
    QSqlQuery q(m_db);
    q.setForwardOnly(forwardOnly);
    countStatement();
    if (names.isEmpty() && params.isEmpty()) {
        if (!q.exec(text))
            fail(q.lastError(), sql);
        return q;
    }
    if (!q.prepare(text))
        fail(q.lastError(), sql);
    for (const QString& n : names)
        q.addBindValue(bindableValue(paramValue(params, n)));
    if (!q.exec())
        fail(q.lastError(), sql);
    return q;
}

QVariant Connection::scalar(const QString& sql, const Params& params)
{
    QSqlQuery q = exec(sql, params);
    return q.next() ? q.value(0) : QVariant();
}

int Connection::execute(const QString& sql, const Params& params)
{
    return exec(sql, params).numRowsAffected();
}

const TableInfo& Connection::tableInfo(const QString& table)
{
    const QString key = table.toLower();
    auto it = m_tables.find(key);
    if (it != m_tables.end())
        return *it;
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!ident.match(table).hasMatch())
        throw Error(QStringLiteral("Neispravno ime tabele: %1").arg(table));
    TableInfo info;
    info.name = key;
    static const QRegularExpression sized(QStringLiteral("^\\s*([a-z ]+?)\\s*\\((\\d+)"));
    if (m_url.dialect == Dialect::SQLite) {
        QSqlQuery q = exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        int pkCount = 0;
        while (q.next()) {
            ColumnInfo c;
            c.name = q.value(1).toString();
            const QString type = q.value(2).toString().toLower();
            const auto m = sized.match(type);
            c.type = m.hasMatch() ? m.captured(1) : type.trimmed();
            c.size = m.hasMatch() ? m.captured(2).toInt() : 0;
            c.notNull = q.value(3).toInt() != 0;
            QVariant def = q.value(4);
            if (!def.isNull()) {
                QString d = def.toString();
                if (d.size() >= 2 && d.startsWith(QLatin1Char('\'')) && d.endsWith(QLatin1Char('\'')))
                    d = d.mid(1, d.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
                def = d.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0 ? QVariant() : QVariant(d);
            }
            c.defaultValue = def;
            c.primaryKey = q.value(5).toInt() > 0;
            pkCount += c.primaryKey ? 1 : 0;
            info.columns << c;
        }
        for (auto& c : info.columns)
            if (c.primaryKey && pkCount == 1) {
                info.keyColumn = c.name;
                c.autoIncrement = c.type == QLatin1String("integer");
            }
    } else {
        QSqlQuery q = exec(QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, IS_NULLABLE, COLUMN_DEFAULT, COLUMN_KEY, EXTRA "
                                          "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = :t ORDER BY ORDINAL_POSITION"),
                           {{QStringLiteral("t"), key}});
        int pkCount = 0;
        while (q.next()) {
            ColumnInfo c;
            c.name = q.value(0).toString();
            c.type = q.value(1).toString().toLower();
            c.size = (c.type == QLatin1String("varchar") || c.type == QLatin1String("char")) ? q.value(2).toInt() : 0;
            c.notNull = q.value(3).toString() == QLatin1String("NO");
            QVariant def = q.value(4);
            if (!def.isNull()) {
                QString d = def.toString();
                if (d.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
                    def = QVariant();
                else {
                    if (d.size() >= 2 && d.startsWith(QLatin1Char('\'')) && d.endsWith(QLatin1Char('\'')))
                        d = d.mid(1, d.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
                    def = d;
                }
            }
            c.defaultValue = def;
            c.primaryKey = q.value(5).toString() == QLatin1String("PRI");
            c.autoIncrement = q.value(6).toString().contains(QLatin1String("auto_increment"));
            pkCount += c.primaryKey ? 1 : 0;
            info.columns << c;
        }
        for (const auto& c : info.columns)
            if (c.primaryKey && pkCount == 1)
                info.keyColumn = c.name;
    }
    if (info.columns.isEmpty())
        throw Error(QStringLiteral("Tabela %1 ne postoji.").arg(table));
    return *m_tables.insert(key, info);
}

Connection::Transaction::Transaction(Connection& c, bool immediate) : m_conn(c)
{
    if (!c.m_db.isOpen())
        c.connect();
    m_outer = c.m_transactionDepth == 0;
    if (m_outer) {
        if (c.dialect() == Dialect::SQLite)
            c.exec(immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        else
            c.exec(QStringLiteral("START TRANSACTION"));
    }
    ++c.m_transactionDepth;
}

Connection::Transaction::~Transaction()
{
    if (m_done)
        return;
    m_conn.m_transactionDepth = std::max(0, m_conn.m_transactionDepth - 1);
    if (m_outer && m_conn.m_db.isOpen()) {
        // A destructor must not throw: a failed rollback leaves the server to
        // discard the transaction when the session ends.
        try {
            m_conn.finishPendingReads();
        } catch (const Error&) {
        }
        QSqlQuery q(m_conn.m_db);
        q.exec(QStringLiteral("ROLLBACK"));
        m_conn.m_transactionDepth = 0;
    }
}

void Connection::Transaction::commit()
{
    if (m_done)
        return;
    if (m_outer)
        m_conn.exec(QStringLiteral("COMMIT"));
    m_done = true;
    m_conn.m_transactionDepth = std::max(0, m_conn.m_transactionDepth - 1);
}

qint32 toInt32(const QVariant& v, const QString& what)
{
    if (v.isNull())
        return 0;
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        throw Error(QStringLiteral("Vrednost %1 (%2) je van opsega celog broja.").arg(what, v.toString()));
    return qint32(n);
}

} // namespace db
