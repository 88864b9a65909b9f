#include "ui/SalesheetErrandListUnit.h"

#include "data/SalesheetDMUnit.h"
#include "db/Error.h"
#include "host/HelpContext.h"
#include "host/HostTexts.h"
#include "host/MessageBox.h"
#include "host/Services.h"
#include "host/TReportEngine.h"
#include "data/GlobalConsole.h"
#include "resources/SalesheetResourceString.h"
#include "ui/CuttingPlanDialog.h"
#include "ui/DialogPlacement.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Case and the marks of č, ć, š, ž, đ do not matter in the filter.
QString folded(const QString& text)
{
    QString s = text.toCaseFolded();
    s.replace(u'č', u'c').replace(u'ć', u'c').replace(u'š', u's').replace(u'ž', u'z').replace(u'đ', u'd');
    return s;
}

class FoldedFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setText(const QString& text)
    {
        m_words = folded(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        QString all;
        for (int c = 0; c < sourceModel()->columnCount(); ++c)
            all += folded(sourceModel()->index(row, c, parent).data().toString()) + QLatin1Char('\n');
        return std::all_of(m_words.begin(), m_words.end(), [&](const QString& w) { return all.contains(w); });
    }

private:
    QStringList m_words;
};

enum Column { NumberColumn, DateColumn, SheetColumn, PartnerColumn, MadeByColumn };

} // namespace

TErrandListFrm::TErrandListFrm(QWidget* owner)
    : QDialog(owner), m_model(new QStandardItemModel(0, 5, this)), m_filter(new FoldedFilter(this))
{
    host::help::setContext(this, host::help::ErrandList);
    setObjectName(QStringLiteral("TErrandListFrm"));
    setWindowTitle(QStringLiteral("Radni nalozi"));
    resize(760, 480);

    m_model->setHorizontalHeaderLabels({QStringLiteral("Broj"), QStringLiteral("Datum"), QStringLiteral("Zaključnica"),
                                        QStringLiteral("Partner"), QStringLiteral("Napravio")});
    m_filter->setSourceModel(m_model);
    m_filter->setSortRole(Qt::UserRole);

    ActionTB = new QToolBar(this);
    ActionTB->setObjectName(QStringLiteral("ActionTB"));
    ActionTB->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FilterEdit = new QLineEdit(this);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    FilterEdit->setPlaceholderText(QStringLiteral("Pretraga po broju, zaključnici, partneru..."));
    FilterEdit->setClearButtonEnabled(true);
    ErrandDBG = new QTableView(this);
    ErrandDBG->setObjectName(QStringLiteral("ErrandDBG"));
    ErrandDBG->setModel(m_filter);
    ErrandDBG->setSelectionBehavior(QAbstractItemView::SelectRows);
    ErrandDBG->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ErrandDBG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ErrandDBG->setSortingEnabled(true);
    ErrandDBG->verticalHeader()->hide();
    ErrandDBG->horizontalHeader()->setStretchLastSection(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Zatvori"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ActionTB);
    layout->addWidget(FilterEdit);
    layout->addWidget(ErrandDBG, 1);
    layout->addWidget(buttons);

    // The actions on the chosen work order, one line each.
    ErrandPrintAction = addErrandAction(QStringLiteral("Štampaj..."),
                                        [this](qint32 id, QWidget* parent) { ErrandPrintExecute(id, parent); });
    ErrandPrintAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    ErrandCuttingAction = new QAction(QStringLiteral("Plan sečenja..."), this);
    ErrandCuttingAction->setObjectName(QStringLiteral("ErrandCuttingAction"));
    connect(ErrandCuttingAction, &QAction::triggered, this, &TErrandListFrm::ErrandCuttingExecute);
    ActionTB->addAction(ErrandCuttingAction);
    addAction(ErrandCuttingAction);

    connect(FilterEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
        static_cast<FoldedFilter*>(m_filter)->setText(t);
        updateActions();
    });
    connect(ErrandDBG->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TErrandListFrm::updateActions);
    connect(ErrandDBG->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TErrandListFrm::updateActions);
    connect(ErrandDBG, &QTableView::doubleClicked, ErrandPrintAction, &QAction::trigger);
    Reload();
    DialogPlacement::CenterOnMainWindow(this);
}

