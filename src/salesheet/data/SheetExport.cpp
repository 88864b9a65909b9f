#include "data/SheetExport.h"

#include "data/SalesheetDMUnit.h"
#include "db/Error.h"
#include "host/CsvText.h"

#include <QSaveFile>

namespace {

// The list's columns, in its order.
const char* const columns[] = {"documentdate", "docname",    "responsibleperson", "status",
                               "closedbyperson", "partnername", "advpayment",        "comment"};

} // namespace

QByteArray SheetExportFile(db::DataSet& sheets)
{
    // A list read in pieces gives the rest of its rows first.
    sheets.fetchAll();
    QVector<QStringList> records;
    QStringList header;
    QVector<int> indexes;
    for (const char* c : columns) {
        const db::Field& f = sheets.field(QString::fromLatin1(c));
        header << (f.label().isEmpty() ? f.name() : f.label());
        indexes << f.index();
    }
    records << header;
    for (int row = 0; row < sheets.recordCount(); ++row) {
        QStringList cells;
        for (const int i : std::as_const(indexes))
            cells << sheets.displayTextAt(row, i);
        records << cells;
    }
    return host::csv::encodeFile(records, u';');
}

int WriteSheetExport(db::DataSet& sheets, const QString& path)
{
    const QByteArray bytes = SheetExportFile(sheets);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw db::Error(QStringLiteral("Datoteka %1 ne može da se upiše: %2").arg(path, file.errorString()));
    return sheets.recordCount();
}
