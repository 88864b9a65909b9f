#include "db/RowCursor.h"

#include <QHash>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <charconv>
#include <mysql.h>
#include <sqlite3.h>

namespace db {

namespace {

// One copy of each distinct text of a result in the records' pool: joined
// names repeat on every row of a list.
class TextPool {
public:
    qint64 index(const char* utf8, int bytes, StringPool& pool)
    {
        // Looked up by the reader's own bytes, copied only when new.
        if (const auto it = m_bytes.constFind(QByteArray::fromRawData(utf8, bytes)); it != m_bytes.cend())
            return *it;
        const qint64 i = pool.add(QString::fromUtf8(utf8, bytes), true);
        m_bytes.insert(QByteArray(utf8, bytes), i);
        return i;
    }
    // A text of the reader's as field of the record: once for all rows when shared.
    void store(const char* utf8, int bytes, bool shared, Record& into, int field)
    {
        StringPool& pool = *into.pool();
        into.setPooledText(field, shared ? index(utf8, bytes, pool) : pool.add(QString::fromUtf8(utf8, bytes), false));
    }
    qint64 index(const QString& s, StringPool& pool)
    {
        if (const auto it = m_texts.constFind(s); it != m_texts.cend())
            return *it;
        const qint64 i = pool.add(s, true);
        m_texts.insert(s, i);
        return i;
    }

private:
    QHash<QByteArray, qint64> m_bytes;
    QHash<QString, qint64> m_texts;
};

QDate parseIsoDate(const char* s, int n)
{
    if (n < 10 || s[4] != '-' || s[7] != '-')
        return QDate::fromString(QString::fromUtf8(s, n), Qt::ISODate);
    auto num = [s](int from, int len) {
        int v = 0;
        for (int i = from; i < from + len; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return -1;
            v = v * 10 + (s[i] - '0');
        }
        return v;
    };
    return QDate(num(0, 4), num(5, 2), num(8, 2));
}

FieldType typeOfMeta(const QMetaType& t)
{
    switch (t.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Double;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return FieldType::Date;
    case QMetaType::Bool:
        return FieldType::Boolean;
    default:
        return FieldType::String;
    }
}

struct StatementFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

struct ResultFree {
    void operator()(MYSQL_RES* r) const { mysql_free_result(r); }
};

class SqliteCursor : public RowCursor {
public:
    SqliteCursor(Connection& c, const QString& sql, const Params& params) : m_conn(c)
    {
        m_db = static_cast<sqlite3*>(c.nativeHandle());
        QStringList names;
        const QByteArray text = c.dialect().statementText(sql, names).toUtf8();
        c.countStatement(0);
        sqlite3_stmt* prepared = nullptr;
        const int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &prepared, nullptr);
        // Owned before anything else can fail: a bind that throws finalizes it.
        m_stmt.reset(prepared);
        if (rc != SQLITE_OK)
            fail();
        Dialect::checkBound(int(names.size()), sqlite3_bind_parameter_count(stmt()));
        for (int i = 0; i < names.size(); ++i)
            bind(i + 1, bindableValue(paramValue(params, names[i], i)));
    }

    int columnCount() const override { return sqlite3_column_count(stmt()); }
    QString columnName(int c) const override { return QString::fromUtf8(sqlite3_column_name(stmt(), c)); }
    FieldType columnType(int c) const override
    {
        const char* decl = sqlite3_column_decltype(stmt(), c);
        const QByteArray t = QByteArray(decl ? decl : "").toLower();
        if (t.contains("int"))
            return FieldType::Integer;
        if (t.contains("double") || t.contains("real") || t.contains("float"))
            return FieldType::Double;
        if (t == "date")
            return FieldType::Date;
        if (t.contains("bool"))
            return FieldType::Boolean;
        return sqlite3_column_type(stmt(), c) == SQLITE_INTEGER ? FieldType::Integer
             : sqlite3_column_type(stmt(), c) == SQLITE_FLOAT   ? FieldType::Double
                                                                : FieldType::String;
    }

    bool next() override
    {
        const int rc = sqlite3_step(stmt());
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail();
        return false;
    }

