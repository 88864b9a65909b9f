#include "ui/SalesheetMaterialEditorUnit.h"

#include "data/SalesheetDMUnit.h"
#include "host/HelpContext.h"
#include "host/MessageBox.h"
#include "ui/DialogPlacement.h"
#include "ui/SalesheetMaterialFormulaUnit.h"
#include "ui_SalesheetMaterialEditorUnit.h"
#include "widgets/DbCheckBox.h"
#include "widgets/DbGrid.h"
#include "widgets/DbNavigator.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// The editor of an ask cell: a click anywhere in the cell ticks it.
class AskCheckBox : public widgets::DbCheckBox {
public:
    using widgets::DbCheckBox::DbCheckBox;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

} // namespace

// For as long as the dialog lives, every mouse-wheel event in the application
// becomes exactly one arrow key for the widget it was meant for: Up when the
// wheel turned up, Down otherwise (a zero or sideways delta included), so that
// the wheel steps through the records one at a time.
class TMaterialsEditorFrm::WheelAsArrowKeys : public QObject {
public:
    explicit WheelAsArrowKeys(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }
    ~WheelAsArrowKeys() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::Wheel || !watched->isWidgetType())
            return false;
        const auto* wheel = static_cast<QWheelEvent*>(e);
        QKeyEvent press(QEvent::KeyPress, wheel->angleDelta().y() > 0 ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(watched, &press);
        return true;
    }
};

TMaterialsEditorFrm::TMaterialsEditorFrm(QWidget* owner) : QDialog(owner), ApplicationEvents(new WheelAsArrowKeys(this))
{
    Ui::SalesheetMaterialEditorUnit ui;
    ui.setupUi(this);
    FormulaDBG = ui.FormulaDBG;
    FormulaDBN = ui.FormulaDBN;
    FormulaButton = ui.FormulaButton;
    CloseButton = ui.CloseButton;
    host::help::setContext(this, host::help::MaterialEditor);

    FormulaDBG->addColumn(QStringLiteral("materialname"), {}, 200).readOnly = true;
    FormulaDBG->addColumn(QStringLiteral("formula"), {}, 250).readOnly = true;
    // The check box below edits ask; the grid only shows it.
    widgets::DbGridColumn& ask = FormulaDBG->addColumn(QStringLiteral("ask"));
    ask.alignment = Qt::AlignHCenter;
    ask.readOnly = true;
    FormulaDBG->addColumn(QStringLiteral("comment"), {}, 110);
    // The grid's default width for ask leaves room for all four columns.
    FormulaDBG->horizontalHeader()->setDefaultSectionSize(80);
    FormulaDBG->horizontalHeader()->setStretchLastSection(true);
    FormulaDBG->horizontalHeader()->setSectionsMovable(false);
    // Bound after its columns are set, so that the grid starts on the current material.
    FormulaDBG->setDataSource(SalesheetDM->MaterialDS);
    FormulaDBG->setCancelOnExit(true);
    FormulaDBG->drawColumnCell = [this](QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i, db::Field& f) {
        return FormulaDBGDrawColumnCell(p, o, i, f);
    };
    FormulaDBG->onKeyDown = [this](QKeyEvent* e) {
        // Space ticks the check box of the ask cell, as a click does.
        if (e->key() != Qt::Key_Space || e->modifiers() != Qt::NoModifier || !DBCheckBox1->isVisible())
            return false;
        DBCheckBox1->click();
        return true;
    };
    connect(FormulaDBG, &widgets::DbGrid::currentColumnChanged, this, &TMaterialsEditorFrm::FormulaDBGColExit);

    // A child of the grid's cell area, so that it covers a cell exactly and
    // taking it is no exit from the grid; the grid keeps the keyboard.
    DBCheckBox1 = new AskCheckBox(FormulaDBG->viewport());
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    DBCheckBox1->setDataSource(SalesheetDM->MaterialDS, QStringLiteral("ask"));
    DBCheckBox1->setValueChecked(QStringLiteral("True"));
    DBCheckBox1->setValueUnchecked(QStringLiteral("False"));
    DBCheckBox1->setFocusPolicy(Qt::NoFocus);
    DBCheckBox1->setAutoFillBackground(true);
    DBCheckBox1->hide();
    connect(DBCheckBox1, &QCheckBox::clicked, this, &TMaterialsEditorFrm::DBCheckBox1Click);
    // The caption follows the record shown, not only the user's clicks.
    connect(DBCheckBox1, &QCheckBox::toggled, this, &TMaterialsEditorFrm::DBCheckBox1Click);
    DBCheckBox1Click();
    // The check box stays where it was drawn; a scroll or a new list puts it
    // back with the next drawing of the focused cell.
    connect(FormulaDBG->verticalScrollBar(), &QScrollBar::valueChanged, DBCheckBox1, &QWidget::hide);
    connect(FormulaDBG->horizontalScrollBar(), &QScrollBar::valueChanged, DBCheckBox1, &QWidget::hide);
    connect(FormulaDBG->horizontalHeader(), &QHeaderView::sectionResized, DBCheckBox1, &QWidget::hide);
    connect(SalesheetDM->MaterialZQ, &db::DataSet::layoutReset, DBCheckBox1, &QWidget::hide);

    FormulaDBN->setVisibleButtons(widgets::DbNavigator::AllButtons);
    FormulaDBN->setConfirmDelete(false);
    FormulaDBN->setDataSource(SalesheetDM->MaterialDS);

    connect(FormulaButton, &QPushButton::clicked, this, &TMaterialsEditorFrm::FormulaButtonClick);

    DialogPlacement::CenterOnScreen(this);
}

