#pragma once

#include "console/io/RegisterColumns.h"

#include <QByteArray>
#include <QStringList>
#include <QVector>

namespace console {

// A register written as a CSV file that its import reads back unchanged: the
// register's captions as the header, one record per row in the order of
// their names. ";" goes with a decimal comma, as the spreadsheets here expect;
// "," with a decimal point.
class RegisterExport {
public:
    // ids: only these records, in this order (the rows a register's search
    // shows); empty: every record.
    static QVector<QStringList> records(db::Connection& c, const RegisterTable& table, QChar delimiter,
                                        const QVector<qint64>& ids = {});
    static QByteArray file(db::Connection& c, const RegisterTable& table, QChar delimiter, const QVector<qint64>& ids = {});
};

} // namespace console
