#include "ui/SalesheetDetailUnit.h"

#include "data/ReportArguments.h"
#include "data/SalesheetDMUnit.h"
#include "db/Error.h"
#include "host/HelpContext.h"
#include "host/HostTexts.h"
#include "host/GetDate.h"
#include "host/MessageBox.h"
#include "host/Services.h"
#include "data/GlobalConsole.h"
#include "resources/SalesheetResourceString.h"
#include "ui/CuttingPlanAction.h"
#include "ui_SalesheetDetailButtons.h"
#include "ui_SalesheetDetailUnit.h"
#include "widgets/DbEdit.h"
#include "widgets/DbGrid.h"
#include "widgets/DbNavigator.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <cmath>
#include <functional>

namespace {

// The form is where the data module's refusals reach the user: an action that
// fails shows why and leaves the rows as they are, in editing where they were.
bool atEdge(const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const db::Error& e) {
        host::ShowError(e.message());
        return false;
    }
}

TSalesheetDM& dm()
{
    return *SalesheetDM;
}

template <class Service>
bool findService(host::ComPtr<Service>& service)
{
    return GlobalConsole && GlobalConsole->GetService(service);
}

QString moneyText(const QString& prefix, double value)
{
    return std::isnan(value) ? QString() : prefix + db::formatNumber(value, QStringLiteral("0.00"));
}

// The small arrow of a button that opens a menu.
QIcon downArrowIcon(const QColor& color)
{
    QPixmap pixmap(9, 5);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(9, 0), QPointF(4.5, 5)}));
    return QIcon(pixmap);
}

// A read-only edit looks like one: the button face instead of the edit colour.
void showReadOnly(widgets::DbEdit* edit)
{
    edit->setReadOnly(true);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    edit->setPalette(palette);
}

} // namespace

TSalesheetDetailForm::TSalesheetDetailForm(QWidget* owner) : host::TCustomDetailForm(owner)
{
    host::help::setContext(this, host::help::SalesheetDetail);
    setObjectName(QStringLiteral("SalesheetDetailForm"));
    setWindowTitle(_SALESHEET_DETAIL_CAP);
    setSizeGripEnabled(true);
    // The form frees itself when it closes, however it is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    CreateActions();
    CreateControls();
    resize(852, 522);
    FormCreate();
}

TSalesheetDetailForm::~TSalesheetDetailForm() = default;

void TSalesheetDetailForm::CreateActions()
{
    const auto action = [this](const char* name, const QString& text, void (TSalesheetDetailForm::*execute)(),
                               void (TSalesheetDetailForm::*update)(QAction*)) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        host::TActionList::UpdateHandler onUpdate;
        if (update)
            onUpdate = [this, update](QAction* sender) { (this->*update)(sender); };
        ActionList->addAction(a, onUpdate);
        connect(a, &QAction::triggered, this, [this, execute] { (this->*execute)(); });
        return a;
    };
    DocName = action("DocName", QStringLiteral("Ime..."), &TSalesheetDetailForm::DocNameExecute,
                     &TSalesheetDetailForm::HeaderActionUpdate);
    DocDate = action("DocDate", QStringLiteral("Datum..."), &TSalesheetDetailForm::DocDateExecute,
                     &TSalesheetDetailForm::HeaderActionUpdate);
    DocPartner = action("DocPartner", QStringLiteral("Partner..."), &TSalesheetDetailForm::DocPartnerExecute,
                        &TSalesheetDetailForm::HeaderActionUpdate);
    DocAddItem = action("DocAddItem", QStringLiteral("Dodaj stavku..."), &TSalesheetDetailForm::DocAddItemExecute,
                        &TSalesheetDetailForm::HeaderActionUpdate);
    // Their captions come from the module's texts at start-up.
    StatusTakeAction = action("StatusTakeAction", {}, &TSalesheetDetailForm::StatusTakeActionExecute,
                              &TSalesheetDetailForm::StatusTakeActionUpdate);
    StatusReturnAction = action("StatusReturnAction", {}, &TSalesheetDetailForm::StatusReturnActionExecute,
                                &TSalesheetDetailForm::StatusReturnActionUpdate);
    StatusToErrandAction = action("StatusToErrandAction", {}, &TSalesheetDetailForm::StatusToErrandActionExecute,
                                  &TSalesheetDetailForm::StatusToErrandActionUpdate);
    SalesheetPrint = action("SalesheetPrint", QStringLiteral("Štampaj"), &TSalesheetDetailForm::SalesheetPrintExecute,
                            &TSalesheetDetailForm::PrintWorkErrandUpdate);
    PrintWorkErrand
        = action("PrintWorkErrand", QStringLiteral("Štampaj radni nalog"),
                 &TSalesheetDetailForm::PrintWorkErrandExecute, &TSalesheetDetailForm::PrintWorkErrandUpdate);

    // F4 opens the choice of the header field that has the focus; the others
    // work from anywhere on the form.
    for (QAction* a : {DocName, DocDate, DocPartner}) {
        a->setShortcut(Qt::Key_F4);
        a->setShortcutContext(Qt::WidgetShortcut);
    }
    DocAddItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    SalesheetPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    PrintWorkErrand->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    for (QAction* a : {DocAddItem, SalesheetPrint, PrintWorkErrand})
        addAction(a);
}

