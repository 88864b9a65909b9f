#pragma once

#include "console/report/RichTextBlock.h"

#include <QByteArray>
#include <QImage>

namespace console {

// The top of a document's first page: the shop's logo at the top left, kept
// within a box of a letterhead's size whatever the picture's own, and the
// text of the letterhead beside it.
class LetterheadBlock : public ReportBlock {
public:
    // logo: PNG, JPEG or SVG bytes; empty for none (the text then takes the width).
    LetterheadBlock(QByteArray logo, QString html);

    qreal height(const ReportContext& context, qreal width) override;
    void paint(QPainter& painter, const ReportContext& context, const QRectF& rect) const override;

    static constexpr qreal logoWidthMm = 40;
    static constexpr qreal logoHeightMm = 20;

private:
    QByteArray m_logoData;
    QImage m_logo;      // rendered for the device, at the size it is printed
    QSizeF m_logoSize;  // in device units
    RichTextBlock m_text;
    qreal m_textLeft = 0;
};

} // namespace console
