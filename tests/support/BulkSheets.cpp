#include "support/BulkSheets.h"

#include "db/Connection.h"

#include <QDate>
#include <QStringList>

void InsertBulkSheets(db::Connection& c, int count)
{
    for (int start = 0; start < count; start += 500) {
        QStringList rows;
        for (int i = start; i < std::min(count, start + 500); ++i) {
            const QDate d = QDate(2020, 1, 1).addDays(i % 1800);
            rows << QStringLiteral("('%1', %2, %3, 'Napomena uz zaključnicu %4', '%4/%5', %6, '%7', %8)")
                        .arg(d.toString(Qt::ISODate)).arg(i % 500 + 1).arg(i % 20 + 1).arg(i).arg(d.year() % 100)
                        .arg(i % 7 * 100.5).arg(i % 3).arg(i % 3 ? QString::number(i % 20 + 1) : QStringLiteral("NULL"));
        }
        c.exec(QStringLiteral("INSERT INTO salesheet (documentdate, partnerid, userid, comment, docname, advpayment, status, closedby) VALUES ")
               + rows.join(QLatin1Char(',')));
    }
}
