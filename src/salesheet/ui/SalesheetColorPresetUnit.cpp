#include "ui/SalesheetColorPresetUnit.h"

#include "data/SalesheetDMUnit.h"
#include "host/HelpContext.h"
#include "host/MessageBox.h"
#include "ui/DialogPlacement.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Empty once spaces and control characters are trimmed from both ends.
bool IsBlankLine(const QString& line)
{
    for (const QChar c : line)
        if (c.unicode() > 32)
            return false;
    return true;
}

} // namespace

TSalesheetColorDlg::TSalesheetColorDlg(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    host::help::setContext(this, host::help::ColorPresets);
    setWindowTitle(QStringLiteral("Boje"));

    ItemMemo = new QPlainTextEdit(this);
    ItemMemo->setObjectName(QStringLiteral("ItemMemo"));
    ItemMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    ItemMemo->setTabChangesFocus(true);
    ItemMemo->setFixedSize(297, 401);

    OKBtn = new QPushButton(QStringLiteral("U redu"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Otkaži"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    connect(OKBtn, &QPushButton::clicked, this, &TSalesheetColorDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(ItemMemo);
    layout->addStretch();
    layout->addLayout(buttons);

    setFixedSize(313, 452);
    DialogPlacement::CenterOnScreen(this);

    try {
        FormCreate();
    } catch (const db::Error& e) {
        host::ShowError(e.message());
    }
}

void TSalesheetColorDlg::FormCreate()
{
    if (!SalesheetDM->connected())
        return;
    ItemMemo->setPlainText(SalesheetDM->ColorPresets().join(QLatin1Char('\n')));
}

void TSalesheetColorDlg::OKBtnClick()
{
    if (SalesheetDM->connected()) {
        QStringList lines = ItemMemo->toPlainText().split(QLatin1Char('\n'));
        for (qsizetype i = lines.size() - 1; i >= 0; --i)
            if (IsBlankLine(lines[i]))
                lines.removeAt(i);
        try {
            SalesheetDM->StoreColorPresets(lines);
        } catch (const db::Error& e) {
            // The list stays on screen to be stored again.
            host::ShowError(e.message());
            return;
        }
    }
    accept();
}
