#pragma once

#include "host/HostExport.h"
#include "host/TValidator.h"

#include <QObject>
#include <QVector>
#include <memory>

namespace db {
class Connection;
class DataSet;
class Field;
} // namespace db

namespace host {

// Base of a module's data module: the shared connection (not owned), the
// list of field checks and the validator built over it, and the handlers its
// datasets' events call. A derived class creates its datasets in its
// constructor, wires them (beforePost -> CommonBeforePost) and then calls
// DataModuleCreate once.
class VINDRA_HOST_EXPORT TCustomDM : public QObject {
    Q_OBJECT
public:
    explicit TCustomDM(QObject* parent = nullptr);
    ~TCustomDM() override;

    void SetZConnection(db::Connection* connection);
    db::Connection* connection() const { return m_connection; }
    // A connection is held and it is open.
    bool connected() const;

    // The creation step: CreateFieldValidations, CreateRelations, then the
    // validator over FieldValidations. A derived class that overrides it calls
    // this one first.
    virtual void DataModuleCreate();
    virtual void CreateFieldValidations();
    virtual void CreateRelations();

    // Before-post handler: runs the checks of the dataset's fields; raises db::Error.
    void CommonBeforePost(db::DataSet& ds);
    // Before-delete handler: deletion goes ahead.
    void CommonBeforeDelete(db::DataSet& ds);

    const TValidator* validator() const { return m_validator.get(); }

    // The field holds a value: not null and not the empty text.
    static bool TestZeroLength(const db::Field& field);
    // True when no other row of `table` holds the field's value in `column`.
    // The field's own row is told apart by the value of its dataset's field
    // named `keyColumn`; a new row (key null) is compared with every row. The
    // field must belong to a db::Query, whose connection is asked. table,
    // column and keyColumn must be plain identifiers; a non-empty
    // extraCondition is program text added with AND (never user input). `flag`
    // is reserved and must be 0. Raises db::Error when it cannot answer.
    static bool TestUnique(const db::Field& field, const QString& table, const QString& column,
                           const QString& keyColumn, const QString& extraCondition, int flag);

    QVector<TFieldValidation> FieldValidations;

private:
    db::Connection* m_connection = nullptr;
    std::unique_ptr<TValidator> m_validator;
};

} // namespace host