void TSalesheetDetailForm::CreateControls()
{
    Ui::SalesheetDetailUnit page;
    page.setupUi(GeneralTS);
    GroupBox1 = page.GroupBox1;
    NameDBE = page.NameDBE;
    NameEditButton = page.NameEditButton;
    DateDBE = page.DateDBE;
    DateEditButton = page.DateEditButton;
    PartnerDBE = page.PartnerDBE;
    PartnerEditButton = page.PartnerEditButton;
    StatusEdit = page.StatusEdit;
    AvansDBE = page.AvansDBE;
    CommentDBE = page.CommentDBE;
    ItemDBN = page.ItemDBN;
    AdditemBTN = page.AdditemBTN;
    PopupBitBtn = page.PopupBitBtn;
    ItemDBG = page.ItemDBG;
    StatusBar = page.StatusBar;

    auto* sheetButtons = new QWidget(BottomPanel);
    Ui::SalesheetDetailButtons buttons;
    buttons.setupUi(sheetButtons);
    PrintButton2 = buttons.PrintButton2;
    PrintButton = buttons.PrintButton;
    StatusBtn = buttons.StatusBtn;
    // Right to left: Cancel, Apply, OK, then the sheet's own buttons.
    static_cast<QHBoxLayout*>(BottomPanel->layout())->insertWidget(1, sheetButtons);

    db::DataSource* sheet = dm().SalesheetDS;
    db::DataSource* items = dm().SalesheetItemDS;
    NameDBE->setDataSource(sheet, QStringLiteral("docname"));
    DateDBE->setDataSource(sheet, QStringLiteral("documentdate"));
    PartnerDBE->setDataSource(sheet, QStringLiteral("partnername"));
    StatusEdit->setDataSource(sheet, QStringLiteral("status"));
    AvansDBE->setDataSource(sheet, QStringLiteral("advpayment"));
    CommentDBE->setDataSource(sheet, QStringLiteral("comment"));
    // The partner is chosen and the status shown as its text, which has no
    // editing form; their edits only show them.
    showReadOnly(PartnerDBE);
    showReadOnly(StatusEdit);

    // A button that runs its action and, where the locking does not set it,
    // follows the action's enabling.
    const auto bindButton = [this](QAbstractButton* button, QAction* action, bool followEnabling) {
        if (followEnabling) {
            button->setEnabled(action->isEnabled());
            connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
        }
        connect(button, &QAbstractButton::clicked, this, [this, action] { ActionList->execute(action); });
    };
    // The choice beside a header field: as high as the field in the style at
    // hand, and F4 in the field or on the button opens it.
    const auto bindEllipsis = [&](QPushButton* button, QAction* action, widgets::DbEdit* edit) {
        button->setToolTip(action->text() + QStringLiteral(" (F4)"));
        const int side = edit->sizeHint().height();
        button->setFixedSize(side + 4, side);
        bindButton(button, action, false);
        edit->addAction(action);
        button->addAction(action);
    };
    bindEllipsis(NameEditButton, DocName, NameDBE);
    bindEllipsis(DateEditButton, DocDate, DateDBE);
    bindEllipsis(PartnerEditButton, DocPartner, PartnerDBE);

    ItemDBN->setVisibleButtons(widgets::DbNavigator::First | widgets::DbNavigator::Prior | widgets::DbNavigator::Next
                               | widgets::DbNavigator::Last | widgets::DbNavigator::Delete | widgets::DbNavigator::Post
                               | widgets::DbNavigator::Cancel);
    ItemDBN->setFlat(true);
    // An item goes with its materials: the user says so first.
    ItemDBN->setConfirmDelete(true);
    ItemDBN->setDeleteQuestion([] { return _SALESHEET_DELETE_ITEM.arg(dm().SalesheetItemZQproductname->asString()); });
    ItemDBN->setDataSource(items);

    ItemsPM = new QMenu(this);
    ItemsPM->setObjectName(QStringLiteral("ItemsPM"));
    AdditemBTN->setToolTip(DocAddItem->text() + QStringLiteral(" (")
                           + DocAddItem->shortcut().toString(QKeySequence::NativeText) + QLatin1Char(')'));
    bindButton(AdditemBTN, DocAddItem, false);
    connect(AdditemBTN, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ItemsPM->popup(AdditemBTN->mapToGlobal(at)); });
    PopupBitBtn->setFixedSize(18, AdditemBTN->sizeHint().height());
    connect(PopupBitBtn, &QToolButton::clicked, this, &TSalesheetDetailForm::PopupBitBtnClick);

    ItemDBG->setDataSource(items);
    ItemDBG->horizontalHeader()->setDefaultSectionSize(74);
    ItemDBG->horizontalHeader()->setStretchLastSection(true);
    ItemDBG->addColumn(QStringLiteral("productname"), {}, 140).readOnly = true;
    ItemDBG->addColumn(QStringLiteral("width"));
    ItemDBG->addColumn(QStringLiteral("height"));
    ItemDBG->addColumn(QStringLiteral("quantity"));
    ItemDBG->addColumn(QStringLiteral("area"));
    ItemDBG->addColumn(QStringLiteral("price"));
    ItemDBG->addColumn(QStringLiteral("taxedprice"), {}, 81).readOnly = true;
    ItemDBG->addColumn(QStringLiteral("price2"));
    ItemDBG->addColumn(QStringLiteral("color"), {}, 60);
    ItemDBG->addColumn(QStringLiteral("description"), {}, 60);
    ItemDBG->applyColumns();
    ItemDBG->setEnterPostsRow(true);
    ItemDBG->onKeyDown = [this](QKeyEvent* e) { return ItemDBGKeyDown(e) || ItemDBGEnterEdits(e); };

    // The panels' widths follow their texts at every refresh.
    for (const int width : {250, 50, 50, 50}) {
        auto* panel = new QLabel(StatusBar);
        panel->setFixedWidth(width);
        panel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        StatusBar->addWidget(panel);
        StatusPanels << panel;
    }
    StatusBar->installEventFilter(this);

    StatusPM = new QMenu(this);
    StatusPM->setObjectName(QStringLiteral("StatusPM"));
    const auto entry = [this](const char* name, QAction* action) {
        QAction* e = StatusPM->addAction(action->text());
        e->setObjectName(QString::fromLatin1(name));
        const auto show = [e, action] {
            e->setText(action->text());
            e->setEnabled(action->isEnabled());
        };
        show();
        connect(action, &QAction::changed, e, show);
        connect(e, &QAction::triggered, this, [this, action] { ActionList->execute(action); });
        return e;
    };
    Takeover1 = entry("Takeover1", StatusTakeAction);
    Return1 = entry("Return1", StatusReturnAction);
    Makeerrand1 = entry("Makeerrand1", StatusToErrandAction);
    // The entries show what is possible now, not at the last idle moment.
    connect(StatusPM, &QMenu::aboutToShow, ActionList, &host::TActionList::update);

    // The arrow goes right of the caption.
    StatusBtn->setIcon(downArrowIcon(StatusBtn->palette().color(QPalette::ButtonText)));
    connect(StatusBtn, &QPushButton::clicked, this, &TSalesheetDetailForm::StatusBtnClick);
    bindButton(PrintButton, SalesheetPrint, true);
    bindButton(PrintButton2, PrintWorkErrand, true);
    AddCuttingPlanAction(*this, dm());

    // The page's keyboard order goes on through the sheet's buttons and then
    // OK, Apply and Cancel.
    setTabOrder(ItemDBG, PrintButton2);
    setTabOrder(PrintButton2, PrintButton);
    setTabOrder(PrintButton, StatusBtn);
    setTabOrder(StatusBtn, OKButton);
    setTabOrder(OKButton, ApplyButton);
    setTabOrder(ApplyButton, CancelButton);
}

