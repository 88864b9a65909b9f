#pragma once

#include "db/DbExport.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>
#include <unordered_map>
#include <vector>

namespace db {

// The texts of one dataset's records, each stored once: a list of 100,000
// sheets repeats the same partner and user names on every row.
class VINDRA_DB_EXPORT StringPool {
public:
    // shared: the text is likely to repeat (a joined name), so look for it first.
    qint64 add(const QString& s, bool shared);
    const QString& at(qint64 i) const { return m_strings[size_t(i)]; }
    void clear();

private:
    std::vector<QString> m_strings;
    // Texts that share their characters (the reader hands out one copy of each
    // distinct text) are found by the address of those characters.
    std::unordered_map<const void*, qint64> m_byData;
};

// One record's values in 16 bytes each, where a QVariant takes 32: numbers,
// dates and booleans in place, texts as an index into the dataset's pool.
class VINDRA_DB_EXPORT Record {
public:
    explicit Record(StringPool* pool = nullptr, int size = 0) : m_pool(pool), m_cells(size_t(size)) {}

    int size() const { return int(m_cells.size()); }
    void resize(int n) { m_cells.resize(size_t(n)); }
    QVariant value(int i) const;
    // shared: see StringPool::add.
    void set(int i, const QVariant& v, bool shared = false);
    // Typed stores for a reader that has the value at hand; no QVariant between.
    void setNull(int i) { m_cells[size_t(i)].tag = Tag::Null; }
    void setInteger(int i, qint64 v) { store(i, Tag::Integer, v); }
    void setDouble(int i, double v)
    {
        Cell& c = m_cells[size_t(i)];
        c.tag = Tag::Double;
        c.d = v;
    }
    void setDate(int i, QDate d) { d.isValid() ? store(i, Tag::Date, d.toJulianDay()) : setNull(i); }
    void setBoolean(int i, bool v) { store(i, Tag::Boolean, v ? 1 : 0); }
    // A text already in this record's pool, by its index there.
    void setPooledText(int i, qint64 index) { store(i, Tag::Text, index); }
    StringPool* pool() const { return m_pool; }
    bool isNull(int i) const { return i < 0 || i >= size() || m_cells[size_t(i)].tag == Tag::Null; }
    // Orders two values of one column: nulls first, numbers and dates by value,
    // texts by their characters.
    static int compare(const Record& a, const Record& b, int i);

    enum class Tag : quint8 { Null, Integer, Double, Date, Boolean, Text };
    struct Cell {
        union {
            qint64 i;
            double d;
        };
        Tag tag = Tag::Null;
        Cell() : i(0) {}
    };
    const Cell& cell(int i) const { return m_cells[size_t(i)]; }
    // compare for two cells whose texts are in pool.
    static int compare(const Cell& x, const Cell& y, const StringPool& pool);

    QVector<QVariant> toVector() const;
    void assign(const QVector<QVariant>& values);

private:
    static QVariant value(const Cell& c, const StringPool* pool);
    void store(int i, Tag t, qint64 v)
    {
        Cell& c = m_cells[size_t(i)];
        c.tag = t;
        c.i = v;
    }

    StringPool* m_pool;
    std::vector<Cell> m_cells;
};

} // namespace db
