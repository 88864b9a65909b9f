#include "commands/SheetsCommand.h"

#include "data/SalesheetDMUnit.h"
#include "data/SalesheetSearch.h"
#include "data/SheetStatus.h"
#include "db/Error.h"

#include <QTextStream>

namespace {

struct Option {
    QLatin1String name;
    QLatin1String key;
};

// The command's options and the search keys they fill.
constexpr Option options[] = {
    {QLatin1String("--number"), QLatin1String("number")},
    {QLatin1String("--from"), QLatin1String("datefrom")},
    {QLatin1String("--to"), QLatin1String("dateto")},
    {QLatin1String("--partner"), QLatin1String("partner")},
    {QLatin1String("--status"), QLatin1String("status")},
    {QLatin1String("--responsible-first"), QLatin1String("responsiblefirstname")},
    {QLatin1String("--responsible-last"), QLatin1String("responsiblelastname")},
    {QLatin1String("--closed-first"), QLatin1String("closedbyfirstname")},
    {QLatin1String("--closed-last"), QLatin1String("closedbylastname")},
    {QLatin1String("--comment"), QLatin1String("comment")},
};

// The printed columns, in this order.
const char* const columns[] = {"docname", "documentdate", "status", "partnername", "responsibleperson",
                               "closedbyperson", "advpayment", "comment"};

int usage(QTextStream& err)
{
    err << "usage: vindra sheets [--database URL] [--number P] [--from D] [--to D] [--partner P] [--status TEXT]\n"
           "                     [--responsible-first F] [--responsible-last L] [--closed-first F] [--closed-last L]\n"
           "                     [--comment P]\n";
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
    TSalesheetSearch search;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const Option* option = nullptr;
        for (const Option& o : options)
            if (args[i] == o.name)
                option = &o;
        if (!option || i + 1 >= args.size())
            return usage(err);
        search.SetValue(option->key, args[++i]);
    }
    // The panel offers only the three texts; a mistyped one would list every sheet.
    if (const QString status = search.Value(QStringLiteral("status"));
        !status.isEmpty() && !SheetStatusFromText(status)) {
        err << QStringLiteral("Nepoznat status „%1“; status je %2, %3 ili %4.\n")
                   .arg(status, SheetStatusText(SheetStatus::Open), SheetStatusText(SheetStatus::Active),
                        SheetStatusText(SheetStatus::Closed));
        err.flush();
        return 1;
    }
    if (!SalesheetDM || !SalesheetDM->connected()) {
        err << "Nema veze sa bazom.\n";
        err.flush();
        return 1;
    }
    try {
        QString statement;
        db::Params params;
        search.ParseSQL(statement, params, SalesheetDM->connection()->dialect());
        db::Query& sheets = *SalesheetDM->SalesheetZQ;
        TSalesheetSearch::Open(sheets, SalesheetDM->connection(), statement, params);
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
    } catch (const db::Error& e) {
        err << e.message() << '\n';
        err.flush();
        return 1;
    }
}