void TSalesheetDetailForm::FormCreate()
{
    StatusTakeAction->setText(_SALESHEET_DO_TAKEOVER);
    StatusReturnAction->setText(_SALESHEET_DO_RETURN);
    StatusToErrandAction->setText(_SALESHEET_DO_MKERRAND);
    atEdge([this] {
        LoadOptions();
        dm().DocumentItemsOpen();
        if (dm().SalesheetZQdocname->isNull())
            DocNameExecute();
    });
    dm().DetailWindow = this;
    // The status bar and the locking follow when the refresh it posts arrives.
    atEdge([] { dm().ForceDetailSumRefresh(); });
    NameDBE->setFocus();
}

void TSalesheetDetailForm::LoadOptions()
{
    if (!dm().connected())
        return;
    ItemDBG->setPickList(QStringLiteral("color"), dm().ColorPresets());
    ItemsPM->clear();
    for (const TConstrainedProduct& product : dm().ConstrainedProducts()) {
        // A menu reads "&" as the mark of a shortcut letter; a name shows as it is.
        QString caption = product.Name;
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* entry = ItemsPM->addAction(caption);
        entry->setData(product.ProductID);
        connect(entry, &QAction::triggered, this, [this, entry] { DefaultClick(entry); });
    }
}

void TSalesheetDetailForm::DocAddItemExecute()
{
    atEdge([this] {
        if (dm().SalesheetZQ->isEditing())
            dm().SalesheetZQ->post();
        host::ComPtr<host::IProductService> products;
        if (!findService(products)) {
            host::ShowError(host::_CMN_NO_MODULE.arg(host::_CMN_MOD_PRODUCT_NAME));
            return;
        }
        host::TProductDesc product;
        if (products->SelectProduct(product)) {
            AddDocumentItem(product, true);
            // The next keys are the new item's sizes, not the header's.
            ItemDBG->focusFirstEditableCell();
        }
    });
}

