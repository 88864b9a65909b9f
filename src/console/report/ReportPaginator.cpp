#include "console/report/ReportPaginator.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <map>

namespace console {

namespace {

constexpr qreal runningHeaderHeight = 9; // mm, from the second page on
constexpr qreal footerHeight = 9;

} // namespace

QPageLayout reportPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(16, 12, 14, 10), QPageLayout::Millimeter);
}

ReportPaginator::ReportPaginator(std::vector<std::unique_ptr<ReportBlock>> blocks, PageFrame frame)
    : m_blocks(std::move(blocks)), m_frame(std::move(frame))
{
}

std::vector<ReportPaginator::Page> ReportPaginator::paginate(const ReportContext& context, qreal width, qreal pageHeight)
{
    std::vector<qreal> heights;
    heights.reserve(m_blocks.size());
    for (const auto& b : m_blocks)
        heights.push_back(b->height(context, width));
    std::map<ReportBlock*, qreal> headerHeights;
    for (const auto& b : m_blocks)
        if (b->repeatedHeader && !headerHeights.count(b->repeatedHeader))
            headerHeights[b->repeatedHeader] = b->repeatedHeader->height(context, width);

    const qreal bottom = pageHeight - context.mm(footerHeight);
    const auto top = [&](size_t page) { return page == 0 ? 0 : context.mm(runningHeaderHeight); };
    std::vector<Page> pages(1);
    qreal y = top(0);
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        ReportBlock* block = m_blocks[i].get();
        // Blocks that keep together go to a page together: a table's header
        // with its first row, an item with its materials, the totals with the
        // signatures. A run taller than a page starts a page and flows on.
        qreal need = heights[i];
        if (i == 0 || !m_blocks[i - 1]->keepWithNext) {
            for (size_t j = i; j + 1 < m_blocks.size() && m_blocks[j]->keepWithNext; ++j)
                need += heights[j + 1];
            need = std::min(need, bottom - top(pages.size()));
        }
        const bool pageUsed = y > top(pages.size() - 1);
        if (pageUsed && y + need > bottom) {
            pages.emplace_back();
            y = top(pages.size() - 1);
            if (block->repeatedHeader) {
                const qreal h = headerHeights[block->repeatedHeader];
                pages.back().push_back({block->repeatedHeader, y, h});
                y += h;
            }
        }
        pages.back().push_back({block, y, heights[i]});
        y += heights[i];
    }
    return pages;
}

int ReportPaginator::print(QPagedPaintDevice& device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    const ReportContext context(device);
    const QRectF page(QPointF(0, 0), QSizeF(device.width(), device.height()));
    const std::vector<Page> pages = paginate(context, page.width(), page.height());
    const int count = int(pages.size());
    for (int p = 0; p < count; ++p) {
        if (p > 0)
            device.newPage();
        paintFrame(painter, context, page, p + 1, count);
        for (const Placement& placed : pages[size_t(p)])
            placed.block->paint(painter, context, QRectF(0, placed.y, page.width(), placed.height));
    }
    painter.end();
    return count;
}

void ReportPaginator::paintFrame(QPainter& painter, const ReportContext& context, const QRectF& page, int number, int count) const
{
    painter.save();
    const QPen rule(QColor(120, 124, 130), context.mm(0.2));
    painter.setFont(context.small);
    if (number > 1) {
        const QRectF band(page.left(), page.top(), page.width(), context.mm(runningHeaderHeight - 3));
        painter.setPen(Qt::black);
        painter.drawText(band, Qt::AlignLeft | Qt::AlignBottom, m_frame.headerLeft);
        painter.drawText(band, Qt::AlignRight | Qt::AlignBottom, m_frame.headerRight);
        painter.setPen(rule);
        painter.drawLine(QPointF(band.left(), band.bottom() + context.mm(1)), QPointF(band.right(), band.bottom() + context.mm(1)));
    }
    const QRectF foot(page.left(), page.bottom() - context.mm(footerHeight - 3), page.width(), context.mm(footerHeight - 3));
    painter.setPen(rule);
    painter.drawLine(QPointF(foot.left(), foot.top() - context.mm(1)), QPointF(foot.right(), foot.top() - context.mm(1)));
    painter.setPen(Qt::black);
    painter.drawText(foot, Qt::AlignLeft | Qt::AlignTop, m_frame.footerLeft);
    painter.drawText(foot, Qt::AlignRight | Qt::AlignTop, QStringLiteral("Strana %1 od %2").arg(number).arg(count));
    painter.restore();
}

} // namespace console
