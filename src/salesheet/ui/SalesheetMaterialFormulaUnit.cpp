#include "ui/SalesheetMaterialFormulaUnit.h"

#include "data/SalesheetDMUnit.h"
#include "host/HelpContext.h"
#include "host/MessageBox.h"
#include "resources/SalesheetResourceString.h"
#include "ui/DialogPlacement.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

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

QDoubleSpinBox* SampleEdit(QWidget* parent, const char* name, double value, double maximum)
{
    auto* edit = new QDoubleSpinBox(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDecimals(2);
    edit->setRange(0, maximum);
    edit->setValue(value);
    edit->setAlignment(Qt::AlignRight);
    return edit;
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
    host::help::setContext(this, host::help::MaterialFormula);
    setWindowTitle(QStringLiteral("Formula"));

    FormulaMemo = new QPlainTextEdit(this);
    FormulaMemo->setObjectName(QStringLiteral("FormulaMemo"));
    FormulaMemo->setFont(MemoFont());
    FormulaMemo->setTabChangesFocus(true);

    InsertWidth = makeInsertAction("InsertWidth", QStringLiteral("Širina"), QStringLiteral("{ŠIRINA}"));
    InsertHeight = makeInsertAction("InsertHeight", QStringLiteral("Visina"), QStringLiteral("{VISINA}"));
    InsertArea = makeInsertAction("InsertArea", QStringLiteral("Površina"), QStringLiteral("{POVRŠINA}"));
    // The language spells the quantity with a plain C.
    InsertQuantity = makeInsertAction("InsertQuantity", QStringLiteral("Količina"), QStringLiteral("{KOLICINA}"));
    InsertRanges = makeInsertAction("InsertRanges", QStringLiteral("Opseg"), QStringLiteral("RANGES([],[],[;])"));
    InsertRound = makeInsertAction("InsertRound", QStringLiteral("Zaokruživanje"), QStringLiteral("CUSTOMROUND[;]"));
    InsertUpper = makeInsertAction("InsertUpper", QStringLiteral("Veći br."), QStringLiteral("UPPER[]"));

    auto* inserts = new QHBoxLayout;
    inserts->setSpacing(4);
    for (QAction* action : {InsertWidth, InsertHeight, InsertArea, InsertQuantity, InsertRanges, InsertRound, InsertUpper}) {
        auto* button = new QPushButton(action->text(), this);
        button->setObjectName(action->objectName() + QStringLiteral("Button"));
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(action->data().toString());
        // Never narrower than its caption.
        button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
        inserts->addWidget(button);
    }

    SampleWidthEdit = SampleEdit(this, "SampleWidthEdit", 100, 100000);
    SampleHeightEdit = SampleEdit(this, "SampleHeightEdit", 100, 100000);
    SampleQuantityEdit = SampleEdit(this, "SampleQuantityEdit", 1, 1000000);
    ResultLabel = new QLabel(this);
    ResultLabel->setObjectName(QStringLiteral("ResultLabel"));
    ResultLabel->setToolTip(_FORMULA_SAMPLE_HINT);
    ResultLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for a long result, so that the row does not jump as it changes.
    ResultLabel->setMinimumWidth(
        ResultLabel->fontMetrics().horizontalAdvance(_FORMULA_SAMPLE_RESULT.arg(QStringLiteral("-0,000000000001"))));
    auto* sample = new QHBoxLayout;
    sample->setSpacing(4);
    sample->addWidget(new QLabel(_FORMULA_SAMPLE_CAP, this));
    const struct {
        QString caption;
        QDoubleSpinBox* edit;
    } samples[] = {{QStringLiteral("Širina:"), SampleWidthEdit},
                   {QStringLiteral("Visina:"), SampleHeightEdit},
                   {QStringLiteral("Količina:"), SampleQuantityEdit}};
    for (const auto& s : samples) {
        auto* label = new QLabel(s.caption, this);
        label->setBuddy(s.edit);
        sample->addSpacing(6);
        sample->addWidget(label);
        sample->addWidget(s.edit);
        connect(s.edit, &QDoubleSpinBox::valueChanged, this, &TMaterialsFormulaFrm::UpdateSampleResult);
    }
    sample->addSpacing(12);
    sample->addWidget(ResultLabel, 1);

    ErrorLabel = new QLabel(this);
    ErrorLabel->setObjectName(QStringLiteral("ErrorLabel"));
    ErrorLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QPalette red = ErrorLabel->palette();
    red.setColor(QPalette::WindowText, QColor(0xb0, 0x1c, 0x1c));
    ErrorLabel->setPalette(red);

    OKButton = new QPushButton(QStringLiteral("U redu"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setAutoDefault(false);
    CancelButton = new QPushButton(QStringLiteral("Otkaži"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ErrorLabel, 1);
    bottom->addWidget(OKButton);
    bottom->addWidget(CancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->addWidget(FormulaMemo, 1);
    layout->addLayout(inserts);
    layout->addLayout(sample);
    layout->addLayout(bottom);

    connect(FormulaMemo, &QPlainTextEdit::textChanged, this, &TMaterialsFormulaFrm::UpdateSampleResult);
    UpdateSampleResult();

    // At least 337 x 226, and never so small that a button, a sample value
    // or the result is cut off; it opens at 580 x 226 where that is enough.
    const QSize readable = layout->totalMinimumSize();
    setMinimumSize(readable.expandedTo(QSize(337, 226)));
    resize(layout->totalSizeHint().expandedTo(QSize(580, 226)));
    DialogPlacement::CenterOnScreen(this);
    FormulaMemo->setFocus();
}

QAction* TMaterialsFormulaFrm::makeInsertAction(const char* name, const QString& caption, const QString& text)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setData(text);
    connect(action, &QAction::triggered, this, [this, text] { InsertText(text); });
    addAction(action);
    return action;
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