void TSalesheetDetailForm::DefaultClick(const QAction* entry)
{
    const qint32 productId = entry->data().toInt();
    atEdge([this, productId] {
        if (dm().SalesheetZQ->isEditing())
            dm().SalesheetZQ->post();
        host::ComPtr<host::IProductService> products;
        if (!findService(products)) {
            host::ShowError(host::_CMN_NO_MODULE.arg(host::_CMN_MOD_PRODUCT_NAME));
            return;
        }
        host::TProductDesc product;
        if (products->GetProduct(productId, dm().WarehouseID, product)) {
            ChangeDocumentItem(product);
            ItemDBG->focusFirstEditableCell();
        }
    });
}

void TSalesheetDetailForm::AddDocumentItem(host::TProductDesc product, bool withDefaultSize)
{
    dm().AddDocumentItem(product, withDefaultSize);
}

void TSalesheetDetailForm::ChangeDocumentItem(host::TProductDesc product)
{
    dm().ChangeDocumentItem(product);
}

void TSalesheetDetailForm::DocDateExecute()
{
    atEdge([] {
        QDate date = dm().SalesheetZQdocumentdate->asDate();
        if (!host::GetDate(date))
            return;
        if (dm().SalesheetZQ->isBrowsing())
            dm().SalesheetZQ->edit();
        dm().SalesheetZQdocumentdate->setValue(date);
    });
}