    void read(int c, FieldType type, bool shared, Record& into, int field) override
    {
        const int kind = sqlite3_column_type(stmt(), c);
        if (kind == SQLITE_NULL) {
            into.setNull(field);
            return;
        }
        switch (type) {
        case FieldType::Integer:
        case FieldType::Id:
            into.setInteger(field, sqlite3_column_int64(stmt(), c));
            return;
        case FieldType::Double:
            into.setDouble(field, sqlite3_column_double(stmt(), c));
            return;
        case FieldType::Boolean:
            if (kind == SQLITE_TEXT)
                into.set(field, toFieldValue(QString::fromUtf8(text(c), sqlite3_column_bytes(stmt(), c)), type));
            else
                into.setBoolean(field, sqlite3_column_int64(stmt(), c) != 0);
            return;
        case FieldType::Date: {
            const char* s = text(c);
            into.setDate(field, parseIsoDate(s, sqlite3_column_bytes(stmt(), c)));
            return;
        }
        case FieldType::String:
        case FieldType::Memo: {
            const char* s = text(c);
            const int n = sqlite3_column_bytes(stmt(), c);
            m_pool.store(s, n, shared, into, field);
            return;
        }
        }
    }

private:
    sqlite3_stmt* stmt() const { return m_stmt.get(); }
    const char* text(int c) { return reinterpret_cast<const char*>(sqlite3_column_text(stmt(), c)); }

    void bind(int i, const QVariant& v)
    {
        int rc = SQLITE_OK;
        if (v.isNull() || !v.isValid()) {
            rc = sqlite3_bind_null(stmt(), i);
        } else {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(stmt(), i, v.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(stmt(), i, v.toDouble());
                break;
            default: {
                const QByteArray t = v.toString().toUtf8();
                rc = sqlite3_bind_text(stmt(), i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
            }
        }
        if (rc != SQLITE_OK)
            fail();
    }

    // As the connection reports any failed statement: a busy database as a
    // conflict, not in the engine's words.
    [[noreturn]] void fail()
    {
        m_conn.fail(QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(m_db)), QSqlError::StatementError,
                              QString::number(sqlite3_extended_errcode(m_db))),
                    QString());
    }

    Connection& m_conn;
    sqlite3* m_db = nullptr;
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> m_stmt;
    TextPool m_pool;
};

// Reads a statement without parameters straight through the client library,
// each row as it arrives: the server sends while the rows are converted, and
// no value passes through a generic driver's text and variant on its way.
class MariaDbCursor : public RowCursor {
public:
    MariaDbCursor(Connection& c, const QString& sql) : m_conn(c), m_mysql(static_cast<MYSQL*>(c.nativeHandle()))
    {
        const QByteArray text = sql.toUtf8();
        c.countStatement(Connection::kTextRoundTrips);
        if (mysql_real_query(m_mysql, text.constData(), static_cast<unsigned long>(text.size())) != 0)
            fail();
        // Rows not read are read and dropped when it goes, so the connection is free again.
        m_res.reset(mysql_use_result(m_mysql));
        if (!m_res && mysql_errno(m_mysql) != 0)
            fail();
        if (m_res) {
            m_columns = int(mysql_num_fields(m_res.get()));
            m_fields = mysql_fetch_fields(m_res.get());
        }
    }

    int columnCount() const override { return m_columns; }
    QString columnName(int c) const override { return QString::fromUtf8(m_fields[c].name, int(m_fields[c].name_length)); }
    // As the generic driver reports the column, so that a result makes the
    // same fields whichever reader reads it.
    FieldType columnType(int c) const override
    {
        switch (m_fields[c].type) {
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_INT24:
        case MYSQL_TYPE_LONGLONG:
        case MYSQL_TYPE_YEAR:
            return FieldType::Integer;
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL:
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE:
            return FieldType::Double;
        case MYSQL_TYPE_DATE:
        case MYSQL_TYPE_NEWDATE:
        case MYSQL_TYPE_DATETIME:
        case MYSQL_TYPE_TIMESTAMP:
            return FieldType::Date;
        default:
            return FieldType::String;
        }
    }

