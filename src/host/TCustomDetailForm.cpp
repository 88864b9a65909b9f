#include "host/TCustomDetailForm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace host {

TCustomDetailForm::TCustomDetailForm(QWidget* parent)
    : QDialog(parent),
      PageControl(new QTabWidget(this)),
      GeneralTS(new QWidget),
      BottomPanel(new QWidget(this)),
      OKButton(new QPushButton(BottomPanel)),
      ApplyButton(new QPushButton(BottomPanel)),
      CancelButton(new QPushButton(BottomPanel)),
      ActionList(new TActionList(this)),
      CustomOK(new QAction(QStringLiteral("U redu"), this)),
      CustomApply(new QAction(QStringLiteral("Primeni"), this)),
      CustomCancel(new QAction(QStringLiteral("Otkaži"), this))
{
    PageControl->setObjectName(QStringLiteral("PageControl"));
    GeneralTS->setObjectName(QStringLiteral("GeneralTS"));
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    OKButton->setObjectName(QStringLiteral("OKButton"));
    ApplyButton->setObjectName(QStringLiteral("ApplyButton"));
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CustomOK->setObjectName(QStringLiteral("CustomOK"));
    CustomApply->setObjectName(QStringLiteral("CustomApply"));
    CustomCancel->setObjectName(QStringLiteral("CustomCancel"));

    PageControl->addTab(GeneralTS, QStringLiteral("Opšte"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addWidget(BottomPanel);
    auto* bottom = new QHBoxLayout(BottomPanel);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addStretch();
    bottom->addWidget(OKButton);
    bottom->addWidget(ApplyButton);
    bottom->addWidget(CancelButton);

    ActionList->addAction(CustomOK);
    ActionList->addAction(CustomApply, [this](QAction* a) { CustomApplyUpdate(a); });
    ActionList->addAction(CustomCancel);
    connect(CustomOK, &QAction::triggered, this, [this] { CustomOKExecute(); });
    connect(CustomApply, &QAction::triggered, this, [this] { CustomApplyExecute(); });
    connect(CustomCancel, &QAction::triggered, this, [this] { CustomCancelExecute(); });
    bind(OKButton, CustomOK);
    bind(ApplyButton, CustomApply);
    bind(CancelButton, CustomCancel);
}

void TCustomDetailForm::bind(QPushButton* button, QAction* action)
{
    const auto show = [button, action] {
        button->setText(action->text());
        button->setEnabled(action->isEnabled());
        button->setVisible(action->isVisible());
    };
    show();
    connect(action, &QAction::changed, button, show);
    connect(button, &QPushButton::clicked, this, [this, action] { ActionList->execute(action); });
}

void TCustomDetailForm::CustomOKExecute()
{
    accept();
}

void TCustomDetailForm::CustomApplyExecute() {}

void TCustomDetailForm::CustomCancelExecute()
{
    reject();
}

void TCustomDetailForm::CustomApplyUpdate(QAction* action)
{
    action->setEnabled(true);
}

void TCustomDetailForm::keyPressEvent(QKeyEvent* e)
{
    // Only keys no control has taken arrive here.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier) {
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            ActionList->execute(CustomOK);
            e->accept();
            return;
        case Qt::Key_Escape:
            ActionList->execute(CustomCancel);
            e->accept();
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(e);
}

} // namespace host
