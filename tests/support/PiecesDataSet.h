#pragma once

#include "db/DataSet.h"
#include "db/Error.h"

// A source of count records (field "n", 1 to count) that gives the first
// `first` at open and the rest in pieces, and fails with "čitanje prekinuto"
// when asked for a record after failAfter (0: never).
class PiecesDataSet : public db::DataSet {
public:
    PiecesDataSet(int count, int first, int failAfter = 0) : m_count(count), m_first(first), m_failAfter(failAfter)
    {
        addField({.name = QStringLiteral("n"), .type = db::FieldType::Integer});
    }

protected:
    std::vector<Row> fetchRows() override
    {
        m_given = 0;
        return fetchMoreRows(m_first);
    }
    bool hasMoreRows() const override { return m_given < m_count; }
    std::vector<Row> fetchMoreRows(int max) override
    {
        std::vector<Row> rows;
        while (m_given < m_count && int(rows.size()) < max) {
            if (m_failAfter > 0 && m_given >= m_failAfter)
                throw db::Error(QStringLiteral("čitanje prekinuto"));
            Row r = newRow();
            r.values.setInteger(0, ++m_given);
            rows.push_back(std::move(r));
        }
        return rows;
    }
    void dropMoreRows() override { m_count = m_given; }
    void writeInsert(QVector<QVariant>&) override {}
    void writeUpdate(const QVector<QVariant>&, const QVector<QVariant>&, const std::vector<bool>&) override {}
    void writeDelete(const QVector<QVariant>&) override {}

private:
    int m_count, m_first, m_failAfter;
    int m_given = 0;
};