    bool next() override
    {
        if (!m_res)
            return false;
        m_row = mysql_fetch_row(m_res.get());
        if (m_row) {
            m_lengths = mysql_fetch_lengths(m_res.get());
            return true;
        }
        if (mysql_errno(m_mysql) != 0)
            fail();
        return false;
    }

    void read(int c, FieldType type, bool shared, Record& into, int field) override
    {
        const char* s = m_row[c];
        if (!s) {
            into.setNull(field);
            return;
        }
        const auto n = int(m_lengths[c]);
        const FieldType column = columnType(c);
        switch (type) {
        case FieldType::Integer:
        case FieldType::Id:
            if (qint64 v = 0; column == FieldType::Integer && std::from_chars(s, s + n, v).ptr == s + n) {
                into.setInteger(field, v);
                return;
            }
            break;
        case FieldType::Double:
            if (double v = 0; column != FieldType::Date && std::from_chars(s, s + n, v).ptr == s + n) {
                into.setDouble(field, v);
                return;
            }
            break;
        case FieldType::Date:
            if (column == FieldType::Date) {
                into.setDate(field, parseIsoDate(s, n));
                return;
            }
            break;
        case FieldType::String:
        case FieldType::Memo:
            m_pool.store(s, n, shared, into, field);
            return;
        case FieldType::Boolean:
            break;
        }
        into.set(field, toFieldValue(columnValue(s, n, column), type));
    }

private:
    // The value as the generic driver would hand it over.
    static QVariant columnValue(const char* s, int n, FieldType column)
    {
        const QString text = QString::fromUtf8(s, n);
        switch (column) {
        case FieldType::Integer:
            return QVariant(text.toLongLong());
        case FieldType::Double:
            return QVariant(text.toDouble());
        case FieldType::Date:
            return QVariant(parseIsoDate(s, n));
        default:
            return QVariant(text);
        }
    }

    [[noreturn]] void fail()
    {
        const QSqlError error(QString(), QString::fromUtf8(mysql_error(m_mysql)), QSqlError::StatementError,
                              QString::number(mysql_errno(m_mysql)));
        // The result goes before the connection may be reopened under it.
        m_res.reset();
        m_conn.fail(error, QString());
    }

    Connection& m_conn;
    MYSQL* m_mysql;
    std::unique_ptr<MYSQL_RES, ResultFree> m_res;
    MYSQL_FIELD* m_fields = nullptr;
    int m_columns = 0;
    MYSQL_ROW m_row = nullptr;
    unsigned long* m_lengths = nullptr;
    TextPool m_pool;
};

class DriverCursor : public RowCursor {
public:
    DriverCursor(Connection& c, const QString& sql, const Params& params) : m_query(c.exec(sql, params, true)), m_record(m_query.record()) {}

    int columnCount() const override { return m_record.count(); }
    QString columnName(int c) const override { return m_record.fieldName(c); }
    FieldType columnType(int c) const override { return typeOfMeta(m_record.field(c).metaType()); }
    bool next() override { return m_query.next(); }
    void read(int c, FieldType type, bool shared, Record& into, int field) override
    {
        const QVariant v = m_query.value(c);
        if (v.isNull())
            into.setNull(field);
        else if (shared && (type == FieldType::String || type == FieldType::Memo))
            into.setPooledText(field, m_pool.index(v.toString(), *into.pool()));
        else
            into.set(field, toFieldValue(v, type));
    }

private:
    QSqlQuery m_query;
    QSqlRecord m_record;
    TextPool m_pool;
};

} // namespace

std::unique_ptr<RowCursor> RowCursor::open(Connection& c, const QString& sql, const Params& params)
{
    c.finishPendingReads();
    return c.dialect().openCursor(c, sql, params);
}

std::unique_ptr<RowCursor> RowCursor::openSqlite(Connection& c, const QString& sql, const Params& params)
{
    return std::make_unique<SqliteCursor>(c, sql, params);
}

std::unique_ptr<RowCursor> RowCursor::openMariaDb(Connection& c, const QString& sql)
{
    return std::make_unique<MariaDbCursor>(c, sql);
}

std::unique_ptr<RowCursor> RowCursor::openDriver(Connection& c, const QString& sql, const Params& params)
{
    return std::make_unique<DriverCursor>(c, sql, params);
}

} // namespace db
