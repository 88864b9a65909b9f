#include "ui/CuttingLabels.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

#include <qrencode.h>

#include <memory>

QString CuttingLabel::text() const
{
    QStringList lines;
    if (!partner.isEmpty())
        lines << partner;
    lines << QStringLiteral("Zaključnica %1, poz. %2 (%3/%4)").arg(sheet).arg(item).arg(piece).arg(pieces);
    lines << QStringLiteral("%1 x %2 mm").arg(width).arg(height);
    if (!product.isEmpty())
        lines << product;
    return lines.join(QLatin1Char('\n'));
}

bool PaintQrCode(QPainter& painter, const QRectF& square, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const std::unique_ptr<QRcode, void (*)(QRcode*)> code(
        QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M), QRcode_free);
    if (!code || code->width <= 0)
        return false;
    // A quiet zone of two modules on each side.
    const int n = code->width;
    const double module = std::min(square.width(), square.height()) / (n + 4);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (code->data[y * n + x] & 1)
                painter.drawRect(QRectF(square.left() + (x + 2) * module, square.top() + (y + 2) * module, module,
                    module));
    painter.restore();
    return true;
}

void PrintCuttingLabels(QPagedPaintDevice& device, const std::vector<CuttingLabel>& labels)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
        QPageLayout::Millimeter));
    QPainter painter(&device);
    const double dpmm = device.logicalDpiX() / 25.4;
    const QSizeF label(70 * dpmm, 37 * dpmm);
    // The 24 labels fill the page's height; the 8 rows leave 0.5 mm top and bottom.
    const QPointF origin(0, 0.5 * dpmm);
    QFont font = painter.font();
    font.setPointSizeF(7.5);
    painter.setFont(font);
    const int perPage = kLabelColumns * kLabelRows;
    for (size_t i = 0; i < labels.size(); ++i) {
        if (i > 0 && i % size_t(perPage) == 0)
            device.newPage();
        const int slot = int(i % size_t(perPage));
        const QRectF r(origin.x() + (slot % kLabelColumns) * label.width(),
            origin.y() + (slot / kLabelColumns) * label.height(), label.width(), label.height());
        const QRectF inner = r.adjusted(3 * dpmm, 3 * dpmm, -3 * dpmm, -3 * dpmm);
        const QString text = labels[i].text();
        const QRectF qr(inner.right() - inner.height(), inner.top(), inner.height(), inner.height());
        PaintQrCode(painter, qr, text);
        painter.drawText(QRectF(inner.left(), inner.top(), inner.width() - qr.width() - 2 * dpmm, inner.height()),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
    }
}
