#include "console/io/RegisterImport.h"

#include "db/Connection.h"
#include "db/Error.h"
#include "host/CsvText.h"
#include "host/HostTexts.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <cmath>

namespace console {

using Kind = RegisterColumn::Kind;
using Action = ImportRow::Action;

namespace {

QString keyOf(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed().toCaseFolded();
}

bool sameValue(const QVariant& stored, const QVariant& given, Kind kind)
{
    const bool storedEmpty = stored.isNull() || (kind == Kind::Text && stored.toString().trimmed().isEmpty());
    const bool givenEmpty = given.isNull();
    if (storedEmpty || givenEmpty)
        return storedEmpty == givenEmpty;
    switch (kind) {
    case Kind::Number:
        return stored.toDouble() == given.toDouble();
    case Kind::Flag:
        return (stored.toInt() != 0) == given.toBool();
    case Kind::Text:
        break;
    }
    // The blanks around a value are the file's, not the record's.
    return stored.toString().trimmed() == given.toString();
}

} // namespace

// The register's records as the file's rows are matched against them.
struct RegisterImport::Existing {
    struct Record {
        qint64 id;
        QVariantList values; // per file column
    };
    QVector<Record> records;
    QHash<QString, QVector<int>> byKey;       // key column's value
    QHash<QString, QVector<int>> byNameNoKey; // name, among records without a key
    QHash<QString, QVector<int>> byName;      // name, among all records
    QHash<QString, int> keyLine;              // file keys seen so far, by the line that had them
};

RegisterImport::RegisterImport(db::Connection& connection, const RegisterTable& table)
    : m_conn(connection), m_table(table)
{
}

int RegisterImport::count(Action action) const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(), [action](const ImportRow& r) { return r.action == action; }));
}

QString RegisterImport::problemsText() const
{
    QStringList lines;
    for (const ImportProblem& p : m_problems)
        lines << (p.line > 0 ? QStringLiteral("Red %1: %2").arg(p.line).arg(p.reason) : p.reason);
    return lines.join(QLatin1Char('\n'));
}

QString RegisterImport::summary(bool done) const
{
    return QStringLiteral("%1: %2, %3: %4, bez izmena: %5.")
        .arg(done ? QStringLiteral("Dodato") : QStringLiteral("Za dodavanje"))
        .arg(count(Action::Add))
        .arg(done ? QStringLiteral("izmenjeno") : QStringLiteral("za izmenu"))
        .arg(count(Action::Change))
        .arg(count(Action::Same));
}

void RegisterImport::checkHeader(const QStringList& header, int line)
{
    const QVector<RegisterColumn> present = m_table.presentColumns(m_conn);
    QStringList seen;
    for (const QString& h : header) {
        const QString key = cell::headerKey(h);
        const auto it = std::find_if(present.begin(), present.end(), [&](const RegisterColumn& c) {
            return cell::headerKey(c.caption) == key || cell::headerKey(c.column) == key;
        });
        if (it == present.end()) {
            QStringList known;
            for (const RegisterColumn& c : present)
                known << c.caption;
            m_problems.append({line, QStringLiteral("nepoznata kolona „%1“ (kolone su: %2).").arg(h.trimmed(), known.join(QStringLiteral(", ")))});
            continue;
        }
        if (seen.contains(it->column)) {
            m_problems.append({line, QStringLiteral("kolona „%1“ se ponavlja.").arg(it->caption)});
            continue;
        }
        seen << it->column;
        m_columns << *it;
    }
    for (const RegisterColumn& c : present)
        if (c.required && !seen.contains(c.column))
            m_problems.append({line, QStringLiteral("nedostaje obavezna kolona „%1“.").arg(c.caption)});
}

