#include "ui/CuttingPlanDialog.h"

#include "cutting/Optimiser.h"
#include "db/Connection.h"
#include "db/Error.h"
#include "host/HelpContext.h"
#include "host/MessageBox.h"
#include "ui/CuttingLabels.h"
#include "ui/CuttingSheetView.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

const QLocale& serbian()
{
    static const QLocale l(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia);
    return l;
}

// "2 zaključnice" but "5 zaključnica", "12 zaključnica" and "22 zaključnice".
QString sheetsWord(int n)
{
    const bool few = n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14);
    return few ? QStringLiteral("zaključnice") : QStringLiteral("zaključnica");
}

} // namespace

CuttingPlanDialog::CuttingPlanDialog(db::Connection& connection, const QStringList& sheetNumbers, QWidget* parent)
    : QDialog(parent), m_connection(connection), m_sheets(sheetNumbers)
{
    host::help::setContext(this, host::help::CuttingPlan);
    setObjectName(QStringLiteral("CuttingPlanDialog"));
    setWindowTitle(title());
    SheetList = new QListWidget(this);
    SheetList->setObjectName(QStringLiteral("SheetList"));
    SheetView = new CuttingSheetView(this);
    SummaryLabel = new QLabel(this);
    SummaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    SummaryLabel->setWordWrap(true);
    auto* split = new QSplitter(this);
    split->addWidget(SheetList);
    split->addWidget(SheetView);
    split->setStretchFactor(1, 1);
    split->setSizes({260, 900});

    auto* buttons = new QDialogButtonBox(this);
    PrintBtn = buttons->addButton(QStringLiteral("Štampaj plan..."), QDialogButtonBox::ActionRole);
    PrintBtn->setObjectName(QStringLiteral("PrintBtn"));
    LabelsBtn = buttons->addButton(QStringLiteral("Nalepnice..."), QDialogButtonBox::ActionRole);
    LabelsBtn->setObjectName(QStringLiteral("LabelsBtn"));
    AcceptBtn = buttons->addButton(QStringLiteral("Prihvati plan"), QDialogButtonBox::AcceptRole);
    AcceptBtn->setObjectName(QStringLiteral("AcceptBtn"));
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setText(QStringLiteral("Zatvori"));
    connect(PrintBtn, &QPushButton::clicked, this, &CuttingPlanDialog::PrintBtnClick);
    connect(LabelsBtn, &QPushButton::clicked, this, &CuttingPlanDialog::LabelsBtnClick);
    connect(AcceptBtn, &QPushButton::clicked, this, &CuttingPlanDialog::AcceptBtnClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(SheetList, &QListWidget::currentRowChanged, this, &CuttingPlanDialog::showSheet);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addWidget(SummaryLabel);
    layout->addWidget(buttons);
    resize(1200, 760);
}

QString CuttingPlanDialog::title() const
{
    return m_sheets.size() == 1 ? QStringLiteral("Plan sečenja – zaključnica %1").arg(m_sheets[0])
                                : QStringLiteral("Plan sečenja – %1 %2").arg(m_sheets.size()).arg(sheetsWord(int(m_sheets.size())));
}

bool CuttingPlanDialog::compute()
{
    try {
        m_parts = CuttingStore(m_connection).sheetParts(m_sheets);
    } catch (const db::Error& e) {
        host::ShowError(e.message());
        return false;
    }
    if (m_parts.empty()) {
        host::ShowError(QStringLiteral("Na izabranim zaključnicama nema proizvoda koji se seku iz tabli."));
        return false;
    }

    QProgressDialog progress(QStringLiteral("Računa se plan sečenja..."), QStringLiteral("Prekini"), 0, 1000, this);
    progress.setWindowTitle(title());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    m_printed.clear();
    m_cancelled = false;
    try {
        for (size_t i = 0; i < m_parts.size(); ++i) {
            const CuttingOrderPart& part = m_parts[i];
            progress.setLabelText(QStringLiteral("Računa se plan sečenja: %1").arg(part.product));
            // The search runs on this thread and lets the window breathe
            // each time it reports; a press of the button keeps its best plan.
            const cutting::Plan plan = cutting::optimise(part.job, [&](double done) {
                progress.setValue(int(1000 * (double(i) + done) / double(m_parts.size())));
                QApplication::processEvents();
                return !progress.wasCanceled() && !m_cancelled;
            });
            m_cancelled = m_cancelled || plan.cancelled;
            m_printed.push_back({part.product, part.job, plan});
        }
    } catch (const cutting::CuttingError& e) {
        progress.cancel();
        host::ShowError(QString::fromStdString(e.what()));
        return false;
    }
    progress.setValue(1000);

    SheetList->clear();
    m_rows.clear();
    QStringList summary;
    for (size_t p = 0; p < m_printed.size(); ++p) {
        const CuttingPrintPart& part = m_printed[p];
        for (size_t s = 0; s < part.plan.sheets.size(); ++s) {
            const cutting::SheetPlan& sheet = part.plan.sheets[s];
            SheetList->addItem(QStringLiteral("%1 – %2 %3: %4 x %5, komada %6")
                                   .arg(part.product)
                                   .arg(sheet.offcut ? QStringLiteral("ostatak") : QStringLiteral("tabla"))
                                   .arg(s + 1)
                                   .arg(sheet.width)
                                   .arg(sheet.height)
                                   .arg(sheet.placements.size()));
            m_rows.push_back({int(p), int(s)});
        }
        int offcuts = 0;
        for (const cutting::SheetPlan& s : part.plan.sheets)
            offcuts += int(s.offcuts.size());
        summary << QStringLiteral("%1: tabli %2, otpad %3 %, ostataka za čuvanje %4")
                       .arg(part.product)
                       .arg(part.plan.sheets.size())
                       .arg(serbian().toString(part.plan.wastePercent(), 'f', 1))
                       .arg(offcuts);
    }
    if (m_cancelled)
        summary << QStringLiteral("Računanje je prekinuto: prikazan je najbolji plan nađen do tada.");
    SummaryLabel->setText(summary.join(QLatin1Char('\n')));
    if (SheetList->count() > 0)
        SheetList->setCurrentRow(0);
    return true;
}

void CuttingPlanDialog::showSheet(int row)
{
    if (row < 0 || row >= int(m_rows.size())) {
        SheetView->setSheet(nullptr, nullptr);
        return;
    }
    const auto [p, s] = m_rows[size_t(row)];
    SheetView->setSheet(&m_printed[size_t(p)].job, &m_printed[size_t(p)].plan.sheets[size_t(s)]);
}

void CuttingPlanDialog::PrintBtnClick()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(title());
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(title());
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
        [this](QPrinter* p) { PrintCuttingPlan(*p, title(), m_printed); });
    preview.exec();
}