void TSalesheetDetailForm::DocPartnerExecute()
{
    atEdge([] {
        host::ComPtr<host::IPartnerService> partners;
        if (!findService(partners)) {
            host::ShowError(host::_CMN_NO_MODULE.arg(host::_CMN_MOD_PARTNER_NAME));
            return;
        }
        host::TPartnerDesc partner;
        if (!partners->SelectPartner(partner))
            return;
        if (dm().SalesheetZQ->isBrowsing())
            dm().SalesheetZQ->edit();
        // Only the id and the name: the address and the rest show the stored
        // partner until the sheet is read again.
        dm().SalesheetZQpartnerid->setValue(partner.PartnerID);
        dm().SalesheetZQpartnername->setValue(partner.Name);
    });
}

void TSalesheetDetailForm::DocNameExecute()
{
    atEdge([] {
        if (dm().SalesheetZQ->isBrowsing())
            dm().SalesheetZQ->edit();
        dm().SalesheetZQdocname->setValue(dm().GetDocNum(dm().SalesheetZQdocumentdate->asDate()));
    });
}

void TSalesheetDetailForm::HeaderActionUpdate(QAction* action)
{
    // The shortcuts of a locked sheet are as dead as its buttons.
    action->setEnabled(!m_locked);
}

bool TSalesheetDetailForm::BothBrowsing() const
{
    return dm().SalesheetZQ->isBrowsing() && dm().SalesheetItemZQ->isBrowsing();
}

bool TSalesheetDetailForm::HasPendingChanges() const
{
    return dm().SalesheetZQ->isEditing() || dm().SalesheetItemZQ->isEditing();
}

QWidget* TSalesheetDetailForm::CellEditor() const
{
    return ItemDBG->indexWidget(ItemDBG->currentIndex());
}

bool TSalesheetDetailForm::WritePendingInput()
{
    // An action reached by its shortcut leaves the focus where it is.
    if (auto* edit = qobject_cast<widgets::DbEdit*>(QApplication::focusWidget()))
        if (!edit->updateRecord())
            return false;
    // The open cell editor writes its text when the item is posted.
    return true;
}

void TSalesheetDetailForm::CustomApplyExecute()
{
    atEdge([this] {
        if (!WritePendingInput())
            return;
        if (dm().SalesheetZQ->isEditing())
            dm().SalesheetZQ->post();
        if (dm().SalesheetItemZQ->isEditing())
            dm().SalesheetItemZQ->post();
    });
}

void TSalesheetDetailForm::CustomApplyUpdate(QAction* action)
{
    action->setEnabled(!BothBrowsing());
}

void TSalesheetDetailForm::CustomOKExecute()
{
    ActionList->execute(CustomApply);
    // A refused post keeps the form open on the row that needs correcting.
    if (!HasPendingChanges())
        accept();
}

void TSalesheetDetailForm::CustomCancelExecute()
{
    atEdge([] {
        if (!dm().SalesheetZQ->isBrowsing())
            dm().SalesheetZQ->cancel();
        if (!dm().SalesheetItemZQ->isBrowsing())
            dm().SalesheetItemZQ->cancel();
    });
    reject();
}

void TSalesheetDetailForm::done(int result)
{
    // No refresh reaches a form that is closed.
    if (SalesheetDM && SalesheetDM->DetailWindow == this)
        SalesheetDM->DetailWindow = nullptr;
    host::TCustomDetailForm::done(result);
}

void TSalesheetDetailForm::closeEvent(QCloseEvent* e)
{
    // OK, Cancel and Esc close through done(); this is the window's close box,
    // which must not leave the sheet or an item in editing behind the form.
    QAction* way = CustomCancel;
    if (HasPendingChanges()) {
        switch (host::ShowMessage(_SALESHEET_SAVE_CHANGES, host::MessageKind::Confirmation,
                                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel)) {
        case QMessageBox::Save:
            way = CustomOK;
            break;
        case QMessageBox::Discard:
            break;
        default:
            e->ignore();
            return;
        }
    }
    ActionList->execute(way);
    e->setAccepted(!HasPendingChanges());
}

