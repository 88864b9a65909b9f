#pragma once

#include "host/HostExport.h"

#include <QString>
#include <QVector>
#include <functional>

namespace db {
class DataSet;
class Field;
} // namespace db

namespace host {

// One check of one field. The test answers true when the value is acceptable;
// the messages take the field's label as %1.
struct VINDRA_HOST_EXPORT TFieldValidation {
    db::Field* field = nullptr;
    bool required = false;
    std::function<bool(const db::Field&)> test;
    QString requiredMessage;
    QString invalidMessage;
};

VINDRA_HOST_EXPORT TFieldValidation FieldValidation(db::Field* field, bool required, std::function<bool(const db::Field&)> test,
                                 const QString& requiredMessage, const QString& invalidMessage);

// Runs a data module's field checks for the dataset about to be posted.
class VINDRA_HOST_EXPORT TValidator {
public:
    explicit TValidator(QVector<TFieldValidation> validations);

    // Checks, in list order, the entries whose field belongs to ds; the first
    // that fails raises db::Error: the required message when the field is empty
    // and required, the invalid message otherwise. An entry without a test
    // checks only that a required field is not empty.
    void validate(const db::DataSet& ds) const;
    const QVector<TFieldValidation>& validations() const { return m_validations; }

private:
    QVector<TFieldValidation> m_validations;
};

} // namespace host
