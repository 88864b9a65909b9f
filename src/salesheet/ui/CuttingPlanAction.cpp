#include "ui/CuttingPlanAction.h"

#include "data/SalesheetDMUnit.h"
#include "host/TCustomDetailForm.h"
#include "data/DMConnection.h"
#include "ui/CuttingPlanDialog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>

QAction* AddCuttingPlanAction(host::TCustomDetailForm& form, TSalesheetDM& dm)
{
    auto* action = new QAction(QStringLiteral("Plan sečenja..."), &form);
    action->setObjectName(QStringLiteral("CuttingPlanAction"));
    form.ActionList->addAction(action, [&dm](QAction* a) {
        a->setEnabled(dm.connected() && dm.SalesheetZQ->isBrowsing() && dm.SalesheetItemZQ->isBrowsing()
            // A sheet gets its work order when it is closed.
            && dm.CurrentStatus() == SheetStatus::Closed);
    });
    QObject::connect(action, &QAction::triggered, &form, [&form, &dm] {
        CuttingPlanDialog dialog(DMConnection(dm), {dm.SalesheetZQdocname->asString()}, &form);
        if (dialog.compute())
            dialog.exec();
    });

    auto* button = new QPushButton(action->text(), form.BottomPanel);
    button->setObjectName(QStringLiteral("CuttingPlanButton"));
    button->setAutoDefault(false);
    button->setEnabled(action->isEnabled());
    QObject::connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    QObject::connect(button, &QPushButton::clicked, &form, [&form, action] { form.ActionList->execute(action); });
    static_cast<QHBoxLayout*>(form.BottomPanel->layout())->insertWidget(1, button);
    return action;
}
