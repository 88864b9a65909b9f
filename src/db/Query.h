#pragma once

#include "db/DbExport.h"
#include "db/Connection.h"
#include "db/DataSet.h"

namespace db {

class RowCursor;

// A live dataset over one statement on a connection. A post writes only the
// columns of the table named by setTable (only the changed ones on an update),
// finds the row by the key named there alone, and reads an assigned key back.
class VINDRA_DB_EXPORT Query : public DataSet {
    Q_OBJECT
public:
    explicit Query(QObject* parent = nullptr);
    explicit Query(Connection* connection, QObject* parent = nullptr);
    ~Query() override;

    void setConnection(Connection* c);
    Connection* connection() const { return m_conn; }

    void setSql(const QStringList& lines);
    void setSql(const QString& text) { setSql(QStringList{text}); }
    QStringList sql() const { return m_sql; }
    QString sqlText() const { return m_sql.join('\n'); }
    void clearSql() { m_sql.clear(); }

    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    void clearParams() { m_params.clear(); }

    // Open reads the first rows records and leaves the rest to be read in
    // pieces, so that a long list shows at once; 0 (the default) reads every
    // record at open. The statement should then give the records in the
    // client-side order already.
    void setFirstPiece(int rows) { m_firstPiece = rows; }

protected:
    std::vector<Row> fetchRows() override;
    bool hasMoreRows() const override { return m_cursor != nullptr; }
    std::vector<Row> fetchMoreRows(int max) override;
    void dropMoreRows() override;
    void writeInsert(QVector<QVariant>& values) override;
    void writeUpdate(const QVector<QVariant>& values, const QVector<QVariant>& old,
                     const std::vector<bool>& changed) override;
    void writeDelete(const QVector<QVariant>& values) override;
    bool fetchRecord(Row& row) override;
    void fillDefaults(QVector<QVariant>& values) override;
    std::unique_ptr<WriteScope> beginWrite() override;

private:
    Connection& conn() const;
    // The own table as the database describes it, nullptr when none is
    // named; raises db::Error when it has no column of the key's name.
    const TableInfo* ownTable() const;
    bool ownColumn(const Field& f) const;
    int keyIndex() const;
    // Up to max rows from the open cursor, which goes when it has no more.
    std::vector<Row> readRows(int max);

    Connection* m_conn = nullptr;
    QStringList m_sql;
    Params m_params;

    // Which result column feeds which field.
    struct Feed {
        int column;
        int field;
        FieldType type;
        bool shared;
    };
    int m_firstPiece = 0;
    std::unique_ptr<RowCursor> m_cursor;  // while records are still to be read
    std::vector<Feed> m_feeds;
    std::unique_ptr<Connection::PendingRead> m_pendingRead;
};

// A dataset held in memory with a fixed field list, open from creation on.
class VINDRA_DB_EXPORT MemDataSet : public DataSet {
    Q_OBJECT
public:
    explicit MemDataSet(const QVector<FieldDef>& fields, QObject* parent = nullptr);
    // Removes every record, staying open.
    void emptyDataSet();

protected:
    std::vector<Row> fetchRows() override { return {}; }
    void writeInsert(QVector<QVariant>&) override {}
    void writeUpdate(const QVector<QVariant>&, const QVector<QVariant>&, const std::vector<bool>&) override {}
    void writeDelete(const QVector<QVariant>&) override {}
};

// What a control is bound to: a dataset, switchable at run time.
class VINDRA_DB_EXPORT DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(DataSet* ds = nullptr, QObject* parent = nullptr) : QObject(parent), m_ds(ds) {}
    DataSet* dataSet() const { return m_ds; }
    void setDataSet(DataSet* ds) { m_ds = ds; emit dataSetChanged(); }

signals:
    void dataSetChanged();

private:
    DataSet* m_ds;
};

} // namespace db
