#include "data/SalesheetSearch.h"

#include "data/SalesheetDMUnit.h"
#include "db/Error.h"
#include "resources/SalesheetResourceString.h"

#include <QDate>

const QString TSalesheetSearch::SortOrder = QStringLiteral("documentdate DESC, salesheetid DESC");
const int TSalesheetSearch::FirstScreenRows = 300;

const QVector<TSalesheetSearch::Key>& TSalesheetSearch::Keys()
{
    static const QVector<Key> keys = {
        {QStringLiteral("number"), _SALESHEET_NUMBER, QStringLiteral("s.docname LIKE "), Match::Prefix},
        {QStringLiteral("datefrom"), _SALESHEET_DATEFROM, QStringLiteral("s.documentdate >= "), Match::DateFrom},
        {QStringLiteral("dateto"), _SALESHEET_DATETO, QStringLiteral("s.documentdate <= "), Match::DateTo},
        {QStringLiteral("responsiblefirstname"), _SALESHEET_RESP_FIRST, QStringLiteral("u.firstname LIKE "), Match::Prefix},
        {QStringLiteral("responsiblelastname"), _SALESHEET_RESP_LAST, QStringLiteral("u.lastname LIKE "), Match::Prefix},
        {QStringLiteral("partner"), _SALESHEET_PARTNER, QStringLiteral("p.name LIKE "), Match::Prefix},
        {QStringLiteral("status"), _SALESHEET_STATUS, QStringLiteral("s.status = "), Match::Status},
        {QStringLiteral("closedbyfirstname"), _SALESHEET_CLOSED_FIRST, QStringLiteral("u2.firstname LIKE "), Match::Prefix},
        {QStringLiteral("closedbylastname"), _SALESHEET_CLOSED_LAST, QStringLiteral("u2.lastname LIKE "), Match::Prefix},
        {QStringLiteral("comment"), _SALESHEET_COMMENT, QStringLiteral("s.comment LIKE "), Match::Prefix},
    };
    return keys;
}

void TSalesheetSearch::SetValue(const QString& key, const QString& value)
{
    m_values.insert(key, value);
}

QString TSalesheetSearch::Value(const QString& key) const
{
    return m_values.value(key);
}

QString TSalesheetSearch::NormalizedDate(const QString& text)
{
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(t.endsWith(QLatin1Char('.')) ? t.chopped(1) : t, QStringLiteral("d.M.yyyy"));
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

void TSalesheetSearch::ParseSQL(QString& statement, db::Params& params, const db::Dialect& dialect) const
{
    QStringList conditions;
    for (const Key& key : Keys()) {
        const QString value = Value(key.name);
        if (value.isEmpty())
            continue;
        const QString parameter = QLatin1Char(':') + key.name;
        switch (key.match) {
        case Match::Prefix: {
            // The user's "%" and "_" stay wildcards.
            conditions << key.condition + parameter;
            params.append({key.name, dialect.prefixPattern(value)});
            break;
        }
        case Match::DateFrom:
        case Match::DateTo: {
            // A date that is not one would silently match nothing.
            const QString date = NormalizedDate(value);
            if (date.isEmpty())
                throw db::Error(_SALESHEET_BAD_DATE.arg(key.caption, value));
            conditions << key.condition + parameter;
            params.append({key.name, date});
            break;
        }
        case Match::Status: {
            // A program code, so it may stand in the statement as a literal.
            if (const std::optional<SheetStatus> status = SheetStatusFromText(value))
                conditions << key.condition + QLatin1Char('\'') + SheetStatusCode(*status) + QLatin1Char('\'');
            break;
        }
        }
    }
    statement = TSalesheetDM::SalesheetSelectLines().join(QLatin1Char('\n')) + QLatin1Char('\n');
    if (!conditions.isEmpty())
        statement += QStringLiteral("WHERE ") + conditions.join(QStringLiteral(" AND "));
}

void TSalesheetSearch::Open(db::Query& query, db::Connection* connection, const QString& statement, const db::Params& params)
{
    query.close();
    query.clearSql();
    query.setConnection(connection);
    if (params.isEmpty()) {
        // Every sheet: the database gives them in the list's order, walking its
        // date index, so that the first screen shows while the rest is still
        // being read; the client-side order still decides once all are in.
        query.setSql(statement + QStringLiteral("\nORDER BY s.documentdate DESC, s.salesheetid DESC"));
        query.setFirstPiece(FirstScreenRows);
    } else {
        // A search reads its few rows at once; an order from the database would
        // make it walk the date index past every sheet instead of scanning.
        query.setSql(statement);
        query.setFirstPiece(0);
    }
    query.clearParams();
    for (const auto& [name, value] : params)
        query.setParam(name, value);
    // Set while the query is closed, the order is applied once, to the rows
    // as they are fetched.
    query.setSortedFields(SortOrder);
    query.open();
    query.first();
}
