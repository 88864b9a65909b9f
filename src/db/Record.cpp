#include "db/Record.h"

namespace db {

qint64 StringPool::add(const QString& s, bool shared)
{
    const void* key = s.constData();
    if (shared && !s.isEmpty()) {
        auto it = m_byData.find(key);
        if (it != m_byData.end())
            return it->second;
    }
    m_strings.push_back(s);
    const qint64 index = qint64(m_strings.size()) - 1;
    if (shared && !s.isEmpty())
        m_byData.emplace(m_strings.back().constData(), index);
    return index;
}

void StringPool::clear()
{
    m_strings.clear();
    m_strings.shrink_to_fit();
    m_byData.clear();
}

QVariant Record::value(int i) const
{
    if (i < 0 || i >= size())
        return QVariant();
    return value(m_cells[size_t(i)], m_pool);
}

QVariant Record::value(const Cell& c, const StringPool* pool)
{
    switch (c.tag) {
    case Tag::Null:
        return QVariant();
    case Tag::Integer:
        return QVariant(qlonglong(c.i));
    case Tag::Double:
        return QVariant(c.d);
    case Tag::Date:
        return QVariant(QDate::fromJulianDay(c.i));
    case Tag::Boolean:
        return QVariant(c.i != 0);
    case Tag::Text:
        return QVariant(pool->at(c.i));
    }
    return QVariant();
}

void Record::set(int i, const QVariant& v, bool shared)
{
    Cell& c = m_cells[size_t(i)];
    if (v.isNull() || !v.isValid()) {
        c.tag = Tag::Null;
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        c.tag = Tag::Integer;
        c.i = v.toLongLong();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        c.tag = Tag::Double;
        c.d = v.toDouble();
        break;
    case QMetaType::QDate:
        c.tag = Tag::Date;
        c.i = v.toDate().toJulianDay();
        break;
    case QMetaType::Bool:
        c.tag = Tag::Boolean;
        c.i = v.toBool() ? 1 : 0;
        break;
    default:
        c.tag = Tag::Text;
        c.i = m_pool->add(v.toString(), shared);
        break;
    }
}

int Record::compare(const Record& a, const Record& b, int i)
{
    return compare(a.m_cells[size_t(i)], b.m_cells[size_t(i)], *a.m_pool);
}

int Record::compare(const Cell& x, const Cell& y, const StringPool& pool)
{
    if (x.tag == Tag::Null || y.tag == Tag::Null)
        return (x.tag == Tag::Null) == (y.tag == Tag::Null) ? 0 : (x.tag == Tag::Null ? -1 : 1);
    if (x.tag == Tag::Text || y.tag == Tag::Text) {
        if (x.tag == Tag::Text && y.tag == Tag::Text)
            return x.i == y.i ? 0 : QString::compare(pool.at(x.i), pool.at(y.i));
        return QString::compare(value(x, &pool).toString(), value(y, &pool).toString());
    }
    if (x.tag == Tag::Double || y.tag == Tag::Double) {
        const double p = x.tag == Tag::Double ? x.d : double(x.i);
        const double q = y.tag == Tag::Double ? y.d : double(y.i);
        return p < q ? -1 : (p > q ? 1 : 0);
    }
    return x.i < y.i ? -1 : (x.i > y.i ? 1 : 0);
}

QVector<QVariant> Record::toVector() const
{
    QVector<QVariant> out(size());
    for (int i = 0; i < size(); ++i)
        out[i] = value(i);
    return out;
}

void Record::assign(const QVector<QVariant>& values)
{
    resize(int(values.size()));
    for (int i = 0; i < size(); ++i)
        set(i, values[i]);
}

} // namespace db
