#include "ui/SalesheetConstraintUnit.h"

#include "data/SalesheetDMUnit.h"
#include "host/HelpContext.h"
#include "host/MessageBox.h"
#include "resources/SalesheetResourceString.h"
#include "ui/DialogPlacement.h"
#include "ui/SalesheetMaterialEditorUnit.h"
#include "widgets/DbCtrlGrid.h"
#include "widgets/DbEdit.h"
#include "widgets/DbNavigator.h"
#include "widgets/DbText.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kFormWidth = 417;
constexpr int kPanels = 5;
constexpr int kPanelHeight = 85;

// One constraint: the product's name over its three minimums, each under its label.
void BuildConstraintPanel(QWidget* panel, widgets::RecordView* record)
{
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(2);

    auto* ItemNameDBT = new widgets::DbText(panel);
    ItemNameDBT->setObjectName(QStringLiteral("ItemNameDBT"));
    QFont bold = ItemNameDBT->font();
    bold.setBold(true);
    ItemNameDBT->setFont(bold);
    ItemNameDBT->setRecordView(record, QStringLiteral("name"));
    grid->addWidget(ItemNameDBT, 0, 0, 1, 3);

    const struct {
        const char* label;
        const char* edit;
        const char* field;
        QString caption;
    } minimums[] = {
        {"WidthLabel", "WidthDBE", "width", QStringLiteral("Širina:")},
        {"HeightLabel", "HeightDBE", "height", QStringLiteral("Visina:")},
        {"AreaLabel", "AreaDBE", "area", QStringLiteral("Površina:")},
    };
    int column = 0;
    for (const auto& m : minimums) {
        auto* label = new QLabel(m.caption, panel);
        label->setObjectName(QString::fromLatin1(m.label));
        auto* edit = new widgets::DbEdit(panel);
        edit->setObjectName(QString::fromLatin1(m.edit));
        edit->setRecordView(record, QString::fromLatin1(m.field));
        label->setBuddy(edit);
        grid->addWidget(label, 1, column);
        grid->addWidget(edit, 2, column);
        ++column;
    }
    grid->setRowStretch(3, 1);
}

} // namespace

TConstraintsFrm::TConstraintsFrm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    host::help::setContext(this, host::help::Constraints);
    setWindowTitle(QStringLiteral("Ograničenja"));

    ConstrDBCtrlG = new widgets::DbCtrlGrid(this);
    ConstrDBCtrlG->setObjectName(QStringLiteral("ConstrDBCtrlG"));
    ConstrDBCtrlG->setRowCount(kPanels);
    ConstrDBCtrlG->setPanelHeight(kPanelHeight);
    ConstrDBCtrlG->setPanelFactory(&BuildConstraintPanel);
    ConstrDBCtrlG->setDataSource(SalesheetDM->ConstraintDS);

    ConstraintDBN = new widgets::DbNavigator(this);
    ConstraintDBN->setObjectName(QStringLiteral("ConstraintDBN"));
    ConstraintDBN->setVisibleButtons(widgets::DbNavigator::AllButtons);
    ConstraintDBN->setConfirmDelete(false);
    ConstraintDBN->setDataSource(SalesheetDM->ConstraintDS);

    EditButton = new QPushButton(QStringLiteral("Materijal..."), this);
    EditButton->setObjectName(QStringLiteral("EditButton"));
    EditButton->setAutoDefault(false);
    CloseBtn = new QPushButton(QStringLiteral("Zatvori"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setAutoDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ConstraintDBN);
    bottom->addStretch();
    bottom->addWidget(EditButton);
    bottom->addWidget(CloseBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ConstrDBCtrlG, 1);
    layout->addLayout(bottom);

    connect(EditButton, &QPushButton::clicked, this, &TConstraintsFrm::EditButtonClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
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
