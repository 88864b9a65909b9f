#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

namespace db {
class Connection;
}

namespace console {

// One column of a register as its import and export files carry it.
struct RegisterColumn {
    enum class Kind { Text, Number, Flag };
    QString column;   // the table's column
    QString caption;  // the register's caption, the file's header
    Kind kind = Kind::Text;
    bool required = false;
    double minimum = 0, maximum = 0; // numbers: allowed range when maximum > minimum
    // A further check of a non-empty text, the one the register's form makes.
    QString (*check)(const QString& value) = nullptr;
};

// A register that files go in and out of: its table, its columns in file
// order, and the column whose value finds the record a row updates.
struct RegisterTable {
    QString name;        // "partners", "products": the word of the command
    QString table;
    QString idColumn;
    QString keyColumn;   // PIB for partners, the name for products
    QString nameColumn;  // what a message calls the record by
    QVector<RegisterColumn> columns;

    // partners and products; null for any other name.
    static const RegisterTable* find(const QString& name);
    static const RegisterTable& partners();
    static const RegisterTable& products();

    // The columns the database has: a column added by a later schema is
    // listed here before every database has it.
    QVector<RegisterColumn> presentColumns(db::Connection& c) const;
    const RegisterColumn* column(const QString& name) const;
};

// Values as the files write them. Numbers: a decimal comma or point, blanks
// and a grouping separator before the decimal one allowed; flags: da/ne, 1/0.
namespace cell {
// The number of the text; false when it is none. Empty text is no number.
bool parseNumber(const QString& text, double& value);
bool parseFlag(const QString& text, bool& value);
// The shortest text that reads back as the same number.
QString formatNumber(double value, QChar decimalPoint);
QString formatFlag(bool value);
// Case, blanks and the Serbian letters' marks do not matter in a header.
QString headerKey(const QString& text);
} // namespace cell

} // namespace console
