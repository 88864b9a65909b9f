#pragma once

#include "console/report/ReportBlock.h"

#include <QString>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPageLayout;
class QPainter;

namespace console {

// What every page carries besides its part of the flow: from the second page
// on a running header (who issued the document, and which one it is), and on
// every page a footer with "Strana n od m".
struct PageFrame {
    QString headerLeft;
    QString headerRight;
    QString footerLeft;
};

// Our own paginator: places the blocks of a report one under the other on
// the pages of a device, breaking before a block that no longer fits (with
// the block after it when the two keep together), repeats a table's header
// at the top of a page the table goes on to, and draws the page frame.
class ReportPaginator {
public:
    ReportPaginator(std::vector<std::unique_ptr<ReportBlock>> blocks, PageFrame frame);

    // Lays the flow out for the device and paints every page on it; the
    // device's page layout (reportPageLayout, or what the user chose in the
    // preview) gives the page and its margins. Answers the number of pages,
    // or 0 when the device cannot be painted on.
    int print(QPagedPaintDevice& device);

private:
    struct Placement {
        ReportBlock* block;
        qreal y;
        qreal height;
    };
    using Page = std::vector<Placement>;

    std::vector<Page> paginate(const ReportContext& context, qreal width, qreal pageHeight);
    void paintFrame(QPainter& painter, const ReportContext& context, const QRectF& page, int number, int count) const;

    std::vector<std::unique_ptr<ReportBlock>> m_blocks;
    PageFrame m_frame;
};

// The page every report is printed on: A4 upright with its margins.
QPageLayout reportPageLayout();

} // namespace console
