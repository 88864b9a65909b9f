#pragma once

#include "db/DbExport.h"
#include "db/Dialect.h"

namespace db {

// MariaDB (and MySQL): a server shared by the workstations.
class VINDRA_DB_EXPORT MariaDbDialect : public Dialect {
public:
    Backend backend() const override { return Backend::MariaDB; }
    bool embedded() const override { return false; }

    QString quoteIdentifier(const QString& name) const override;
    QString prefixPattern(const QString& typed) const override;
    QString emptyInsert(const QString& table) const override;
    QString concat(const QStringList& arguments) const override;
    QString forUpdate() const override { return QStringLiteral(" FOR UPDATE"); }
    QString forShare() const override { return QStringLiteral(" LOCK IN SHARE MODE"); }
    QString beginTransaction(bool immediate) const override;

    QString idColumn() const override;
    QString tableOptions() const override;
    QString tableCount(bool named) const override;
    void readColumns(Connection& c, TableInfo& info) const override;

    const SqlQuoting& quoting() const override;
    int parameterLimit(Connection& c) const override;
    std::unique_ptr<RowCursor> openCursor(Connection& c, const QString& sql, const Params& params) const override;

    QString driverName() const override { return QStringLiteral("QMYSQL"); }
    void configure(QSqlDatabase& db, const ConnectionUrl& url, const QString& password) const override;
    bool serves(QSqlDatabase& db, bool& member, QSqlError& why) const override;
    void prepareSession(Connection& c) const override;
    bool readOnly(Connection& c) const override;

    Failure classify(const QSqlError& error) const override;
    bool transactionEnded(Connection& c) const override;
    QString meaning(const QSqlError& error) const override;
    QSqlError injected(Fault fault) const override;

protected:
    QString onConflict(const QStringList& key, const QStringList& updated) const override;
    QString translated(const QString& sql) const override;
};

} // namespace db
