#include "ui/CuttingPlanPrinter.h"

#include "ui/CuttingPlanPainter.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

#include <map>

namespace {

const QLocale& serbian()
{
    static const QLocale l(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia);
    return l;
}

QString squareMetres(cutting::Area mm2)
{
    return serbian().toString(double(mm2) / 1e6, 'f', 2) + QStringLiteral(" m²");
}

// Lays lines of text down the page in columns, starting a new page when the
// page is full; the first line of a page may be a running heading.
class PageWriter {
public:
    PageWriter(QPainter& painter, QPagedPaintDevice& device) : m_painter(painter), m_device(device) {}

    QRectF page() const
    {
        const QRect r = m_device.pageLayout().paintRectPixels(m_device.logicalDpiX());
        return QRectF(0, 0, r.width(), r.height());
    }

    void newPage()
    {
        if (m_started)
            m_device.newPage();
        m_started = true;
    }

    double heading(const QString& text, double y, double point)
    {
        QFont f = m_painter.font();
        f.setPointSizeF(point);
        f.setBold(true);
        m_painter.setFont(f);
        const QFontMetricsF fm(f, &m_device);
        m_painter.drawText(QPointF(0, y + fm.ascent()), text);
        f.setBold(false);
        m_painter.setFont(f);
        return y + fm.height() * 1.3;
    }

    double text(const QString& text, double y, double point, double x = 0)
    {
        QFont f = m_painter.font();
        f.setPointSizeF(point);
        f.setBold(false);
        m_painter.setFont(f);
        const QFontMetricsF fm(f, &m_device);
        m_painter.drawText(QPointF(x, y + fm.ascent()), text);
        return y + fm.height() * 1.15;
    }

    // The lines in columns from y to the page's foot, carried to new pages
    // under the heading as long as they last.
    void columns(const QStringList& lines, double y, int count, double point, const QString& carried)
    {
        QFont f = m_painter.font();
        f.setPointSizeF(point);
        m_painter.setFont(f);
        const QFontMetricsF fm(f, &m_device);
        const double lineHeight = fm.height() * 1.1;
        const double width = page().width() / count;
        qsizetype i = 0;
        while (i < lines.size()) {
            const int rows = std::max(1, int((page().height() - y) / lineHeight));
            for (int c = 0; c < count && i < lines.size(); ++c)
                for (int r = 0; r < rows && i < lines.size(); ++r, ++i)
                    m_painter.drawText(QRectF(c * width, y + r * lineHeight, width - 8, lineHeight),
                        Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(lines[i], Qt::ElideRight, width - 8));
            if (i < lines.size()) {
                newPage();
                y = heading(carried, 0, 11);
                m_painter.setFont(f);
            }
        }
    }

private:
    QPainter& m_painter;
    QPagedPaintDevice& m_device;
    bool m_started = false;
};

} // namespace

QString CuttingCutText(const cutting::Settings& settings, const cutting::Cut& cut, int number)
{
    const QString kind = cut.stage > settings.stages ? QStringLiteral("završni rez")
                                                     : QStringLiteral("faza %1").arg(cut.stage);
    return cut.vertical ? QStringLiteral("%1. %2, uspravno na x = %3 mm (y %4–%5)")
                              .arg(number).arg(kind).arg(cut.position).arg(cut.from).arg(cut.to)
                        : QStringLiteral("%1. %2, vodoravno na y = %3 mm (x %4–%5)")
                              .arg(number).arg(kind).arg(cut.position).arg(cut.from).arg(cut.to);
}

void PrintCuttingPlan(QPagedPaintDevice& device, const QString& title, const std::vector<CuttingPrintPart>& parts)
{
    QPainter painter(&device);
    PageWriter pages(painter, device);
    int sheetsInAll = 0;
    for (const CuttingPrintPart& part : parts)
        sheetsInAll += int(part.plan.sheets.size());

    int sheetNumber = 0;
    for (const CuttingPrintPart& part : parts) {
        for (const cutting::SheetPlan& sheet : part.plan.sheets) {
            ++sheetNumber;
            pages.newPage();
            const QRectF page = pages.page();
            const cutting::Stock& stock = part.job.stock[size_t(sheet.stock)];
            const QString head = QStringLiteral("%1 – %2 – tabla %3 od %4").arg(title, part.product).arg(sheetNumber)
                                     .arg(sheetsInAll);
            double y = pages.heading(head, 0, 13);
            y = pages.text(QStringLiteral("%1%2 x %3 mm%4, komada: %5, otpad %6, ostaci %7")
                               .arg(sheet.offcut ? QStringLiteral("Ostatak ") : QStringLiteral("Tabla "))
                               .arg(sheet.width).arg(sheet.height)
                               .arg(stock.label.empty() ? QString() : QStringLiteral(" (%1)").arg(QString::fromStdString(stock.label)))
                               .arg(sheet.placements.size())
                               .arg(squareMetres(sheet.wasteArea), squareMetres(sheet.offcutArea)),
                y, 9);
            const QRectF drawing(0, y + 10, page.width(), page.height() * 0.62);
            PaintCuttingSheet(painter, drawing, part.job, sheet, true);
            const double scale = std::min(drawing.width() / sheet.width, drawing.height() / sheet.height);
            y = drawing.top() + sheet.height * scale + 20;

            QStringList lines;
            int n = 0;
            for (const cutting::Cut& c : sheet.cuts)
                lines << CuttingCutText(part.job.settings, c, ++n);
            y = pages.heading(QStringLiteral("Redosled rezova"), y, 10);
            pages.columns(lines, y, 3, 7, head + QStringLiteral(" – redosled rezova (nastavak)"));
        }
    }

    pages.newPage();
    double y = pages.heading(QStringLiteral("%1 – sažetak").arg(title), 0, 14);
    for (const CuttingPrintPart& part : parts) {
        y = pages.heading(part.product, y + 10, 11);
        std::map<std::pair<int, int>, std::pair<int, bool>> bySize;
        int pieces = 0;
        for (const cutting::SheetPlan& s : part.plan.sheets) {
            auto& entry = bySize[{s.width, s.height}];
            ++entry.first;
            entry.second = s.offcut;
            pieces += int(s.placements.size());
        }
        for (const auto& [size, entry] : bySize)
            y = pages.text(QStringLiteral("%1 %2 x %3 mm: %4")
                               .arg(entry.second ? QStringLiteral("Ostaci") : QStringLiteral("Table"))
                               .arg(size.first).arg(size.second).arg(entry.first),
                y, 10, 20);
        const cutting::Plan& plan = part.plan;
        y = pages.text(QStringLiteral("Komada: %1, površina komada %2 od %3 tabli")
                           .arg(pieces).arg(squareMetres(plan.pieceArea), squareMetres(plan.sheetArea)),
            y, 10, 20);
        y = pages.text(QStringLiteral("Otpad: %1 (%2 %), bez ostataka koji se čuvaju")
                           .arg(squareMetres(plan.wasteArea), serbian().toString(plan.wastePercent(), 'f', 1)),
            y, 10, 20);
        QStringList kept;
        for (const cutting::SheetPlan& s : plan.sheets)
            for (const cutting::Rect& r : s.offcuts)
                kept << QStringLiteral("%1 x %2").arg(r.width).arg(r.height);
        y = pages.text(kept.isEmpty() ? QStringLiteral("Ostaci za čuvanje: nema")
                                      : QStringLiteral("Ostaci za čuvanje (%1): %2").arg(kept.size()).arg(kept.join(QStringLiteral(", "))),
            y, 10, 20);
    }
}
