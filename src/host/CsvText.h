#pragma once

#include "host/HostExport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace host {

// Comma- or semicolon-separated text as the spreadsheets here read and write
// it: fields in double quotes may hold the delimiter, line breaks and doubled
// quotes. The console's import and export and the module's sheet export share it.
namespace csv {

// One record of a file and the line it starts on (1-based), for messages
// that name the line the user sees in an editor.
struct VINDRA_HOST_EXPORT Record {
    int line = 0;
    QStringList fields;
};

// The file's bytes as text: UTF-8 with or without its byte order mark, or
// Windows-1250 when the bytes are not valid UTF-8 (what spreadsheets here save
// as "CSV" by default).
VINDRA_HOST_EXPORT QString decode(const QByteArray& bytes);
// The delimiter of the text, "," or ";", by which of the two its first record
// holds more of outside quotes; ";" when it holds neither.
VINDRA_HOST_EXPORT QChar detectDelimiter(const QString& text);
// Every record of the text; a record that holds only blanks is left out.
// A quote that is never closed makes the rest of the text one field, and
// unclosed is set (the caller refuses such a file).
VINDRA_HOST_EXPORT QVector<Record> parse(const QString& text, QChar delimiter, bool* unclosed = nullptr);

// One record written so that parse gives it back.
VINDRA_HOST_EXPORT QString formatRecord(const QStringList& fields, QChar delimiter);
// A whole file: UTF-8 with a byte order mark (so that spreadsheets take it as
// UTF-8), records ended by CR LF.
VINDRA_HOST_EXPORT QByteArray encodeFile(const QVector<QStringList>& records, QChar delimiter);

} // namespace csv

} // namespace host
