#include "db/Dialect.h"

#include "db/Connection.h"
#include "db/Error.h"
#include "db/MariaDbDialect.h"
#include "db/SqliteDialect.h"

namespace db {

bool Dialect::transactionEnded(Connection&) const
{
    return false;
}

bool Dialect::serves(QSqlDatabase&, bool& member, QSqlError&) const
{
    member = false;
    return true;
}

const Dialect& Dialect::of(Backend backend)
{
    static const SqliteDialect sqlite;
    static const MariaDbDialect mariadb;
    if (backend == Backend::MariaDB)
        return mariadb;
    return sqlite;
}

QString Dialect::statementText(const QString& sql, QStringList& names) const
{
    const QString text = translated(sql);
    if (!text.contains(u':'))
        return text;
    QString out;
    out.reserve(text.size());
    for (const SqlToken& t : tokens(text)) {
        if (t.kind == SqlToken::Kind::Parameter) {
            names << text.mid(t.begin + 1, t.length - 1);
            out += u'?';
        } else {
            out += t.text(text);
        }
    }
    return out;
}

QString Dialect::upsert(const QString& table, const QStringList& columns, const QStringList& key) const
{
    QStringList marks, updated;
    for (const QString& c : columns) {
        marks << u':' + c;
        if (!key.contains(c))
            updated << c;
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))
        + onConflict(key, updated);
}

void Dialect::executeMany(Connection& c, const QString& sql, const Params& params) const
{
    c.execute(sql, params);
}

int Dialect::parameterCount(const QString& text) const
{
    if (!text.contains(u'?'))
        return 0;
    int n = 0;
    for (const SqlToken& t : tokens(text))
        n += t.kind == SqlToken::Kind::Marker || t.kind == SqlToken::Kind::Parameter ? 1 : 0;
    return n;
}

void Dialect::checkBound(int bound, int parameters)
{
    // A value bound to no parameter, or a parameter left without one, would be
    // NULL or gone without a word: the statement is not what was meant.
    if (bound != parameters)
        throw Error(QStringLiteral("Naredba baze ima %1 parametara, a vezano je %2 vrednosti.").arg(parameters).arg(bound));
}

QVariant Dialect::catalogDefault(const QVariant& value)
{
    if (value.isNull())
        return value;
    QString d = value.toString();
    if (d.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return QVariant();
    if (d.size() >= 2 && d.startsWith(u'\'') && d.endsWith(u'\''))
        d = d.mid(1, d.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    return d;
}

} // namespace db
