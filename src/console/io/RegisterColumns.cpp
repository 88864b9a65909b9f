#include "console/io/RegisterColumns.h"

#include "console/registers/RegisterSpec.h"
#include "db/Connection.h"

#include <QLocale>
#include <cmath>

namespace console {

using Kind = RegisterColumn::Kind;

const RegisterTable& RegisterTable::partners()
{
    static const RegisterTable t{
        QStringLiteral("partners"),
        QStringLiteral("partner"),
        QStringLiteral("partnerid"),
        QStringLiteral("code"),
        QStringLiteral("name"),
        {
            {QStringLiteral("name"), QStringLiteral("Naziv"), Kind::Text, true},
            {QStringLiteral("address"), QStringLiteral("Adresa")},
            {QStringLiteral("zip"), QStringLiteral("Poštanski broj")},
            {QStringLiteral("city"), QStringLiteral("Mesto")},
            {QStringLiteral("code"), QStringLiteral("PIB"), Kind::Text, false, 0, 0, registers::checkPib},
            {QStringLiteral("number"), QStringLiteral("MB"), Kind::Text, false, 0, 0, registers::checkMb},
            {QStringLiteral("email"), QStringLiteral("E-pošta"), Kind::Text, false, 0, 0, registers::checkEmail},
            {QStringLiteral("phone"), QStringLiteral("Telefon")},
            {QStringLiteral("contact"), QStringLiteral("Kontakt osoba")},
            {QStringLiteral("note"), QStringLiteral("Napomena")},
            {QStringLiteral("active"), QStringLiteral("Aktivan"), Kind::Flag},
        },
    };
    return t;
}

const RegisterTable& RegisterTable::products()
{
    static const RegisterTable t{
        QStringLiteral("products"),
        QStringLiteral("product"),
        QStringLiteral("productid"),
        QStringLiteral("name"),
        QStringLiteral("name"),
        {
            {QStringLiteral("name"), QStringLiteral("Naziv"), Kind::Text, true},
            {QStringLiteral("unit"), QStringLiteral("Jedinica mere")},
            {QStringLiteral("price"), QStringLiteral("Cena po m²"), Kind::Number, false, 0, 1e12},
            {QStringLiteral("tax"), QStringLiteral("PDV %"), Kind::Number, false, 0, 100},
            {QStringLiteral("active"), QStringLiteral("Aktivan"), Kind::Flag},
        },
    };
    return t;
}

const RegisterTable* RegisterTable::find(const QString& name)
{
    if (name == partners().name)
        return &partners();
    if (name == products().name)
        return &products();
    return nullptr;
}

QVector<RegisterColumn> RegisterTable::presentColumns(db::Connection& c) const
{
    const db::TableInfo& info = c.tableInfo(table);
    QVector<RegisterColumn> out;
    for (const RegisterColumn& col : columns)
        if (info.column(col.column))
            out << col;
    return out;
}

const RegisterColumn* RegisterTable::column(const QString& name) const
{
    for (const RegisterColumn& c : columns)
        if (c.column == name)
            return &c;
    return nullptr;
}

namespace cell {

bool parseNumber(const QString& text, double& value)
{
    QString s;
    for (const QChar c : text)
        if (!c.isSpace() && c != QChar(0x00A0) && c != QChar(0x202F) && c != u'\'')
            s += c;
    if (s.isEmpty())
        return false;
    // The last of "," and "." is the decimal separator; the other, before it,
    // only groups digits.
    const qsizetype comma = s.lastIndexOf(u','), point = s.lastIndexOf(u'.');
    const qsizetype decimal = std::max(comma, point);
    if (decimal >= 0) {
        const QChar group = s[decimal] == u',' ? u'.' : u',';
        QString whole = s.left(decimal);
        QString fraction = s.mid(decimal + 1);
        if (fraction.contains(u',') || fraction.contains(u'.'))
            return false;
        whole.remove(group);
        if (whole.contains(s[decimal]))
            return false;
        s = whole + u'.' + fraction;
    }
    bool ok = false;
    const double v = QLocale::c().toDouble(s, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool parseFlag(const QString& text, bool& value)
{
    const QString t = headerKey(text);
    static const QStringList yes{QStringLiteral("da"), QStringLiteral("1"), QStringLiteral("true"), QStringLiteral("x")};
    static const QStringList no{QStringLiteral("ne"), QStringLiteral("0"), QStringLiteral("false")};
    if (yes.contains(t)) {
        value = true;
        return true;
    }
    if (no.contains(t)) {
        value = false;
        return true;
    }
    return false;
}

QString formatNumber(double value, QChar decimalPoint)
{
    QString s = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    if (decimalPoint != u'.')
        s.replace(u'.', decimalPoint);
    return s;
}

QString formatFlag(bool value)
{
    return value ? QStringLiteral("da") : QStringLiteral("ne");
}

QString headerKey(const QString& text)
{
    QString s = text.simplified().toCaseFolded();
    s.replace(u'č', u'c').replace(u'ć', u'c').replace(u'š', u's').replace(u'ž', u'z');
    s.replace(QStringLiteral("đ"), QStringLiteral("dj"));
    // Windows-1250 has no "²": a spreadsheet saving in it writes "2".
    s.replace(u'²', u'2');
    return s;
}

} // namespace cell

} // namespace console
