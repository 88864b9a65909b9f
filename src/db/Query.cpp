#include "db/Query.h"

#include "db/RowCursor.h"

#include <limits>
#include "db/Texts.h"

#include <QSqlField>
#include <QSqlRecord>

namespace db {

namespace {

FieldType typeOfDeclared(const ColumnInfo& c, FieldType fallback)
{
    const QString& t = c.type;
    if (t.contains(QLatin1String("int")))
        return c.primaryKey || t.contains(QLatin1String("big")) ? FieldType::Id
             : (t == QLatin1String("tinyint") || t == QLatin1String("boolean")) ? FieldType::Boolean : FieldType::Integer;
    if (t.contains(QLatin1String("double")) || t.contains(QLatin1String("real")) || t.contains(QLatin1String("float")) || t.contains(QLatin1String("decimal")))
        return FieldType::Double;
    if (t == QLatin1String("date") || t == QLatin1String("datetime"))
        return FieldType::Date;
    if (t.contains(QLatin1String("bool")))
        return FieldType::Boolean;
    if (t.contains(QLatin1String("text")))
        return FieldType::Memo;
    if (t.contains(QLatin1String("char")))
        return FieldType::String;
    return fallback;
}

} // namespace

Query::Query(QObject* parent) : DataSet(parent) {}

Query::Query(Connection* connection, QObject* parent) : DataSet(parent), m_conn(connection) {}

Query::~Query() = default;

void Query::setConnection(Connection* c)
{
    if (c != m_conn)
        dropMoreRows();
    m_conn = c;
}

Connection& Query::conn() const
{
    if (!m_conn)
        throw Error(QStringLiteral("%1 nema vezu sa bazom.").arg(objectName()));
    return *m_conn;
}

void Query::setSql(const QStringList& lines)
{
    if (isActive())
        close();
    m_sql = lines;
}

void Query::setParam(const QString& name, const QVariant& value)
{
    for (auto& p : m_params)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
            p.second = value;
            return;
        }
    m_params.append({name, value});
}

QVariant Query::param(const QString& name) const
{
    for (const auto& p : m_params)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return p.second;
    return QVariant();
}

const TableInfo* Query::ownTable() const
{
    if (tableName().isEmpty())
        return nullptr;
    const TableInfo& t = conn().tableInfo(tableName());
    if (!t.column(keyField()))
        throw Error(QStringLiteral("Upit %1: tabela %2 nema ključ „%3“.").arg(objectName(), tableName(), keyField()));
    return &t;
}

bool Query::ownColumn(const Field& f) const
{
    if (f.kind() != FieldKind::Data || tableName().isEmpty())
        return false;
    return conn().tableInfo(tableName()).column(f.name()) != nullptr;
}

int Query::keyIndex() const
{
    const Field* f = keyField().isEmpty() ? nullptr : findField(keyField());
    return f ? f->index() : -1;
}

