#include "console/report/SignatureBlock.h"

#include <QPainter>

namespace console {

qreal SignatureBlock::height(const ReportContext& context, qreal)
{
    return context.mm(24);
}

void SignatureBlock::paint(QPainter& painter, const ReportContext& context, const QRectF& rect) const
{
    if (m_lines.isEmpty())
        return;
    const qreal column = rect.width() / m_lines.size();
    const qreal lineY = rect.top() + context.mm(16);
    painter.save();
    for (int i = 0; i < m_lines.size(); ++i) {
        const qreal left = rect.left() + i * column + column * 0.15;
        const qreal width = column * 0.7;
        painter.setPen(QPen(Qt::black, context.mm(0.2)));
        painter.drawLine(QPointF(left, lineY), QPointF(left + width, lineY));
        painter.setFont(context.body);
        const qreal textHeight = context.mm(5);
        painter.drawText(QRectF(left, lineY - textHeight - context.mm(0.8), width, textHeight),
                         Qt::AlignHCenter | Qt::AlignBottom, m_lines[i].name);
        painter.setFont(context.small);
        painter.drawText(QRectF(left, lineY + context.mm(0.8), width, textHeight), Qt::AlignHCenter | Qt::AlignTop,
                         m_lines[i].label);
    }
    painter.restore();
}

} // namespace console
