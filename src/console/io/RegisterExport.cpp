#include "console/io/RegisterExport.h"

#include "db/Connection.h"
#include "host/CsvText.h"

#include <QHash>
#include <QSqlQuery>

namespace console {

using Kind = RegisterColumn::Kind;

QVector<QStringList> RegisterExport::records(db::Connection& c, const RegisterTable& table, QChar delimiter,
                                             const QVector<qint64>& ids)
{
    const QVector<RegisterColumn> columns = table.presentColumns(c);
    const QChar decimalPoint = delimiter == u',' ? u'.' : u',';
    QStringList header, select{table.idColumn};
    for (const RegisterColumn& col : columns) {
        header << col.caption;
        select << col.column;
    }
    QVector<QStringList> out{header};
    QSqlQuery q = c.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3, %4")
                             .arg(select.join(QStringLiteral(", ")), table.table, table.nameColumn, table.idColumn));
    QHash<qint64, QStringList> chosen;
    while (q.next()) {
        QStringList row;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const QVariant v = q.value(int(i) + 1);
            if (v.isNull()) {
                row << QString();
                continue;
            }
            switch (columns[i].kind) {
            case Kind::Text:
                row << v.toString();
                break;
            case Kind::Number:
                row << cell::formatNumber(v.toDouble(), decimalPoint);
                break;
            case Kind::Flag:
                row << cell::formatFlag(v.toInt() != 0);
                break;
            }
        }
        if (ids.isEmpty())
            out << row;
        else
            chosen.insert(q.value(0).toLongLong(), row);
    }
    for (const qint64 id : ids)
        if (const auto it = chosen.constFind(id); it != chosen.constEnd())
            out << *it;
    return out;
}

QByteArray RegisterExport::file(db::Connection& c, const RegisterTable& table, QChar delimiter, const QVector<qint64>& ids)
{
    return host::csv::encodeFile(records(c, table, delimiter, ids), delimiter);
}

} // namespace console
