#include "host/TValidator.h"

#include "db/DataSet.h"
#include "db/Error.h"
#include "host/TCustomDM.h"

namespace host {

namespace {

QString withLabel(const QString& message, const db::Field& field)
{
    // A message may not name the field; arg() would complain about it.
    return message.contains(QLatin1String("%1")) ? message.arg(field.label()) : message;
}

} // namespace

TFieldValidation FieldValidation(db::Field* field, bool required, std::function<bool(const db::Field&)> test,
                                 const QString& requiredMessage, const QString& invalidMessage)
{
    return TFieldValidation{field, required, std::move(test), requiredMessage, invalidMessage};
}

TValidator::TValidator(QVector<TFieldValidation> validations) : m_validations(std::move(validations)) {}

void TValidator::validate(const db::DataSet& ds) const
{
    for (const TFieldValidation& v : m_validations) {
        if (!v.field || &v.field->dataSet() != &ds)
            continue;
        const db::Field& f = *v.field;
        const bool empty = !TCustomDM::TestZeroLength(f);
        const bool ok = v.test ? v.test(f) : !(v.required && empty);
        if (ok)
            continue;
        throw db::Error(withLabel(empty && v.required ? v.requiredMessage : v.invalidMessage, f));
    }
}

} // namespace host
