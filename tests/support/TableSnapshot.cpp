#include "support/TableSnapshot.h"

#include "db/Connection.h"

#include <QSqlQuery>
#include <QSqlRecord>

QStringList moduleTablesSnapshot(db::Connection& c)
{
    QStringList rows;
    for (const char* table : {"salesheet", "salesheetitem", "salesheetsubitem", "errand", "erranditem"}) {
        QSqlQuery q = c.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QString::fromLatin1(table)));
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            rows << QString::fromLatin1(table) + QLatin1Char(':') + values.join(QLatin1Char('|'));
        }
    }
    return rows;
}