void RegisterImport::checkRow(const QStringList& fields, int line, Existing& existing)
{
    if (fields.size() != m_columns.size()) {
        m_problems.append({line, QStringLiteral("red ima %1 polja, a zaglavlje %2.").arg(fields.size()).arg(m_columns.size())});
        return;
    }
    const db::TableInfo& info = m_conn.tableInfo(m_table.table);
    ImportRow row;
    row.line = line;
    QStringList reasons;
    int keyIndex = -1, nameIndex = -1;
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        const RegisterColumn& col = m_columns[i];
        const QString text = fields[i].trimmed();
        const db::ColumnInfo* dbCol = info.column(col.column);
        QVariant value;
        if (col.column == m_table.keyColumn)
            keyIndex = int(i);
        if (col.column == m_table.nameColumn)
            nameIndex = int(i);
        if (text.isEmpty()) {
            if (col.required)
                reasons << host::_CMN_FIELD_REQUIRED_ERR.arg(col.caption);
            row.values << QVariant();
            continue;
        }
        switch (col.kind) {
        case Kind::Text:
            if (dbCol && dbCol->size > 0 && text.size() > dbCol->size)
                reasons << db::texts::FieldTooLong.arg(col.caption).arg(dbCol->size);
            else if (const QString why = col.check ? col.check(text) : QString(); !why.isEmpty())
                reasons << QStringLiteral("„%1“: %2").arg(col.caption, why);
            value = text;
            break;
        case Kind::Number: {
            double v = 0;
            if (!cell::parseNumber(text, v))
                reasons << QStringLiteral("„%1“ nije broj: %2.").arg(col.caption, text);
            else if (col.maximum > col.minimum && (v < col.minimum || v > col.maximum))
                reasons << QStringLiteral("„%1“ mora biti između %2 i %3: %4.")
                               .arg(col.caption, cell::formatNumber(col.minimum, u','), cell::formatNumber(col.maximum, u','), text);
            value = v;
            break;
        }
        case Kind::Flag: {
            bool v = false;
            if (!cell::parseFlag(text, v))
                reasons << QStringLiteral("„%1“ mora biti „da“ ili „ne“: %2.").arg(col.caption, text);
            value = v;
            break;
        }
        }
        row.values << value;
    }
    row.name = nameIndex >= 0 ? row.values[nameIndex].toString() : QString();

    // Which record the row stands for.
    const QString key = keyIndex >= 0 ? keyOf(row.values[keyIndex]) : QString();
    const bool byName = key.isEmpty() && m_table.keyColumn != m_table.nameColumn;
    const QString match = byName ? keyOf(row.name) : key;
    const QString keyCaption = m_table.column(byName ? m_table.nameColumn : m_table.keyColumn)->caption;
    if (!match.isEmpty()) {
        const QString seenKey = (byName ? QStringLiteral("n:") : QStringLiteral("k:")) + match;
        if (const auto seen = existing.keyLine.constFind(seenKey); seen != existing.keyLine.constEnd())
            reasons << QStringLiteral("%1 „%2“ već stoji u redu %3.").arg(keyCaption, byName ? row.name : row.values[keyIndex].toString()).arg(*seen);
        else
            existing.keyLine.insert(seenKey, line);
    }
    // A file without the key column finds its records by name alone.
    const auto& index = !byName ? existing.byKey : keyIndex < 0 ? existing.byName : existing.byNameNoKey;
    const QVector<int> candidates = match.isEmpty() ? QVector<int>() : index.value(match);
    if (candidates.size() > 1)
        reasons << QStringLiteral("u bazi ima %1 zapisa sa vrednošću „%2“ u polju „%3“; ne zna se koji da se menja.")
                       .arg(candidates.size())
                       .arg(byName ? row.name : row.values[keyIndex].toString(), keyCaption);
    if (!reasons.isEmpty()) {
        m_problems.append({line, reasons.join(QLatin1Char(' '))});
        return;
    }
    if (candidates.isEmpty()) {
        row.action = Action::Add;
    } else {
        const Existing::Record& record = existing.records[candidates.front()];
        row.id = record.id;
        for (qsizetype i = 0; i < m_columns.size(); ++i)
            if (!sameValue(record.values[i], row.values[i], m_columns[i].kind))
                row.changed << m_columns[i].caption;
        row.action = row.changed.isEmpty() ? Action::Same : Action::Change;
    }
    m_rows << row;
}