void TMaterialsEditorFrm::FormulaButtonClick()
{
    db::Query* materials = SalesheetDM->MaterialZQ;
    if (!materials->isActive() || materials->isEmpty())
        return;
    QString error;
    try {
        const qint32 parentId = SalesheetDM->MaterialZQparentid->asInteger();
        const qint32 productId = SalesheetDM->MaterialZQproductid->asInteger();
        TMaterialsFormulaFrm formula;
        formula.FormulaMemo->setPlainText(SalesheetDM->GetItemMaterialsFormula(parentId, productId));
        if (formula.exec() == QDialog::Accepted)
            SalesheetDM->SetItemMaterialsFormula(parentId, productId, formula.FormulaMemo->toPlainText());
    } catch (const db::Error& e) {
        error = e.message();
    }
    // The list is read again in every case, so that it shows what is stored.
    try {
        materials->refresh();
    } catch (const db::Error& e) {
        if (error.isEmpty())
            error = e.message();
    }
    if (!error.isEmpty())
        host::ShowError(error);
}

bool TMaterialsEditorFrm::FormulaDBGDrawColumnCell(QPainter* painter, const QStyleOptionViewItem& option,
                                                   const QModelIndex& index, db::Field& field)
{
    if (field.name().compare(DBCheckBox1->fieldName(), Qt::CaseInsensitive) != 0)
        return false;
    if (index == FormulaDBG->currentIndex()) {
        if (DBCheckBox1->geometry() != option.rect)
            DBCheckBox1->setGeometry(option.rect);
        if (!DBCheckBox1->isVisible())
            DBCheckBox1->show();
        return false;
    }
    QStyle* style = FormulaDBG->style();
    // The cell's own background (selection, alternate rows) under a check-box frame.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, FormulaDBG);
    QStyleOptionButton box;
    box.initFrom(FormulaDBG);
    const QRect inner = option.rect.adjusted(1, 1, -1, -1);
    const QSize indicator(style->pixelMetric(QStyle::PM_IndicatorWidth, &box, FormulaDBG),
                          style->pixelMetric(QStyle::PM_IndicatorHeight, &box, FormulaDBG));
    box.rect = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, indicator.boundedTo(inner.size()), inner);
    const QVariant value = field.dataSet().valueAt(index.row(), field.index());
    box.state = (box.state & ~QStyle::State_HasFocus) | (value.toBool() ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, FormulaDBG);
    return true;
}

void TMaterialsEditorFrm::FormulaDBGColExit(int, int previous)
{
    if (const db::Field* left = FormulaDBG->fieldOfColumn(previous);
        left && left->name().compare(DBCheckBox1->fieldName(), Qt::CaseInsensitive) == 0)
        DBCheckBox1->hide();
}

void TMaterialsEditorFrm::DBCheckBox1Click()
{
    DBCheckBox1->setText(DBCheckBox1->isChecked() ? QStringLiteral("Da") : QStringLiteral("Ne"));
}
