#pragma once

#include <QByteArray>
#include <QStringList>

namespace db {
class DataSet;
}

// The sales sheets of a list as a CSV file for a spreadsheet: the list's
// columns under their captions, each value as the list shows it (UTF-8,
// ";" between the fields).
QByteArray SheetExportFile(db::DataSet& sheets);
// Writes the file; raises db::Error when it cannot be written. Answers the number of sheets.
int WriteSheetExport(db::DataSet& sheets, const QString& path);
