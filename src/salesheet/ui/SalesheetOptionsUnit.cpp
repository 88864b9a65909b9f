#include "ui/SalesheetOptionsUnit.h"

#include "data/SalesheetDMUnit.h"
#include "host/HelpContext.h"
#include "host/HostTexts.h"
#include "host/MessageBox.h"
#include "host/Services.h"
#include "data/GlobalConsole.h"
#include "ui/DialogPlacement.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TOptionsForm::TOptionsForm(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    host::help::setContext(this, host::help::Options);
    setWindowTitle(QStringLiteral("Opcije"));

    WarehouseLabel = new QLabel(QStringLiteral("Magacin:"), this);
    WarehouseLabel->setObjectName(QStringLiteral("WarehouseLabel"));
    WarehouseEdit = new QLineEdit(this);
    WarehouseEdit->setObjectName(QStringLiteral("WarehouseEdit"));
    WarehouseEdit->setReadOnly(true);
    WarehouseEdit->setFocusPolicy(Qt::NoFocus);
    // Greyed as a field the user cannot type into.
    QPalette grey = WarehouseEdit->palette();
    grey.setColor(QPalette::Base, grey.color(QPalette::Window));
    WarehouseEdit->setPalette(grey);
    WHSelectButton = new QPushButton(QStringLiteral("Izaberi..."), this);
    WarehouseLabel->setBuddy(WHSelectButton);
    WHSelectButton->setObjectName(QStringLiteral("WHSelectButton"));
    WHSelectButton->setAutoDefault(false);
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    CloseButton = new QPushButton(QStringLiteral("Zatvori"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setDefault(true);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(12, 14, 12, 12);
    layout->setHorizontalSpacing(8);
    layout->addWidget(WarehouseLabel, 0, 0);
    layout->addWidget(WarehouseEdit, 0, 1);
    layout->addWidget(WHSelectButton, 0, 2);
    layout->setRowStretch(1, 1);
    layout->addWidget(Bevel1, 2, 0, 1, 3);
    layout->addWidget(CloseButton, 3, 2);
    layout->setColumnStretch(1, 1);

    connect(WHSelectButton, &QPushButton::clicked, this, &TOptionsForm::WHSelectButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(401, 121);
    DialogPlacement::CenterOnMainWindow(this);

    try {
        FormCreate();
    } catch (const db::Error& e) {
        host::ShowError(e.message());
    }
}

void TOptionsForm::FormCreate()
{
    if (!SalesheetDM->connected())
        return;
    SalesheetDM->WarehouseID = SalesheetDM->StoredWarehouseID();
    // A warehouse that no longer exists shows as none; its id stays as stored.
    WarehouseEdit->setText(SalesheetDM->WarehouseName(SalesheetDM->WarehouseID));
}

void TOptionsForm::WHSelectButtonClick()
{
    host::ComPtr<host::IWarehouseService> warehouses;
    if (!GlobalConsole || !GlobalConsole->GetService(warehouses)) {
        host::ShowError(host::_CMN_NO_MODULE.arg(host::_CMN_MOD_PRODUCT_NAME));
        return;
    }
    host::TWarehouseDesc chosen;
    if (!warehouses->SelectWarehouse(chosen, 0))
        return;
    try {
        // The dialog shows no choice that did not reach the database.
        SalesheetDM->StoreWarehouse(chosen.WarehouseID);
    } catch (const db::Error& e) {
        host::ShowError(e.message());
        return;
    }
    WarehouseEdit->setText(chosen.Name);
}