void CuttingPlanDialog::LabelsBtnClick()
{
    std::vector<CuttingLabel> labels;
    for (size_t p = 0; p < m_printed.size(); ++p)
        for (const cutting::SheetPlan& sheet : m_printed[p].plan.sheets)
            for (const cutting::Placement& placed : sheet.placements) {
                const cutting::Piece& piece = m_printed[p].job.pieces[size_t(placed.piece)];
                const CuttingPieceSource& source = m_parts[p].sources[size_t(placed.piece)];
                labels.push_back({source.partner, source.sheet, source.position, placed.copy + 1, piece.quantity,
                    piece.width, piece.height, m_printed[p].product});
            }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Nalepnice – ") + title());
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(QStringLiteral("Nalepnice"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
        [&labels](QPrinter* p) { PrintCuttingLabels(*p, labels); });
    preview.exec();
}

void CuttingPlanDialog::AcceptBtnClick()
{
    if (!host::ShowConfirmation(QStringLiteral("Prihvatanjem plana table se skidaju sa zalihe, a ostaci "
                                               "dodaju. Da li ste sigurni?")))
        return;
    try {
        db::Connection::Transaction t(m_connection);
        CuttingStore store(m_connection);
        for (size_t i = 0; i < m_parts.size(); ++i)
            store.acceptPlan(m_parts[i], m_printed[i].plan);
        t.commit();
    } catch (const db::Error& e) {
        host::ShowError(e.message());
        return;
    }
    accept();
}