void RegisterImport::check(const QByteArray& bytes)
{
    m_columns.clear();
    m_rows.clear();
    m_problems.clear();
    const QString text = host::csv::decode(bytes);
    bool unclosed = false;
    const QVector<host::csv::Record> records = host::csv::parse(text, host::csv::detectDelimiter(text), &unclosed);
    if (records.isEmpty()) {
        m_problems.append({0, QStringLiteral("Datoteka je prazna: nema ni zaglavlja sa nazivima kolona.")});
        return;
    }
    if (unclosed)
        m_problems.append({records.back().line, QStringLiteral("navodnik otvoren u ovom redu nije zatvoren do kraja datoteke.")});
    checkHeader(records.front().fields, records.front().line);
    if (!m_problems.isEmpty())
        return;

    Existing existing;
    QStringList select{m_table.idColumn};
    for (const RegisterColumn& c : std::as_const(m_columns))
        select << c.column;
    // The key and name are read even when the file leaves them out.
    select << m_table.keyColumn << m_table.nameColumn;
    QSqlQuery q = m_conn.exec(QStringLiteral("SELECT %1 FROM %2").arg(select.join(QStringLiteral(", ")), m_table.table));
    const int keyAt = int(select.size()) - 2, nameAt = int(select.size()) - 1;
    while (q.next()) {
        Existing::Record r{q.value(0).toLongLong(), {}};
        for (qsizetype i = 0; i < m_columns.size(); ++i)
            r.values << q.value(int(i) + 1);
        const int index = int(existing.records.size());
        const QString key = keyOf(q.value(keyAt));
        if (!key.isEmpty())
            existing.byKey[key] << index;
        else if (m_table.keyColumn != m_table.nameColumn)
            existing.byNameNoKey[keyOf(q.value(nameAt))] << index;
        existing.byName[keyOf(q.value(nameAt))] << index;
        existing.records << r;
    }
    for (qsizetype i = 1; i < records.size(); ++i)
        checkRow(records[i].fields, records[i].line, existing);
}

void RegisterImport::write()
{
    const db::TableInfo& info = m_conn.tableInfo(m_table.table);
    const bool products = m_table.table == QLatin1String("product");
    for (const ImportRow& row : std::as_const(m_rows)) {
        db::Params params;
        if (row.action == Action::Add) {
            QStringList columns, values;
            for (qsizetype i = 0; i < m_columns.size(); ++i) {
                const db::ColumnInfo* c = info.column(m_columns[i].column);
                // An empty cell of a column that must hold a value takes the column's default.
                if (row.values[i].isNull() && c && c->notNull)
                    continue;
                columns << m_columns[i].column;
                values << QStringLiteral(":v%1").arg(i);
                params.append({QStringLiteral("v%1").arg(i), row.values[i]});
            }
            const QSqlQuery inserted = m_conn.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(m_table.table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))),
                           params);
            if (products) {
                // Two pieces cost twice one: a new product's quantity multiplies its area.
                const QVariant id = inserted.lastInsertId();
                m_conn.execute(QStringLiteral("INSERT INTO salesheetitemconstraint (productid) VALUES (:id)"), {{QStringLiteral("id"), id}});
            }
        } else if (row.action == Action::Change) {
            QStringList sets;
            for (qsizetype i = 0; i < m_columns.size(); ++i) {
                if (!row.changed.contains(m_columns[i].caption))
                    continue;
                const db::ColumnInfo* c = info.column(m_columns[i].column);
                QVariant v = row.values[i];
                if (v.isNull() && c && c->notNull)
                    v = c->defaultValue;
                sets << QStringLiteral("%1 = :v%2").arg(m_columns[i].column).arg(i);
                params.append({QStringLiteral("v%1").arg(i), v});
            }
            params.append({QStringLiteral("id"), row.id});
            m_conn.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :id").arg(m_table.table, sets.join(QStringLiteral(", ")), m_table.idColumn),
                           params);
        }
    }
}

void RegisterImport::apply(const QByteArray& bytes)
{
    const QVector<ImportRow> shown = m_rows;
    const bool wasChecked = !m_columns.isEmpty();
    db::Connection::Transaction transaction(m_conn, true);
    check(bytes);
    if (!ok())
        throw db::Error(QStringLiteral("Uvoz je odbijen, ništa nije upisano:\n") + problemsText());
    if (wasChecked) {
        const bool same = shown.size() == m_rows.size()
            && std::equal(shown.begin(), shown.end(), m_rows.begin(), [](const ImportRow& a, const ImportRow& b) {
                   return a.action == b.action && a.id == b.id && a.changed == b.changed;
               });
        if (!same)
            throw db::Error(QStringLiteral("Podaci u bazi su se promenili posle pregleda; ništa nije upisano. Pregledajte uvoz ponovo."));
    }
    write();
    transaction.commit();
}

} // namespace console