bool TSalesheetDetailForm::event(QEvent* e)
{
    if (e->type() == QEvent::Type(WM_SALESHEET_REFRESH)) {
        OnRefreshMessage();
        return true;
    }
    return host::TCustomDetailForm::event(e);
}

bool TSalesheetDetailForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == StatusBar && e->type() == QEvent::Resize)
        StatusBarResize();
    return host::TCustomDetailForm::eventFilter(watched, e);
}

void TSalesheetDetailForm::PostRefresh()
{
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(WM_SALESHEET_REFRESH)));
}

void TSalesheetDetailForm::OnRefreshMessage()
{
    atEdge([this] {
        TSalesheetDM& d = dm();
        StatusPanels[0]->setText(moneyText(QStringLiteral("Ukupno: "), d.TotalAmount));
        StatusPanels[1]->setText(moneyText(QStringLiteral("Ukupno sa PDV: "), d.TotalWithTax));
        StatusPanels[2]->setText(moneyText(QStringLiteral("Za uplatu: "), d.AmountDue));
        QString people = QStringLiteral("Izdao: ") + d.SalesheetZQresponsibleperson->asString();
        if (!d.SalesheetZQclosedbyperson->isNull())
            people += QStringLiteral("; Preuzeo: ") + d.SalesheetZQclosedbyperson->asString();
        StatusPanels[3]->setText(people);
        StatusBarResize();

        const bool open = d.CurrentSheetEditable();
        m_locked = !open;
        ItemDBG->setReadOnly(!open);
        // The navigator still moves through the items of a locked sheet.
        ItemDBN->setReadOnly(!open);
        for (QWidget* w :
             std::initializer_list<QWidget*>{AdditemBTN, PopupBitBtn, NameEditButton, NameDBE, DateEditButton, DateDBE,
                                             PartnerEditButton, AvansDBE, CommentDBE})
            w->setEnabled(open);
    });
}

void TSalesheetDetailForm::StatusBarResize()
{
    const QFontMetrics metrics = StatusBar->fontMetrics();
    for (QLabel* panel : std::as_const(StatusPanels))
        panel->setFixedWidth(metrics.horizontalAdvance(panel->text()) + 15);
}

bool TSalesheetDetailForm::ItemDBGKeyDown(QKeyEvent* e)
{
    db::DataSet& items = *dm().SalesheetItemZQ;
    // An open cell editor keeps its own keys (Alt+Down opens the colours).
    if (e->key() != Qt::Key_Down || !items.isActive() || CellEditor())
        return false;
    // A row being edited above the last one is left by the grid itself, which
    // posts it or drops a new row nobody typed into.
    if (items.isEditing() && items.recNo() < items.recordCount() - 1)
        return false;
    // Probe one row ahead unseen: at the end the key goes no further, so the
    // grid never appends an empty row.
    bool atEnd = true;
    try {
        const db::ControlsDisabled unseen(items);
        items.next();
        atEnd = items.eof();
        if (!atEnd)
            items.prior();
    } catch (const db::Error& error) {
        host::ShowError(error.message());
        return true;
    }
    return atEnd;
}

