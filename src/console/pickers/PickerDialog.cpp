#include "console/pickers/PickerDialog.h"

#include "console/pickers/PickerFilterModel.h"
#include "host/HelpContext.h"
#include "ui_PickerDialog.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace console {

PickerDialog::PickerDialog(db::Connection& connection, const PickerSpec& spec, QWidget* parent)
    : QDialog(parent), m_model(new PickerTableModel(spec.columns, this)), m_filter(new PickerFilterModel(this))
{
    Ui::PickerDialog ui;
    ui.setupUi(this);
    m_search = ui.searchEdit;
    m_view = ui.pickerView;
    m_count = ui.countLabel;

    host::help::setContext(this, host::help::Picker);
    setObjectName(spec.objectName);
    setWindowTitle(spec.title);
    m_model->load(connection, spec.sql);
    m_filter->setSourceModel(m_model);

    m_search->installEventFilter(this);
    m_view->setModel(m_filter);
    // Fixed row heights: the view never measures its rows, however many there are.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    m_view->installEventFilter(this);
    for (int c = 0; c < spec.columns.size(); ++c) {
        m_view->setColumnHidden(c, spec.columns[c].title.isEmpty());
        m_view->setColumnWidth(c, spec.columns[c].width);
    }
    m_view->setSortingEnabled(true);
    m_view->sortByColumn(spec.sortColumn, Qt::AscendingOrder);

    // Enter is the search box's: neither button is a default one.
    connect(m_search, &QLineEdit::textChanged, this, &PickerDialog::filterChanged);
    connect(m_search, &QLineEdit::returnPressed, this, &PickerDialog::pick);
    connect(m_view, &QTableView::doubleClicked, this, &PickerDialog::pick);
    connect(ui.pickButton, &QPushButton::clicked, this, &PickerDialog::pick);
    connect(ui.cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    int width = 40;
    for (const PickerColumn& c : spec.columns)
        width += c.title.isEmpty() ? 0 : c.width;
    resize(qBound(360, width, 1100), 480);
    ensureCurrentRow();
    updateCount();
    m_search->setFocus();
}

int PickerDialog::visibleRowCount() const
{
    return m_filter->rowCount();
}

QVector<QVariant> PickerDialog::selectedValues() const
{
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return {};
    return m_model->row(m_filter->mapToSource(current).row());
}

void PickerDialog::pick()
{
    if (m_view->currentIndex().isValid())
        accept();
}

bool PickerDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == m_search) {
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            QCoreApplication::sendEvent(m_view, event);
            return true;
        default:
            break;
        }
    } else if (watched == m_view) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            pick();
            return true;
        }
        const bool plainText = !key->text().isEmpty() && key->text().at(0).isPrint()
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (plainText || key->key() == Qt::Key_Backspace) {
            m_search->setFocus();
            QCoreApplication::sendEvent(m_search, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PickerDialog::filterChanged(const QString& text)
{
    m_filter->setSearchText(text);
    // The best guess after typing is the first row left, wherever the cursor was.
    m_view->setCurrentIndex({});
    ensureCurrentRow();
    updateCount();
}

void PickerDialog::ensureCurrentRow()
{
    if (m_view->currentIndex().isValid() || m_filter->rowCount() == 0)
        return;
    int column = 0;
    while (column < m_filter->columnCount() && m_view->isColumnHidden(column))
        ++column;
    m_view->setCurrentIndex(m_filter->index(0, column));
}

void PickerDialog::updateCount()
{
    m_count->setText(QStringLiteral("%1 od %2").arg(m_filter->rowCount()).arg(m_model->rowCount()));
}

} // namespace console
