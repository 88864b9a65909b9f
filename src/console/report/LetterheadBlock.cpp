#include "console/report/LetterheadBlock.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

namespace console {

LetterheadBlock::LetterheadBlock(QByteArray logo, QString html) : m_logoData(std::move(logo)), m_text(std::move(html)) {}

qreal LetterheadBlock::height(const ReportContext& context, qreal width)
{
    m_logo = QImage();
    m_logoSize = QSizeF();
    if (!m_logoData.isEmpty()) {
        QBuffer buffer;
        buffer.setData(m_logoData);
        QImageReader reader(&buffer);
        const QSize natural = reader.size();
        if (natural.isValid() && !natural.isEmpty()) {
            // A vector logo is drawn at the printer's resolution, a raster one
            // scaled smoothly: either way it fills the box without distortion.
            const QSizeF box(context.mm(logoWidthMm), context.mm(logoHeightMm));
            m_logoSize = QSizeF(natural).scaled(box, Qt::KeepAspectRatio);
            reader.setScaledSize(m_logoSize.toSize());
            m_logo = reader.read();
            if (m_logo.isNull())
                m_logoSize = QSizeF();
        }
    }
    m_textLeft = m_logo.isNull() ? 0 : m_logoSize.width() + context.mm(6);
    return qMax(m_logoSize.height(), m_text.height(context, width - m_textLeft));
}

void LetterheadBlock::paint(QPainter& painter, const ReportContext& context, const QRectF& rect) const
{
    if (!m_logo.isNull())
        painter.drawImage(QRectF(rect.topLeft(), m_logoSize), m_logo);
    m_text.paint(painter, context, QRectF(rect.left() + m_textLeft, rect.top(), rect.width() - m_textLeft, rect.height()));
}

} // namespace console
