#pragma once

#include "console/report/ReportBlock.h"

#include <QStringList>
#include <QTextLayout>
#include <QVector>
#include <memory>
#include <vector>

namespace console {

struct ReportColumn {
    QString title;
    qreal share;             // part of the table's width; the shares add up to 1
    Qt::Alignment alignment; // numbers right, texts left
};
using ReportColumns = std::shared_ptr<const QVector<ReportColumn>>;

// One row of a report table. Every cell wraps within its column, long words
// too, and the row is as high as its highest cell; a row is never split
// across pages.
class TableRowBlock : public ReportBlock {
public:
    enum class Style {
        Header, // the column titles, shaded, repeated on every page
        Group,  // a row that heads the rows under it, bold on a light shade
        Plain,
    };
    TableRowBlock(ReportColumns columns, QStringList cells, Style style);
    // The row of column titles.
    static std::unique_ptr<TableRowBlock> header(const ReportColumns& columns);

    // Moves the text of one column to the right, under a Group row's text.
    void setIndentedColumn(int column) { m_indented = column; }

    qreal height(const ReportContext& context, qreal width) override;
    void paint(QPainter& painter, const ReportContext& context, const QRectF& rect) const override;

private:
    ReportColumns m_columns;
    QStringList m_cells;
    Style m_style;
    int m_indented = -1;
    std::vector<std::unique_ptr<QTextLayout>> m_layouts; // per cell; null for an empty one
};

} // namespace console
