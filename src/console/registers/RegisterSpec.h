#pragma once

#include "host/RecordUsage.h"
#include "host/HelpContext.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

namespace console {

// One column of a register: how it is edited, checked and listed.
struct RegisterField {
    enum class Kind { Text, Number, Amount, Flag };
    QString column;
    QString label;
    Kind kind = Kind::Text;
    int size = 0;            // characters of a text column
    bool required = false;
    int listWidth = 0;       // 0: not listed
    // Refuses two records with the same non-empty value.
    bool unique = false;
    // Range of a number.
    double minimum = 0;
    double maximum = 1e12;
    // A further check of a non-empty text; answers the refusal, or nothing.
    std::function<QString(const QString& value)> check;
};

// A host register: its table, its key and its columns. Every name in it is the
// program's own, so statements are built from it; values are always bound.
struct RegisterSpec {
    QString objectName;   // of the window, and the settings key of its columns
    QString title;        // of the window: "Partneri"
    QString recordTitle;  // of the form: "Partner"
    QString table;
    QString key;
    QVector<RegisterField> fields;
    host::IRecordUsage::Table usageTable = host::IRecordUsage::Table::Partner;
    host::help::Context helpContext = host::help::Partners;
    // A register of one record has that key instead of one the database assigns.
    std::optional<qint64> fixedKey;

    // Index into fields; -1 when the register has no such column.
    int indexOf(const QString& column) const;
    const RegisterField& field(const QString& column) const;
};

// The registers of the host's own tables.
namespace registers {
RegisterSpec partners();
RegisterSpec products();
RegisterSpec warehouses();
RegisterSpec users();

// Checks of the codes a Serbian business paper carries; each answers the
// refusal, or an empty text for a good value.
QString checkPib(const QString& value);
QString checkMb(const QString& value);
QString checkEmail(const QString& value);
QString checkBankAccount(const QString& value);
// "160-5100-04" as the 18 digits the payment systems use; empty when it is not an account.
QString bankAccountDigits(const QString& value);
} // namespace registers

} // namespace console
