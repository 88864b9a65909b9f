#include "commands/SheetsCommand.h"

#include "commands/SheetSearchOptions.h"
#include "db/Query.h"

#include <QTextStream>

namespace {

// The printed columns, in this order.
const char* const columns[] = {"docname", "documentdate", "status", "partnername", "responsibleperson",
                               "closedbyperson", "advpayment", "comment"};

int usage(QTextStream& err)
{
    err << "usage: vindra sheets [--database URL] " << SheetSearchOptions::Usage << '\n';
    err.flush();
    return 2;
}

QString csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// The text of one cell: dates and amounts in the same form whatever the
// locale, the status as the list shows it.
QString cellText(const db::DataSet& ds, int row, const db::Field& field)
{
    const QVariant v = ds.valueAt(row, field.index());
    if (v.isNull())
        return QString();
    switch (field.type()) {
    case db::FieldType::Date:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case db::FieldType::Double: {
        QString amount = QString::number(v.toDouble(), 'f', 2);
        return amount == QLatin1String("-0.00") ? QStringLiteral("0.00") : amount;
    }
    default:
        return ds.displayTextAt(row, field.index());
    }
}

} // namespace

int runSheetsCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    return SheetSearchOptions::Run(args, err, [&err] { return usage(err); }, [&out](db::Query& sheets) {
        // Every matching sheet, not only the first screen the list shows at once.
        sheets.fetchAll();
        QStringList header;
        for (const char* c : columns)
            header << QString::fromLatin1(c);
        out << header.join(QLatin1Char(',')) << '\n';
        for (int row = 0; row < sheets.recordCount(); ++row) {
            QStringList cells;
            for (const char* c : columns)
                cells << csvField(cellText(sheets, row, sheets.field(QString::fromLatin1(c))));
            out << cells.join(QLatin1Char(',')) << '\n';
        }
        out.flush();
        return 0;
    });
}