QAction* TErrandListFrm::addErrandAction(const QString& caption, const ErrandAction& run)
{
    auto* action = new QAction(caption, this);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [this, run] {
        const qint32 id = CurrentErrandID();
        if (id == 0)
            return;
        try {
            run(id, this);
        } catch (const db::Error& e) {
            host::ShowError(e.message());
        }
    });
    ActionTB->addAction(action);
    addAction(action);
    m_errandActions << action;
    updateActions();
    return action;
}

qint32 TErrandListFrm::CurrentErrandID() const
{
    const QModelIndex current = ErrandDBG->currentIndex();
    if (!current.isValid())
        return 0;
    return m_filter->index(current.row(), NumberColumn).data(Qt::UserRole + 1).toInt();
}

QStringList TErrandListFrm::SelectedSheets() const
{
    QModelIndexList rows = ErrandDBG->selectionModel()->selectedRows(SheetColumn);
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList sheets;
    for (const QModelIndex& i : std::as_const(rows)) {
        const QString sheet = i.data().toString();
        if (!sheet.isEmpty() && !sheets.contains(sheet))
            sheets << sheet;
    }
    return sheets;
}

void TErrandListFrm::Reload()
{
    m_model->removeRows(0, m_model->rowCount());
    try {
        if (!SalesheetDM || !SalesheetDM->connection())
            throw db::Error(QStringLiteral("Modul nema vezu sa bazom podataka."));
        for (const TErrandListRow& r : ReadErrandList(*SalesheetDM->connection())) {
            auto* number = new QStandardItem(r.Number);
            number->setData(r.Number, Qt::UserRole);
            number->setData(r.ErrandID, Qt::UserRole + 1);
            auto* date = new QStandardItem(r.Date.toString(QStringLiteral("dd.MM.yyyy")));
            date->setData(r.Date, Qt::UserRole);
            QList<QStandardItem*> row{number, date};
            for (const QString& t : {r.Sheet, r.Partner, r.MadeBy}) {
                auto* item = new QStandardItem(t);
                item->setData(folded(t), Qt::UserRole);
                row << item;
            }
            m_model->appendRow(row);
        }
    } catch (const db::Error& e) {
        host::ShowError(e.message());
    }
    ErrandDBG->sortByColumn(DateColumn, Qt::DescendingOrder);
    ErrandDBG->resizeColumnsToContents();
    if (m_filter->rowCount() > 0)
        ErrandDBG->setCurrentIndex(m_filter->index(0, 0));
    updateActions();
}

void TErrandListFrm::updateActions()
{
    const bool chosen = CurrentErrandID() != 0;
    for (QAction* a : std::as_const(m_errandActions))
        a->setEnabled(chosen);
    if (ErrandCuttingAction)
        ErrandCuttingAction->setEnabled(!SelectedSheets().isEmpty());
}

void TErrandListFrm::ErrandCuttingExecute()
{
    const QStringList sheets = SelectedSheets();
    if (sheets.isEmpty() || !SalesheetDM || !SalesheetDM->connection())
        return;
    CuttingPlanDialog dialog(*SalesheetDM->connection(), sheets, this);
    if (dialog.compute())
        dialog.exec();
}

void TErrandListFrm::ErrandPrintExecute(qint32 errandId, QWidget* parent)
{
    host::ComPtr<host::IReportService> reports;
    if (!GlobalConsole || !GlobalConsole->GetService(reports)) {
        host::ShowError(host::_CMN_NO_MODULE.arg(_SALESHEET_REPORTS_NAME));
        return;
    }
    const std::unique_ptr<host::TReportEngine> engine = reports->CreateReportEngine(parent);
    PrintErrandAgain(*SalesheetDM, errandId, *engine);
}
