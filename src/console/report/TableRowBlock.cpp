#include "console/report/TableRowBlock.h"

#include <QPainter>
#include <QTextOption>

namespace console {

namespace {

constexpr qreal paddingX = 1.5; // mm
constexpr qreal paddingY = 0.9;
constexpr qreal indent = 4;

const QColor headerShade(226, 228, 232);
const QColor groupShade(243, 244, 246);
const QColor rule(170, 174, 180);
const QColor strongRule(90, 94, 100);

} // namespace

TableRowBlock::TableRowBlock(ReportColumns columns, QStringList cells, Style style)
    : m_columns(std::move(columns)), m_cells(std::move(cells)), m_style(style)
{
}

std::unique_ptr<TableRowBlock> TableRowBlock::header(const ReportColumns& columns)
{
    QStringList titles;
    for (const ReportColumn& c : *columns)
        titles << c.title;
    return std::make_unique<TableRowBlock>(columns, titles, Style::Header);
}

qreal TableRowBlock::height(const ReportContext& context, qreal width)
{
    QFont font = m_style == Style::Header ? context.small : m_style == Style::Group ? context.bodyBold : context.body;
    if (m_style == Style::Header)
        font.setBold(true);
    m_layouts.clear();
    m_layouts.resize(size_t(m_columns->size()));
    qreal tallest = 0;
    for (int i = 0; i < m_columns->size() && i < m_cells.size(); ++i) {
        if (m_cells[i].isEmpty())
            continue;
        const ReportColumn& col = (*m_columns)[i];
        const qreal inner = col.share * width - 2 * context.mm(paddingX) - (i == m_indented ? context.mm(indent) : 0);
        auto layout = std::make_unique<QTextLayout>(m_cells[i], font, &context.device());
        QTextOption option(col.alignment | Qt::AlignTop);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        qreal y = 0;
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(inner);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout->endLayout();
        tallest = std::max(tallest, y);
        m_layouts[size_t(i)] = std::move(layout);
    }
    if (tallest == 0)
        tallest = QFontMetricsF(font, &context.device()).height();
    return tallest + 2 * context.mm(paddingY);
}

void TableRowBlock::paint(QPainter& painter, const ReportContext& context, const QRectF& rect) const
{
    if (m_style != Style::Plain)
        painter.fillRect(rect, m_style == Style::Header ? headerShade : groupShade);
    painter.save();
    painter.setPen(QPen(m_style == Style::Header ? strongRule : rule, context.mm(m_style == Style::Header ? 0.3 : 0.15)));
    if (m_style != Style::Plain)
        painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.restore();

    painter.setPen(Qt::black);
    qreal x = rect.left();
    for (int i = 0; i < m_columns->size(); ++i) {
        const qreal w = (*m_columns)[i].share * rect.width();
        if (size_t(i) < m_layouts.size() && m_layouts[size_t(i)]) {
            const qreal left = x + context.mm(paddingX) + (i == m_indented ? context.mm(indent) : 0);
            m_layouts[size_t(i)]->draw(&painter, QPointF(left, rect.top() + context.mm(paddingY)));
        }
        x += w;
    }
}

} // namespace console
