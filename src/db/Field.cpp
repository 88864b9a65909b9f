#include "db/Field.h"

#include "db/Connection.h"
#include "db/DataSet.h"

#include <QLocale>
#include <cmath>

namespace db {

QString formatNumber(double v, const QString& picture)
{
    const qsizetype dot = picture.indexOf(QLatin1Char('.'));
    int mandatory = 0, optional = 0;
    if (dot >= 0)
        for (qsizetype i = dot + 1; i < picture.size(); ++i) {
            if (picture[i] == QLatin1Char('0'))
                ++mandatory;
            else if (picture[i] == QLatin1Char('#'))
                ++optional;
        }
    QString s = QString::number(v, 'f', mandatory + optional);
    if (optional > 0) {
        qsizetype end = s.size();
        int dropped = 0;
        while (dropped < optional && s[end - 1] == QLatin1Char('0')) {
            --end;
            ++dropped;
        }
        s.truncate(end);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // A value that rounds to zero shows without a sign.
    if (s.startsWith(QLatin1Char('-')) && s.mid(1).remove(QLatin1Char('0')).remove(QLatin1Char('.')).isEmpty())
        s.remove(0, 1);
    return s.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

namespace {

QVariant convert(const QVariant& v, FieldType t)
{
    if (v.isNull() || !v.isValid())
        return QVariant();
    switch (t) {
    case FieldType::Integer:
    case FieldType::Id:
        return QVariant(v.toLongLong());
    case FieldType::Double:
        return QVariant(v.toDouble());
    case FieldType::Date: {
        if (v.typeId() == QMetaType::QDate)
            return v;
        if (v.typeId() == QMetaType::QDateTime)
            return QVariant(v.toDateTime().date());
        const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::Boolean:
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString();
            return QVariant(s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1"));
        }
        return QVariant(v.toBool());
    case FieldType::String:
    case FieldType::Memo:
        return QVariant(v.toString());
    }
    return v;
}

} // namespace

QVariant toFieldValue(const QVariant& v, FieldType t)
{
    return convert(v, t);
}

QVariant Field::value() const
{
    return m_ds.currentValue(m_index);
}

void Field::setValue(const QVariant& v)
{
    m_ds.setCurrentValue(m_index, convert(v, m_def.type));
}

bool Field::isNull() const
{
    return value().isNull();
}

QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return QString();
    if (m_def.type == FieldType::Date)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (m_def.type == FieldType::Boolean)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (m_def.type == FieldType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

double Field::asDouble() const
{
    return value().toDouble();
}

qint32 Field::asInteger() const
{
    return toInt32(value(), label());
}

qint64 Field::asLargeInt() const
{
    return value().toLongLong();
}

QDate Field::asDate() const
{
    return value().toDate();
}

bool Field::asBoolean() const
{
    return value().toBool();
}

QString Field::displayText() const
{
    if (onGetText) {
        QString text;
        onGetText(*this, text, true);
        return text;
    }
    const QVariant v = value();
    if (v.isNull())
        return QString();
    switch (m_def.type) {
    case FieldType::Double:
        return m_def.displayFormat.isEmpty() ? QLocale().toString(v.toDouble(), 'g', 15)
                                             : formatNumber(v.toDouble(), m_def.displayFormat);
    case FieldType::Date:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

QString Field::editText() const
{
    if (onGetText) {
        QString text;
        onGetText(*this, text, false);
        return text;
    }
    const QVariant v = value();
    if (v.isNull())
        return QString();
    if (m_def.type == FieldType::Double)
        return QLocale().toString(v.toDouble(), 'g', 15).remove(QLocale().groupSeparator());
    return displayText();
}

void Field::setText(const QString& raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty() && m_def.type != FieldType::String && m_def.type != FieldType::Memo) {
        clear();
        return;
    }
    bool ok = true;
    QVariant v;
    switch (m_def.type) {
    case FieldType::Integer:
    case FieldType::Id:
        v = text.toLongLong(&ok);
        break;
    case FieldType::Double: {
        QString t = text;
        // Either decimal mark is taken; grouping is not, so "1.5" never becomes 15.
        t.replace(QLocale().decimalPoint(), QLatin1String("."));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        const double d = t.toDouble(&ok);
        ok = ok && std::isfinite(d);
        v = d;
        break;
    }
    case FieldType::Date: {
        QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid())
            d = QDate::fromString(text, QStringLiteral("d.M.yyyy"));
        if (!d.isValid() && text.endsWith(QLatin1Char('.')))
            d = QDate::fromString(text.chopped(1), QStringLiteral("d.M.yyyy"));
        ok = d.isValid();
        v = d;
        break;
    }
    case FieldType::Boolean:
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1") || text.compare(QLatin1String("Da"), Qt::CaseInsensitive) == 0)
            v = true;
        else if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0") || text.compare(QLatin1String("Ne"), Qt::CaseInsensitive) == 0)
            v = false;
        else
            ok = false;
        break;
    case FieldType::String:
    case FieldType::Memo:
        v = raw.isEmpty() ? QVariant() : QVariant(raw);
        break;
    }
    if (!ok)
        throw Error(QStringLiteral("„%1“ nije ispravna vrednost polja „%2“.").arg(raw, label()));
    setValue(v);
}

} // namespace db
