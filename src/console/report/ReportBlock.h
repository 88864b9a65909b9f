#pragma once

#include <QFont>
#include <QRectF>

class QPainter;
class QPaintDevice;

namespace console {

// The device a report is laid out for, and the fonts of its texts. Lengths
// are in the device's units; mm() converts.
class ReportContext {
public:
    explicit ReportContext(QPaintDevice& device);

    QPaintDevice& device() const { return m_device; }
    qreal mm(qreal millimetres) const { return millimetres * m_dotsPerMm; }
    // A font of the report's family at that size.
    static QFont font(qreal pointSize, bool bold = false);

    QFont body;
    QFont bodyBold;
    QFont small;

private:
    QPaintDevice& m_device;
    qreal m_dotsPerMm;
};

// One piece of a report's flow: a heading, a table row, the totals. The
// paginator places blocks one under the other and starts a new page where a
// block no longer fits.
class ReportBlock {
public:
    virtual ~ReportBlock() = default;
    // The height at that width; called before paint, with the same width.
    virtual qreal height(const ReportContext& context, qreal width) = 0;
    virtual void paint(QPainter& painter, const ReportContext& context, const QRectF& rect) const = 0;

    // Drawn again above this block when it opens a page (a table's header).
    ReportBlock* repeatedHeader = nullptr;
    // Goes to the next page together with the block after it.
    bool keepWithNext = false;
};

// Empty space of a fixed height between two blocks.
class SpacerBlock : public ReportBlock {
public:
    explicit SpacerBlock(qreal millimetres) : m_mm(millimetres) {}
    qreal height(const ReportContext& context, qreal) override { return context.mm(m_mm); }
    void paint(QPainter&, const ReportContext&, const QRectF&) const override {}

private:
    qreal m_mm;
};

} // namespace console
