#include "console/report/ReportBlock.h"

#include <QPaintDevice>

namespace console {

ReportContext::ReportContext(QPaintDevice& device)
    : body(font(8.5)), bodyBold(font(8.5, true)), small(font(7)), m_device(device),
      m_dotsPerMm(device.logicalDpiY() / 25.4)
{
}

QFont ReportContext::font(qreal pointSize, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    // A spacing other than none keeps the shaper from joining "fl" and "fi"
    // into one glyph, so that the PDF's text reads and searches as typed.
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.1);
    return f;
}

} // namespace console
