#include "db/RowCursor.h"

#include <QSet>
#include <QSqlField>
#include <QSqlRecord>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unordered_map>

namespace db {

namespace {

// One copy of each distinct text of a result: joined names repeat on every row
// of a list, and implicitly shared strings keep a large list small.
class TextPool {
public:
    QString intern(const char* utf8, int bytes)
    {
        const std::string_view key(utf8, size_t(bytes));
        auto it = m_texts.find(key);
        if (it != m_texts.end())
            return it->second;
        return m_texts.emplace(std::string(key), QString::fromUtf8(utf8, bytes)).first->second;
    }
    QString intern(const QString& s)
    {
        auto it = m_shared.constFind(s);
        if (it != m_shared.constEnd())
            return *it;
        m_shared.insert(s);
        return s;
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_texts;
    QSet<QString> m_shared;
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

class SqliteCursor : public RowCursor {
public:
    SqliteCursor(Connection& c, const QString& sql, const Params& params)
    {
        m_db = static_cast<sqlite3*>(c.nativeHandle());
        QStringList names;
        const QByteArray text = positionalSql(sql, names).toUtf8();
        c.countStatement();
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK)
            fail();
        for (int i = 0; i < names.size(); ++i)
            bind(i + 1, bindableValue(paramValue(params, names[i])));
    }
    ~SqliteCursor() override { sqlite3_finalize(m_stmt); }

    int columnCount() const override { return sqlite3_column_count(m_stmt); }
    QString columnName(int c) const override { return QString::fromUtf8(sqlite3_column_name(m_stmt, c)); }
    FieldType columnType(int c) const override
    {
        const char* decl = sqlite3_column_decltype(m_stmt, c);
        const QByteArray t = QByteArray(decl ? decl : "").toLower();
        if (t.contains("int"))
            return FieldType::Integer;
        if (t.contains("double") || t.contains("real") || t.contains("float"))
            return FieldType::Double;
        if (t == "date")
            return FieldType::Date;
        if (t.contains("bool"))
            return FieldType::Boolean;
        return sqlite3_column_type(m_stmt, c) == SQLITE_INTEGER ? FieldType::Integer
             : sqlite3_column_type(m_stmt, c) == SQLITE_FLOAT   ? FieldType::Double
                                                                : FieldType::String;
    }

    bool next() override
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail();
        return false;
    }

    QVariant value(int c, FieldType type, bool shared) override
    {
        const int kind = sqlite3_column_type(m_stmt, c);
        if (kind == SQLITE_NULL)
            return QVariant();
        switch (type) {
        case FieldType::Integer:
        case FieldType::Id:
            return QVariant(qlonglong(sqlite3_column_int64(m_stmt, c)));
        case FieldType::Double:
            return QVariant(sqlite3_column_double(m_stmt, c));
        case FieldType::Boolean:
            if (kind == SQLITE_TEXT)
                return toFieldValue(text(c), type);
            return QVariant(sqlite3_column_int64(m_stmt, c) != 0);
        case FieldType::Date: {
            const auto* s = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c));
            const QDate d = parseIsoDate(s, sqlite3_column_bytes(m_stmt, c));
            return d.isValid() ? QVariant(d) : QVariant();
        }
        case FieldType::String:
        case FieldType::Memo:
            return QVariant(text(c, shared));
        }
        return QVariant();
    }

private:
    QString text(int c, bool shared = false)
    {
        const auto* s = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c));
        const int n = sqlite3_column_bytes(m_stmt, c);
        return shared ? m_pool.intern(s, n) : QString::fromUtf8(s, n);
    }

    void bind(int i, const QVariant& v)
    {
        int rc = SQLITE_OK;
        if (v.isNull() || !v.isValid()) {
            rc = sqlite3_bind_null(m_stmt, i);
        } else {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(m_stmt, i, v.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(m_stmt, i, v.toDouble());
                break;
            default: {
                const QByteArray t = v.toString().toUtf8();
                rc = sqlite3_bind_text(m_stmt, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
            }
        }
        if (rc != SQLITE_OK)
            fail();
    }

    [[noreturn]] void fail()
    {
        throw Error(QStringLiteral("Greška baze: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    TextPool m_pool;
};

class DriverCursor : public RowCursor {
public:
    DriverCursor(Connection& c, const QString& sql, const Params& params) : m_query(c.exec(sql, params, true)), m_record(m_query.record()) {}

    int columnCount() const override { return m_record.count(); }
    QString columnName(int c) const override { return m_record.fieldName(c); }
    FieldType columnType(int c) const override { return typeOfMeta(m_record.field(c).metaType()); }
    bool next() override { return m_query.next(); }
    QVariant value(int c, FieldType type, bool shared) override
    {
        const QVariant v = m_query.value(c);
        if (v.isNull())
            return QVariant();
        if (shared && (type == FieldType::String || type == FieldType::Memo))
            return QVariant(m_pool.intern(v.toString()));
        return toFieldValue(v, type);
    }

private:
    QSqlQuery m_query;
    QSqlRecord m_record;
    TextPool m_pool;
};

} // namespace

std::unique_ptr<RowCursor> RowCursor::open(Connection& c, const QString& sql, const Params& params)
{
    if (c.dialect() == Dialect::SQLite)
        return std::make_unique<SqliteCursor>(c, sql, params);
    return std::make_unique<DriverCursor>(c, sql, params);
}

} // namespace db