std::vector<DataSet::Row> Query::fetchRows()
{
    dropMoreRows();
    // Looked up before the statement runs: a server's connection carries one
    // result at a time.
    const TableInfo* table = ownTable();
    auto cursor = RowCursor::open(conn(), sqlText(), m_params);
    auto columnIndex = [&](const QString& name) {
        for (int c = 0; c < cursor->columnCount(); ++c)
            if (cursor->columnName(c).compare(name, Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    };

    if (!m_fieldsDeclared && m_fields.empty()) {
        for (int c = 0; c < cursor->columnCount(); ++c) {
            FieldDef d;
            d.name = cursor->columnName(c);
            const ColumnInfo* col = table ? table->column(d.name) : nullptr;
            d.type = col ? typeOfDeclared(*col, cursor->columnType(c)) : cursor->columnType(c);
            d.kind = col ? FieldKind::Data : FieldKind::Joined;
            d.size = col ? col->size : 0;
            d.required = col && col->notNull && col->defaultValue.isNull() && !col->autoIncrement;
            m_fields.push_back(std::make_unique<Field>(*this, d, int(m_fields.size())));
        }
    }

    m_feeds.clear();
    for (const auto& f : m_fields) {
        if (f->kind() == FieldKind::Calculated)
            continue;
        const int c = columnIndex(f->name());
        if (c < 0)
            throw Error(QStringLiteral("Upit %1 ne vraća polje „%2“.").arg(objectName(), f->name()));
        if (table && f->kind() == FieldKind::Data && f->size() == 0)
            if (const ColumnInfo* col = table->column(f->name()))
                f->def().size = col->size;
        // Joined names and one-letter codes repeat from row to row.
        const bool shared = f->kind() == FieldKind::Joined || (f->size() > 0 && f->size() <= 2);
        m_feeds.push_back({c, f->index(), f->type(), shared});
    }

    m_cursor = std::move(cursor);
    std::vector<Row> rows = readRows(m_firstPiece > 0 ? m_firstPiece : std::numeric_limits<int>::max());
    if (m_cursor)
        m_pendingRead = std::make_unique<Connection::PendingRead>(conn(), [this] { fetchAll(); }, [this] { dropMoreRows(); });
    return rows;
}

std::vector<DataSet::Row> Query::fetchMoreRows(int max)
{
    return m_cursor ? readRows(max) : std::vector<Row>();
}

std::vector<DataSet::Row> Query::readRows(int max)
{
    std::vector<Row> rows;
    try {
        while (int(rows.size()) < max) {
            if (!m_cursor->next()) {
                dropMoreRows();
                break;
            }
            Row r = newRow();
            for (const Feed& fd : m_feeds)
                m_cursor->read(fd.column, fd.type, fd.shared, r.values, fd.field);
            rows.push_back(std::move(r));
        }
    } catch (...) {
        dropMoreRows();
        throw;
    }
    return rows;
}

void Query::dropMoreRows()
{
    m_pendingRead.reset();
    m_cursor.reset();
}

void Query::fillDefaults(QVector<QVariant>& values)
{
    const TableInfo* table = ownTable();
    if (!table)
        return;
    const TableInfo& t = *table;
    for (const auto& f : m_fields) {
        if (f->kind() != FieldKind::Data)
            continue;
        const ColumnInfo* c = t.column(f->name());
        // Expressions such as current_timestamp() are the server's to fill.
        if (c && !c->defaultValue.isNull() && !c->defaultValue.toString().contains(QLatin1Char('(')))
            values[f->index()] = toFieldValue(c->defaultValue, f->type());
    }
}

void Query::writeInsert(QVector<QVariant>& values)
{
    if (tableName().isEmpty())
        throw Error(QStringLiteral("Upit %1 nema svoju tabelu za upis.").arg(objectName()));
    QStringList cols, marks;
    Params params;
    const int key = keyIndex();
    for (const auto& f : m_fields) {
        if (!ownColumn(*f))
            continue;
        const QVariant& v = values[f->index()];
        if (v.isNull())
            continue;
        cols << f->name();
        marks << QStringLiteral(":p%1").arg(params.size());
        params.append({QStringLiteral("p%1").arg(params.size()), v});
    }
    const QString sql = cols.isEmpty()
        ? conn().dialect().emptyInsert(tableName())
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tableName(), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    QSqlQuery q = conn().exec(sql, params);
    if (key >= 0 && values[key].isNull()) {
        const QVariant id = q.lastInsertId();
        if (id.isValid())
            values[key] = QVariant(id.toLongLong());
    }
}

void Query::writeUpdate(const QVector<QVariant>& values, const QVector<QVariant>& old, const std::vector<bool>& changed)
{
    const int key = keyIndex();
    if (tableName().isEmpty() || key < 0)
        throw Error(QStringLiteral("Upit %1 nema ključ za izmenu zapisa.").arg(objectName()));
    QStringList sets;
    Params params;
    for (const auto& f : m_fields) {
        if (!changed[size_t(f->index())] || !ownColumn(*f))
            continue;
        sets << QStringLiteral("%1 = :p%2").arg(f->name()).arg(params.size());
        params.append({QStringLiteral("p%1").arg(params.size()), values[f->index()]});
    }
    if (sets.isEmpty())
        return;
    params.append({QStringLiteral("k"), old[key]});
    const int n = conn().execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :k").arg(tableName(), sets.join(QStringLiteral(", ")), keyField()), params);
    if (n == 0)
        throw Error(texts::RecordChanged);
}

void Query::writeDelete(const QVector<QVariant>& values)
{
    const int key = keyIndex();
    if (tableName().isEmpty() || key < 0)
        throw Error(QStringLiteral("Upit %1 nema ključ za brisanje zapisa.").arg(objectName()));
    conn().execute(QStringLiteral("DELETE FROM %1 WHERE %2 = :k").arg(tableName(), keyField()), {{QStringLiteral("k"), values[key]}});
}

bool Query::fetchRecord(Row& row)
{
    const int key = keyIndex();
    if (key < 0 || m_feeds.empty())
        throw Error(QStringLiteral("Upit %1 nema ključ za ponovno čitanje zapisa.").arg(objectName()));
    // The query's own statement, narrowed to the one record: its joins, its
    // filter and its columns in their order, as the record was first read.
    Params params = m_params;
    params.append({QStringLiteral("refreshedkey"), row.values.value(key)});
    const auto cursor = RowCursor::open(conn(), QStringLiteral("SELECT * FROM (%1) AS refreshed WHERE refreshed.%2 = :refreshedkey").arg(sqlText(), keyField()),
                                        params);
    if (!cursor->next())
        return false;
    Row fresh = newRow();
    for (const Feed& fd : m_feeds)
        cursor->read(fd.column, fd.type, fd.shared, fresh.values, fd.field);
    row.values = std::move(fresh.values);
    return true;
}

std::unique_ptr<DataSet::WriteScope> Query::beginWrite()
{
    struct Scope : WriteScope {
        explicit Scope(Connection& c) : transaction(c) {}
        void commit() override { transaction.commit(); }
        Connection::Transaction transaction;
    };
    return std::make_unique<Scope>(conn());
}

MemDataSet::MemDataSet(const QVector<FieldDef>& fields, QObject* parent) : DataSet(parent)
{
    for (const FieldDef& f : fields)
        addField(f);
    open();
}

void MemDataSet::emptyDataSet()
{
    clearRows();
}

} // namespace db
