#pragma once

#include "console/report/ReportBlock.h"

#include <QTextDocument>

namespace console {

// A block of formatted text (headings, addresses, totals), laid out by a
// QTextDocument over the report's device.
class RichTextBlock : public ReportBlock {
public:
    // html: Qt's rich-text subset; values in it are escaped by the caller.
    explicit RichTextBlock(QString html);

    qreal height(const ReportContext& context, qreal width) override;
    void paint(QPainter& painter, const ReportContext& context, const QRectF& rect) const override;

private:
    QString m_html;
    QTextDocument m_doc;
};

} // namespace console
