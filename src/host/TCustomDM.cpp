#include "host/TCustomDM.h"

#include "db/Connection.h"
#include "db/Query.h"
#include "host/HostTexts.h"

#include <QRegularExpression>

namespace host {

namespace {

const QString& checkedIdentifier(const QString& name)
{
    // Names are written into the statement; only plain identifiers may get there.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(name).hasMatch())
        throw db::Error(_CMN_BAD_IDENTIFIER.arg(name));
    return name;
}

QString quoted(const QString& name, const db::Dialect& dialect)
{
    return dialect.quoteIdentifier(checkedIdentifier(name));
}

} // namespace

TCustomDM::TCustomDM(QObject* parent) : QObject(parent) {}

TCustomDM::~TCustomDM() = default;

void TCustomDM::SetZConnection(db::Connection* connection)
{
    m_connection = connection;
}

bool TCustomDM::connected() const
{
    return m_connection && m_connection->isConnected();
}

void TCustomDM::DataModuleCreate()
{
    CreateFieldValidations();
    CreateRelations();
    m_validator = std::make_unique<TValidator>(FieldValidations);
}

void TCustomDM::CreateFieldValidations() {}

void TCustomDM::CreateRelations() {}

void TCustomDM::CommonBeforePost(db::DataSet& ds)
{
    if (m_validator)
        m_validator->validate(ds);
}

void TCustomDM::CommonBeforeDelete(db::DataSet& ds)
{
    Q_UNUSED(ds);
}

bool TCustomDM::TestZeroLength(const db::Field& field)
{
    return !field.isNull() && !field.asString().isEmpty();
}

bool TCustomDM::TestUnique(const db::Field& field, const QString& table, const QString& column,
                           const QString& keyColumn, const QString& extraCondition, int flag)
{
    if (flag != 0)
        throw db::Error(_CMN_BAD_UNIQUE_FLAG.arg(flag));
    const auto* query = qobject_cast<const db::Query*>(&field.dataSet());
    if (!query || !query->connection())
        throw db::Error(_CMN_NO_QUERY.arg(field.label()));
    db::Connection& conn = *query->connection();
    const db::Dialect& d = conn.dialect();

    QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :value").arg(quoted(table, d), quoted(column, d));
    db::Params params{{QStringLiteral("value"), field.value()}};
    const QString keyName = quoted(keyColumn, d);
    const db::Field* key = field.dataSet().findField(keyColumn);
    if (!key)
        throw db::Error(_CMN_NO_KEY_FIELD.arg(keyColumn));
    if (!key->isNull()) {
        sql += QStringLiteral(" AND %1 <> :key").arg(keyName);
        params.append({QStringLiteral("key"), key->value()});
    }
    if (!extraCondition.trimmed().isEmpty())
        sql += QStringLiteral(" AND (%1)").arg(extraCondition);
    sql += QStringLiteral(" LIMIT 1");
    return conn.scalar(sql, params).isNull();
}

} // namespace host
