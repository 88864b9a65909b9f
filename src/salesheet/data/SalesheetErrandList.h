#pragma once

#include <QDate>
#include <QString>
#include <QVector>

class TSalesheetDM;

namespace db {
class Connection;
class DataSet;
}

namespace host {
class TReportEngine;
}

// One work order made from a sales sheet, as the list of work orders shows it.
struct TErrandListRow {
    qint32 ErrandID = 0;
    QString Number;
    QDate Date;
    QString Sheet;    // the sheet's number
    QString Partner;  // empty when the sheet is gone
    QString MadeBy;
};

// The work orders made from sales sheets, newest first.
QVector<TErrandListRow> ReadErrandList(db::Connection& c);


// Fills the print datasets from the stored errand (its lines, not the sheet
// as it is now) and prints the work order again. The preparation answers the
// sheet's comment.
QString PrepareErrandReprint(TSalesheetDM& dm, qint32 errandId);
void PrintErrandAgain(TSalesheetDM& dm, qint32 errandId, host::TReportEngine& engine);
