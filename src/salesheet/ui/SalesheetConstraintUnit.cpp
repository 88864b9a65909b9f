#include "ui/SalesheetConstraintUnit.h"

#include "data/SalesheetDMUnit.h"
#include "host/HelpContext.h"
#include "host/MessageBox.h"
#include "resources/SalesheetResourceString.h"
#include "ui/DialogPlacement.h"
#include "ui/SalesheetMaterialEditorUnit.h"
#include "ui_SalesheetConstraintPanel.h"
#include "ui_SalesheetConstraintUnit.h"
#include "widgets/DbCtrlGrid.h"
#include "widgets/DbEdit.h"
#include "widgets/DbNavigator.h"
#include "widgets/DbText.h"

#include <QApplication>
#include <QPushButton>

namespace {

constexpr int kFormWidth = 417;
constexpr int kPanels = 5;
constexpr int kPanelHeight = 85;

// One constraint: the product's name over its three minimums, each under its label.
void BuildConstraintPanel(QWidget* panel, widgets::RecordView* record)
{
    Ui::SalesheetConstraintPanel ui;
    ui.setupUi(panel);
    ui.ItemNameDBT->setRecordView(record, QStringLiteral("name"));
    ui.WidthDBE->setRecordView(record, QStringLiteral("width"));
    ui.HeightDBE->setRecordView(record, QStringLiteral("height"));
    ui.AreaDBE->setRecordView(record, QStringLiteral("area"));
}

} // namespace

TConstraintsFrm::TConstraintsFrm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    Ui::SalesheetConstraintUnit ui;
    ui.setupUi(this);
    ConstrDBCtrlG = ui.ConstrDBCtrlG;
    ConstraintDBN = ui.ConstraintDBN;
    EditButton = ui.EditButton;
    CloseBtn = ui.CloseBtn;
    host::help::setContext(this, host::help::Constraints);

    ConstrDBCtrlG->setRowCount(kPanels);
    ConstrDBCtrlG->setPanelHeight(kPanelHeight);
    ConstrDBCtrlG->setPanelFactory(&BuildConstraintPanel);
    ConstrDBCtrlG->setDataSource(SalesheetDM->ConstraintDS);

    ConstraintDBN->setVisibleButtons(widgets::DbNavigator::AllButtons);
    ConstraintDBN->setConfirmDelete(false);
    ConstraintDBN->setDataSource(SalesheetDM->ConstraintDS);
    // The panels are made after the buttons below them; Tab still reaches
    // the panels first.
    QWidget* lastOfPanels = ConstrDBCtrlG;
    for (QWidget* w = ConstrDBCtrlG->nextInFocusChain(); w != this; w = w->nextInFocusChain())
        if (ConstrDBCtrlG->isAncestorOf(w))
            lastOfPanels = w;
    setTabOrder(lastOfPanels, EditButton);
    setTabOrder(EditButton, CloseBtn);

    connect(EditButton, &QPushButton::clicked, this, &TConstraintsFrm::EditButtonClick);
    // A double-click on a panel, its name or one of its labels reaches the panel.
    connect(ConstrDBCtrlG, &widgets::DbCtrlGrid::panelDoubleClicked, this, &TConstraintsFrm::EditButtonClick);

    // The width is fixed; the height is the user's, five panels at first.
    setFixedWidth(kFormWidth);
    setMinimumHeight(minimumSizeHint().height());
    resize(kFormWidth, sizeHint().height());
    DialogPlacement::CenterOnScreen(this);
}

void TConstraintsFrm::EditButtonClick()
{
    db::Query* constraints = SalesheetDM->ConstraintZQ;
    // Without a constraint there is no product whose materials could be listed.
    if (!constraints->isActive() || constraints->isEmpty() || SalesheetDM->ConstraintZQproductid->isNull())
        return;
    const qint32 productId = SalesheetDM->ConstraintZQproductid->asInteger();
    const QString productName = SalesheetDM->ConstraintZQname->asString();
    try {
        db::Query* materials = SalesheetDM->MaterialZQ;
        if (materials->isActive())
            materials->close();
        materials->setConnection(SalesheetDM->connection());
        materials->setParam(QStringLiteral("masterid"), productId);
        materials->open();
    } catch (const db::Error& e) {
        host::ShowError(e.message());
        return;
    }
    TMaterialsEditorFrm editor;
    editor.setWindowTitle(_MATERIAL_FORMULA_CAP + QStringLiteral(" [") + productName + QStringLiteral("]"));
    editor.exec();
}

bool TConstraintsFrm::FormClose()
{
    try {
        // Text still being typed in a panel belongs to the constraint as well.
        if (auto* edit = qobject_cast<widgets::DbEdit*>(QApplication::focusWidget());
            edit && isAncestorOf(edit) && !edit->updateRecord())
            return false;
        if (SalesheetDM->ConstraintZQ->isEditing())
            SalesheetDM->ConstraintZQ->post();
    } catch (const db::Error& e) {
        host::ShowError(e.message());
        return false;
    }
    return true;
}

void TConstraintsFrm::done(int result)
{
    if (FormClose())
        QDialog::done(result);
}
