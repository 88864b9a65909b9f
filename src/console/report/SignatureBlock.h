#pragma once

#include "console/report/ReportBlock.h"

#include <QString>
#include <QVector>

namespace console {

// Lines to sign on, side by side, each with its label under it and, where
// known, the printed name of the person above it.
class SignatureBlock : public ReportBlock {
public:
    struct Line {
        QString label;
        QString name;
    };
    explicit SignatureBlock(QVector<Line> lines) : m_lines(std::move(lines)) {}

    qreal height(const ReportContext& context, qreal width) override;
    void paint(QPainter& painter, const ReportContext& context, const QRectF& rect) const override;

private:
    QVector<Line> m_lines;
};

} // namespace console
