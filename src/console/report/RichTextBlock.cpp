#include "console/report/RichTextBlock.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextCursor>

namespace console {

RichTextBlock::RichTextBlock(QString html) : m_html(std::move(html)) {}

qreal RichTextBlock::height(const ReportContext& context, qreal width)
{
    m_doc.documentLayout()->setPaintDevice(&context.device());
    m_doc.setDocumentMargin(0);
    m_doc.setDefaultFont(context.body);
    m_doc.setHtml(m_html);
    // The letter spacing of the report's fonts, which keeps ligatures out,
    // over every run of the text whatever size or weight it has.
    QTextCursor all(&m_doc);
    all.select(QTextCursor::Document);
    QTextCharFormat spacing;
    spacing.setFontLetterSpacingType(context.body.letterSpacingType());
    spacing.setFontLetterSpacing(context.body.letterSpacing());
    all.mergeCharFormat(spacing);
    m_doc.setTextWidth(width);
    return m_doc.size().height();
}

void RichTextBlock::paint(QPainter& painter, const ReportContext&, const QRectF& rect) const
{
    painter.save();
    painter.translate(rect.topLeft());
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = QRectF(0, 0, rect.width(), rect.height());
    m_doc.documentLayout()->draw(&painter, ctx);
    painter.restore();
}

} // namespace console
