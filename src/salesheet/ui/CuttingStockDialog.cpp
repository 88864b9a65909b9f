#include "ui/CuttingStockDialog.h"

#include "db/Connection.h"
#include "db/Error.h"
#include "host/HelpContext.h"
#include "host/MessageBox.h"
#include "ui_CuttingStockDialog.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int kLargestSize = 100000;
const QString kUnlimited = QStringLiteral("neograničeno");

// A number in a cell is typed anew, not added to: the table moves the focus
// into it without the selection a spin box gives itself on Tab.
class CellSpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        QSpinBox::focusInEvent(e);
        QTimer::singleShot(0, this, &QSpinBox::selectAll);
    }
};

QSpinBox* sizeBox(int value, QWidget* parent)
{
    auto* spin = new CellSpinBox(parent);
    spin->setRange(0, kLargestSize);
    spin->setValue(value);
    spin->setFrame(false);
    return spin;
}

} // namespace

CuttingStockDialog::CuttingStockDialog(db::Connection& connection, qint64 productId, const QString& productName,
    QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CuttingStockDialog>()), m_connection(connection),
      m_productId(productId)
{
    m_ui->setupUi(this);
    host::help::setContext(this, host::help::CuttingPlan);
    setWindowTitle(QStringLiteral("Zaliha i sečenje – %1").arg(productName));
    m_ui->Buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("U redu"));
    m_ui->Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Otkaži"));
    QTableWidget* table = m_ui->StockTable;
    table->setColumnCount(5);
    table->setHorizontalHeaderLabels({QStringLiteral("Vrsta"), QStringLiteral("Širina"), QStringLiteral("Visina"),
        QStringLiteral("Na zalihi"), QStringLiteral("Napomena")});
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setColumnWidth(QuantityColumn, 120);

    connect(m_ui->CutCheck, &QCheckBox::toggled, this, &CuttingStockDialog::updateEnabled);
    connect(m_ui->AddSheetBtn, &QPushButton::clicked, this, [this] { addRow({0, 3210, 2250, -1, false, {}}); });
    connect(m_ui->AddOffcutBtn, &QPushButton::clicked, this, [this] { addRow({0, 0, 0, 1, true, {}}); });
    connect(m_ui->RemoveBtn, &QPushButton::clicked, this, &CuttingStockDialog::removeCurrentRow);
    connect(m_ui->Buttons, &QDialogButtonBox::accepted, this, &CuttingStockDialog::accept);
    connect(m_ui->Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    load();
}

CuttingStockDialog::~CuttingStockDialog() = default;

void CuttingStockDialog::load()
{
    CuttingStore store(m_connection);
    bool cut = false;
    const cutting::Settings s = store.settings(m_productId, &cut);
    m_ui->CutCheck->setChecked(cut);
    m_ui->TrimSpin->setValue(s.trim);
    m_ui->KerfSpin->setValue(s.kerf);
    m_ui->MinStripSpin->setValue(s.minStrip);
    m_ui->StagesCombo->setCurrentText(QString::number(s.stages));
    m_ui->MinOffcutSpin->setValue(s.minOffcut);
    m_ui->TimeSpin->setValue(s.timeLimitSeconds);
    m_ui->RotateCheck->setChecked(s.allowRotation);
    const QVector<CuttingStockRow> stored = store.stock(m_productId);
    for (const CuttingStockRow& r : stored)
        addRow(r);
    m_storedRows = int(stored.size());
    updateEnabled();
}

void CuttingStockDialog::addRow(const CuttingStockRow& row)
{
    QTableWidget* table = m_ui->StockTable;
    const int at = table->rowCount();
    table->insertRow(at);
    auto* kind = new QTableWidgetItem(row.offcut ? QStringLiteral("ostatak") : QStringLiteral("tabla"));
    kind->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    kind->setData(Qt::UserRole, row.id);
    kind->setData(Qt::UserRole + 1, row.offcut);
    table->setItem(at, KindColumn, kind);
    table->setCellWidget(at, WidthColumn, sizeBox(row.width, table));
    table->setCellWidget(at, HeightColumn, sizeBox(row.height, table));
    QSpinBox* count = sizeBox(row.quantity, table);
    // The lowest value stands for a stock that never runs out.
    count->setMinimum(-1);
    count->setSpecialValueText(kUnlimited);
    count->setValue(row.quantity < 0 ? -1 : row.quantity);
    table->setCellWidget(at, QuantityColumn, count);
    auto* comment = new QLineEdit(row.comment, table);
    comment->setFrame(false);
    comment->setMaxLength(100);
    table->setCellWidget(at, CommentColumn, comment);
    table->setCurrentCell(at, WidthColumn);
    updateEnabled();
    if (row.id == 0) {
        // What the user types first replaces the proposed width.
        QSpinBox* width = sizeSpin(at, WidthColumn);
        width->setFocus();
        width->selectAll();
    }
}

QSpinBox* CuttingStockDialog::sizeSpin(int row, int column) const
{
    return qobject_cast<QSpinBox*>(m_ui->StockTable->cellWidget(row, column));
}

QVector<CuttingStockRow> CuttingStockDialog::rows() const
{
    QVector<CuttingStockRow> out;
    const QTableWidget* table = m_ui->StockTable;
    for (int r = 0; r < table->rowCount(); ++r) {
        const QTableWidgetItem* kind = table->item(r, KindColumn);
        out.push_back({kind->data(Qt::UserRole).toLongLong(), sizeSpin(r, WidthColumn)->value(),
            sizeSpin(r, HeightColumn)->value(), sizeSpin(r, QuantityColumn)->value(),
            kind->data(Qt::UserRole + 1).toBool(),
            qobject_cast<QLineEdit*>(table->cellWidget(r, CommentColumn))->text().trimmed()});
    }
    return out;
}

void CuttingStockDialog::removeCurrentRow()
{
    const int row = m_ui->StockTable->currentRow();
    if (row >= 0)
        m_ui->StockTable->removeRow(row);
    updateEnabled();
}

void CuttingStockDialog::updateEnabled()
{
    const bool cut = m_ui->CutCheck->isChecked();
    m_ui->SettingsBox->setEnabled(cut);
    m_ui->StockBox->setEnabled(cut);
    m_ui->RemoveBtn->setEnabled(m_ui->StockTable->rowCount() > 0);
}

void CuttingStockDialog::accept()
{
    const bool cut = m_ui->CutCheck->isChecked();
    if (!cut && m_storedRows > 0
        && !host::ShowConfirmation(QStringLiteral("Proizvod se više ne seče iz tabli i gubi svoju zalihu (%1). "
                                                  "Nastaviti?")
                                       .arg(m_storedRows)))
        return;
    cutting::Settings s;
    s.trim = m_ui->TrimSpin->value();
    s.kerf = m_ui->KerfSpin->value();
    s.minStrip = m_ui->MinStripSpin->value();
    s.stages = m_ui->StagesCombo->currentText().toInt();
    s.minOffcut = m_ui->MinOffcutSpin->value();
    s.timeLimitSeconds = m_ui->TimeSpin->value();
    s.allowRotation = m_ui->RotateCheck->isChecked();
    try {
        CuttingStore(m_connection).saveProduct(m_productId, cut, s, rows());
    } catch (const db::Error& e) {
        host::ShowError(e.message());
        return;
    }
    QDialog::accept();
}
