#include "ui/SalesheetMaterialFormulaUnit.h"

#include "data/SalesheetDMUnit.h"
#include "host/HelpContext.h"
#include "host/MessageBox.h"
#include "resources/SalesheetResourceString.h"
#include "ui/DialogPlacement.h"
#include "ui_SalesheetMaterialFormulaUnit.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

QFont MemoFont()
{
    QFont font(QStringLiteral("Lucida Console"));
    font.setPixelSize(13);
    if (QFontInfo(font).family() == font.family() && QFontInfo(font).fixedPitch())
        return font;
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(13);
    return fixed;
}

QString ResultText(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 12);
}

} // namespace

TMaterialsFormulaFrm::TMaterialsFormulaFrm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    Ui::SalesheetMaterialFormulaUnit ui;
    ui.setupUi(this);
    FormulaMemo = ui.FormulaMemo;
    InsertWidth = ui.InsertWidth;
    InsertHeight = ui.InsertHeight;
    InsertArea = ui.InsertArea;
    InsertQuantity = ui.InsertQuantity;
    InsertRanges = ui.InsertRanges;
    InsertRound = ui.InsertRound;
    InsertUpper = ui.InsertUpper;
    SampleWidthEdit = ui.SampleWidthEdit;
    SampleHeightEdit = ui.SampleHeightEdit;
    SampleQuantityEdit = ui.SampleQuantityEdit;
    ResultLabel = ui.ResultLabel;
    ErrorLabel = ui.ErrorLabel;
    OKButton = ui.OKButton;
    CancelButton = ui.CancelButton;

    host::help::setContext(this, host::help::MaterialFormula);
    FormulaMemo->setFont(MemoFont());

    const struct {
        QAction* action;
        QPushButton* button;
        QString text;
    } inserts[] = {
        {InsertWidth, ui.InsertWidthButton, QStringLiteral("{ŠIRINA}")},
        {InsertHeight, ui.InsertHeightButton, QStringLiteral("{VISINA}")},
        {InsertArea, ui.InsertAreaButton, QStringLiteral("{POVRŠINA}")},
        // The language spells the quantity with a plain C.
        {InsertQuantity, ui.InsertQuantityButton, QStringLiteral("{KOLICINA}")},
        {InsertRanges, ui.InsertRangesButton, QStringLiteral("RANGES([],[],[;])")},
        {InsertRound, ui.InsertRoundButton, QStringLiteral("CUSTOMROUND[;]")},
        {InsertUpper, ui.InsertUpperButton, QStringLiteral("UPPER[]")},
    };
    for (const auto& insert : inserts) {
        QAction* action = insert.action;
        QPushButton* button = insert.button;
        const QString text = insert.text;
        action->setData(text);
        connect(action, &QAction::triggered, this, [this, text] { InsertText(text); });
        // The button's tip is what it inserts.
        button->setToolTip(text);
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    }

    ui.SampleCaptionLabel->setText(_FORMULA_SAMPLE_CAP);
    ResultLabel->setToolTip(_FORMULA_SAMPLE_HINT);
    // Room for a long result, so that the row does not jump as it changes.
    ResultLabel->setMinimumWidth(
        ResultLabel->fontMetrics().horizontalAdvance(_FORMULA_SAMPLE_RESULT.arg(QStringLiteral("-0,000000000001"))));
    for (QDoubleSpinBox* edit : {SampleWidthEdit, SampleHeightEdit, SampleQuantityEdit})
        connect(edit, &QDoubleSpinBox::valueChanged, this, &TMaterialsFormulaFrm::UpdateSampleResult);

    connect(FormulaMemo, &QPlainTextEdit::textChanged, this, &TMaterialsFormulaFrm::UpdateSampleResult);
    UpdateSampleResult();

    // At least 337 x 226, and never so small that a button, a sample value
    // or the result is cut off; it opens at 580 x 226 where that is enough.
    const QSize readable = layout()->totalMinimumSize();
    setMinimumSize(readable.expandedTo(QSize(337, 226)));
    resize(layout()->totalSizeHint().expandedTo(QSize(580, 226)));
    DialogPlacement::CenterOnScreen(this);
    FormulaMemo->setFocus();
}

void TMaterialsFormulaFrm::InsertText(const QString& text)
{
    // Replaces the selection, if any; the caret ends behind the inserted text.
    QTextCursor cursor = FormulaMemo->textCursor();
    cursor.insertText(text);
    FormulaMemo->setTextCursor(cursor);
    FormulaMemo->setFocus();
}

bool TMaterialsFormulaFrm::FormCloseQuery()
{
    // The stored formula must at least evaluate; all four inputs 1 is the probe.
    QString problem;
    try {
        SalesheetDM->ComputeFormula(FormulaMemo->toPlainText(), 1, 1, 1, 1);
        return true;
    } catch (const std::exception& e) {
        const auto* error = dynamic_cast<const db::Error*>(&e);
        problem = error ? error->message() : QString::fromLocal8Bit(e.what());
        ShowErrorDetail(_FORMULA_CHECK_ERROR.arg(problem));
    }
    // What is wrong and where, not only that something is.
    host::ShowError(_INVALID_FORMULA + QStringLiteral(": ") + problem);
    return false;
}

void TMaterialsFormulaFrm::done(int result)
{
    if (result == QDialog::Accepted && !FormCloseQuery())
        return;
    QDialog::done(result);
}

void TMaterialsFormulaFrm::UpdateSampleResult()
{
    const double width = SampleWidthEdit->value();
    const double height = SampleHeightEdit->value();
    const double quantity = SampleQuantityEdit->value();
    // As for an item of a product without a constraint: the area of one piece.
    const double area = SalesheetDM->GetArea(width, height);
    try {
        const double value = SalesheetDM->ComputeFormula(FormulaMemo->toPlainText(), width, height, area, quantity);
        ResultLabel->setText(_FORMULA_SAMPLE_RESULT.arg(ResultText(value)));
        ShowErrorDetail({});
    } catch (const std::exception& e) {
        const auto* error = dynamic_cast<const db::Error*>(&e);
        ResultLabel->setText(_FORMULA_SAMPLE_NO_RESULT);
        ShowErrorDetail(error ? error->message() : QString::fromLocal8Bit(e.what()));
    }
}

void TMaterialsFormulaFrm::ShowErrorDetail(const QString& text)
{
    m_lastError = text;
    ErrorLabel->setToolTip(text);
    ErrorLabel->setText(ErrorLabel->fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, ErrorLabel->width())));
}

void TMaterialsFormulaFrm::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    ShowErrorDetail(m_lastError);
}
