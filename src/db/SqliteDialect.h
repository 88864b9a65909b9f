#pragma once

#include "db/DbExport.h"
#include "db/Dialect.h"

namespace db {

// SQLite: one file, opened by the program itself.
class VINDRA_DB_EXPORT SqliteDialect : public Dialect {
public:
    Backend backend() const override { return Backend::SQLite; }
    bool embedded() const override { return true; }

    QString quoteIdentifier(const QString& name) const override;
    QString prefixPattern(const QString& typed) const override;
    QString emptyInsert(const QString& table) const override;
    QString concat(const QStringList& arguments) const override;
    QString forUpdate() const override { return {}; }
    QString forShare() const override { return {}; }
    QString beginTransaction(bool immediate) const override;

    QString idColumn() const override;
    QString tableOptions() const override { return {}; }
    QString tableCount(bool named) const override;
    void readColumns(Connection& c, TableInfo& info) const override;

    const SqlQuoting& quoting() const override;
    int parameterLimit(Connection& c) const override;
    void executeMany(Connection& c, const QString& sql, const Params& params) const override;
    std::unique_ptr<RowCursor> openCursor(Connection& c, const QString& sql, const Params& params) const override;
    int preparedParameters(const QSqlQuery& prepared, const QString& text) const override;

    QString driverName() const override { return QStringLiteral("QSQLITE"); }
    void configure(QSqlDatabase& db, const ConnectionUrl& url, const QString& password) const override;
    void prepareSession(Connection& c) const override;
    bool readOnly(Connection& c) const override;

    Failure classify(const QSqlError& error) const override;
    QString meaning(const QSqlError& error) const override;
    QSqlError injected(Fault fault) const override;

protected:
    QString onConflict(const QStringList& key, const QStringList& updated) const override;
    // Every CONCAT(...) turned into SQLite's own ||, which gives MariaDB's
    // result (NULL in, NULL out; always text) without a call into the
    // application for every value.
    QString translated(const QString& sql) const override;
};

} // namespace db
