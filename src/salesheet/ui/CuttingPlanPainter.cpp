#include "ui/CuttingPlanPainter.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

QString CuttingPieceText(const cutting::Job& job, const cutting::Placement& p)
{
    const cutting::Piece& piece = job.pieces[size_t(p.piece)];
    QString text = QString::fromStdString(piece.label);
    if (piece.quantity > 1)
        text += QStringLiteral(" (%1/%2)").arg(p.copy + 1).arg(piece.quantity);
    return text.trimmed();
}

namespace {

// Writes the lines into r at the largest font size up to max that fits, or
// not at all where even the smallest is unreadable.
void fitText(QPainter& painter, const QRectF& r, const QString& text, double maxPoint)
{
    QFont font = painter.font();
    for (double size = maxPoint; size >= 4; size -= 1) {
        font.setPointSizeF(size);
        const QFontMetricsF fm(font, painter.device());
        const QRectF need = fm.boundingRect(r, Qt::AlignCenter, text);
        if (need.width() <= r.width() - 2 && need.height() <= r.height() - 2) {
            painter.save();
            painter.setFont(font);
            painter.drawText(r, Qt::AlignCenter, text);
            painter.restore();
            return;
        }
    }
}

} // namespace

void PaintCuttingSheet(QPainter& painter, const QRectF& area, const cutting::Job& job,
    const cutting::SheetPlan& sheet, bool numberCuts)
{
    if (sheet.width <= 0 || sheet.height <= 0)
        return;
    const double scale = std::min(area.width() / sheet.width, area.height() / sheet.height);
    const QPointF origin = area.topLeft();
    const auto map = [&](const cutting::Rect& r) {
        return QRectF(origin.x() + r.x * scale, origin.y() + r.y * scale, r.width * scale, r.height * scale);
    };
    const double line = std::max(1.0, scale * 3);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The trim and the waste: what is left when pieces and offcuts are laid.
    painter.setPen(QPen(Qt::black, line));
    painter.setBrush(QColor(200, 200, 200));
    painter.drawRect(map({0, 0, sheet.width, sheet.height}));
    painter.setBrush(QColor(225, 228, 230));
    painter.setPen(QPen(Qt::darkGray, line * 0.5, Qt::DashLine));
    painter.drawRect(map(sheet.usable));

    for (const cutting::Rect& r : sheet.offcuts) {
        const QRectF rr = map(r);
        painter.setPen(QPen(QColor(30, 110, 40), line));
        painter.setBrush(QColor(210, 235, 210));
        painter.drawRect(rr);
        painter.setBrush(QBrush(QColor(30, 110, 40), Qt::BDiagPattern));
        painter.drawRect(rr);
        painter.setPen(QColor(20, 80, 30));
        fitText(painter, rr, QStringLiteral("ostatak\n%1 x %2").arg(r.width).arg(r.height), 12);
    }

    for (const cutting::Placement& p : sheet.placements) {
        const QRectF rr = map(p.rect);
        painter.setPen(QPen(Qt::black, line));
        painter.setBrush(QColor(190, 220, 245));
        painter.drawRect(rr);
        painter.setPen(Qt::black);
        QString text = CuttingPieceText(job, p);
        text += QStringLiteral("\n%1 x %2").arg(p.rect.width).arg(p.rect.height);
        if (p.rotated)
            text += QStringLiteral(" (okrenut)");
        fitText(painter, rr.adjusted(2, 2, -2, -2), text, 12);
    }

    if (numberCuts) {
        QFont font = painter.font();
        font.setPointSizeF(6);
        painter.setFont(font);
        const QFontMetricsF fm(font, painter.device());
        int n = 0;
        for (const cutting::Cut& c : sheet.cuts) {
            ++n;
            const QPointF a = c.vertical ? QPointF(origin.x() + c.position * scale, origin.y() + c.from * scale)
                                         : QPointF(origin.x() + c.from * scale, origin.y() + c.position * scale);
            const QPointF b = c.vertical ? QPointF(origin.x() + c.position * scale, origin.y() + c.to * scale)
                                         : QPointF(origin.x() + c.to * scale, origin.y() + c.position * scale);
            painter.setPen(QPen(QColor(200, 30, 30), line * (c.stage == 1 ? 1.5 : 0.8)));
            painter.drawLine(a, b);
            const QString label = QString::number(n);
            const double d = std::max(fm.horizontalAdvance(label), fm.height()) + 2;
            const QPointF mid = (a + b) / 2;
            const QRectF badge(mid.x() - d / 2, mid.y() - d / 2, d, d);
            painter.setPen(QPen(QColor(200, 30, 30), line * 0.5));
            painter.setBrush(Qt::white);
            painter.drawEllipse(badge);
            painter.setPen(QColor(150, 0, 0));
            painter.drawText(badge, Qt::AlignCenter, label);
        }
    }
    painter.restore();
}