bool TSalesheetDetailForm::ItemDBGEnterEdits(QKeyEvent* e)
{
    // Enter in the grid of an open sheet edits the cell rather than closing
    // the form with OK; on a row being edited the grid saves the row.
    if ((e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        || (e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || ItemDBG->isReadOnly() || CellEditor()
        || dm().SalesheetItemZQ->isEditing())
        return false;
    const QModelIndex current = ItemDBG->currentIndex();
    if (current.isValid() && (current.flags() & Qt::ItemIsEditable))
        ItemDBG->edit(current);
    return true;
}

void TSalesheetDetailForm::PopupBitBtnClick()
{
    // Right-aligned: the menu opens below the button and ends at its right edge.
    const QPoint corner = PopupBitBtn->mapToGlobal(QPoint(PopupBitBtn->width(), PopupBitBtn->height()));
    ItemsPM->popup(corner - QPoint(ItemsPM->sizeHint().width(), 0));
}

void TSalesheetDetailForm::StatusBtnClick()
{
    StatusPM->popup(StatusBtn->mapToGlobal(QPoint(0, StatusBtn->height())));
}

void TSalesheetDetailForm::StatusTakeActionExecute()
{
    if (!host::ShowConfirmation(_SALESHEET_ARE_YOU_SURE))
        return;
    // A change, or a refusal on the way, has shown the sheet as stored.
    bool changed = false;
    if (atEdge([&changed] { changed = dm().TakeOver(); }) && !changed)
        PostRefresh();
}

void TSalesheetDetailForm::StatusReturnActionExecute()
{
    if (!host::ShowConfirmation(_SALESHEET_ARE_YOU_SURE))
        return;
    bool changed = false;
    if (atEdge([&changed] { changed = dm().ReturnToOpen(); }) && !changed)
        PostRefresh();
}

void TSalesheetDetailForm::StatusToErrandActionExecute()
{
    if (!host::ShowConfirmation(_SALESHEET_ARE_YOU_SURE))
        return;
    // The errand is made from what is saved: pending edits go first, and an
    // edit that cannot be saved stops the action (Apply has said why).
    ActionList->execute(CustomApply);
    if (HasPendingChanges())
        return;
    bool changed = false;
    if (atEdge([&changed] { changed = dm().CloseWithErrand(); }) && !changed)
        PostRefresh();
}

void TSalesheetDetailForm::StatusTakeActionUpdate(QAction* action)
{
    action->setEnabled(dm().SalesheetZQ->isActive() && dm().CurrentStatus() == SheetStatus::Open);
}

void TSalesheetDetailForm::StatusReturnActionUpdate(QAction* action)
{
    action->setEnabled(dm().SalesheetZQ->isActive() && dm().CurrentStatus() == SheetStatus::Active);
}

void TSalesheetDetailForm::StatusToErrandActionUpdate(QAction* action)
{
    action->setEnabled(dm().SalesheetZQ->isActive() && dm().CurrentStatus() == SheetStatus::Active);
}

void TSalesheetDetailForm::PrintWorkErrandUpdate(QAction* action)
{
    // Printing shows what is saved; every status may be printed.
    action->setEnabled(BothBrowsing());
}

void TSalesheetDetailForm::SalesheetPrintExecute()
{
    printWith(PrintSaleSheetDocument);
}

void TSalesheetDetailForm::PrintWorkErrandExecute()
{
    printWith(PrintSaleSheetWorkErrand);
}

void TSalesheetDetailForm::printWith(void (*print)(TSalesheetDM&, host::TReportEngine&))
{
    if (!BothBrowsing())
        return;
    atEdge([this, print] {
        host::ComPtr<host::IReportService> reports;
        if (!findService(reports)) {
            host::ShowError(host::_CMN_NO_MODULE.arg(_SALESHEET_REPORTS_NAME));
            return;
        }
        const std::unique_ptr<host::TReportEngine> engine = reports->CreateReportEngine(this);
        print(dm(), *engine);
    });
}

QWidget* TSalesheetDocumentViewer::ShowDocument(const QString& number)
{
    CloseDocument();
    if (!SalesheetDM || !SalesheetDM->connected())
        return nullptr;
    try {
        if (!SalesheetDM->LocateSheet(number))
            return nullptr;
        SalesheetDM->LoadOptions();
        auto* form = new TSalesheetDetailForm(QApplication::activeWindow());
        QObject::connect(form, &QObject::destroyed, [] {
            if (SalesheetDM)
                SalesheetDM->UnLoadOptions();
        });
        m_form = form;
        form->show();
        return form;
    } catch (const db::Error& e) {
        host::ShowError(e.message());
        return nullptr;
    }
}

void TSalesheetDocumentViewer::CloseDocument()
{
    if (!m_form)
        return;
    TSalesheetDetailForm* form = m_form;
    form->ActionList->execute(form->CustomCancel);
    // At once, not later: the module may be unloaded next.
    delete form;
}

void TSalesheetDocumentViewer::BeforeDestruction()
{
    CloseDocument();
}
