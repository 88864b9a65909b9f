#include "widgets/DbGrid.h"

#include "db/DataSetModel.h"
#include "widgets/MessageHooks.h"

#include <QAction>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QTimer>

namespace widgets {

// The dataset's model with the grid's titles, alignment and read-only columns.
class DbGridModel : public db::DataSetModel {
public:
    DbGridModel(db::DataSet* ds, DbGrid* grid) : db::DataSetModel(ds, grid), m_grid(grid) {}

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::TextAlignmentRole)
            return db::DataSetModel::data(index, role);
        const DbGridColumn* c = m_grid->columnAtView(index.column());
        if (c && c->alignment)
            return int(c->alignment | Qt::AlignVCenter);
        const db::Field* f = fieldOfColumn(index.column());
        if (!f)
            return {};
        switch (f->type()) {
        case db::FieldType::Integer:
        case db::FieldType::Id:
        case db::FieldType::Double:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case db::FieldType::Boolean:
            return int(Qt::AlignHCenter | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            if (const DbGridColumn* c = m_grid->columnAtView(section); c && !c->title.isEmpty())
                return c->title;
        return db::DataSetModel::headerData(section, o, role);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags fl = db::DataSetModel::flags(index);
        if (const DbGridColumn* c = m_grid->columnAtView(index.column()); c && c->readOnly)
            fl &= ~Qt::ItemIsEditable;
        return fl;
    }

private:
    DbGrid* m_grid;
};

// Cell editors (a line edit, or an editable combo box for a pick list) that
// write through the field, and the owner-draw hook.
class DbGridDelegate : public QStyledItemDelegate {
public:
    explicit DbGridDelegate(DbGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const DbGridColumn* c = m_grid->columnAtView(index.column());
        db::Field* f = m_grid->m_model ? m_grid->m_model->fieldOfColumn(index.column()) : nullptr;
        if (!f || m_grid->m_readOnly)
            return nullptr;
        QWidget* editor;
        if (c && !c->pickList.isEmpty()) {
            auto* combo = new QComboBox(parent);
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->addItems(c->pickList);
            // The column may be narrow; the choices are read whole.
            int widest = 0;
            for (const QString& choice : c->pickList)
                widest = std::max(widest, combo->view()->fontMetrics().horizontalAdvance(choice));
            combo->view()->setMinimumWidth(widest + 2 * combo->view()->frameWidth()
                                           + combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 16);
            connect(combo, &QComboBox::editTextChanged, m_grid, [this] { m_grid->cellEdited(); });
            editor = combo;
        } else {
            auto* line = new QLineEdit(parent);
            line->setFrame(false);
            if (f->size() > 0)
                line->setMaxLength(f->size());
            connect(line, &QLineEdit::textEdited, m_grid, [this] { m_grid->cellEdited(); });
            editor = line;
        }
        m_grid->installEditorFilter(editor);
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QString text = index.data(Qt::EditRole).toString();
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const QSignalBlocker quiet(combo);
            combo->setEditText(text);
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setText(text);
            line->selectAll();
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        db::DataSet* ds = m_grid->dataSet();
        db::Field* f = m_grid->m_model ? m_grid->m_model->fieldOfColumn(index.column()) : nullptr;
        if (!ds || !f)
            return;
        QString text;
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            text = combo->currentText();
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            text = line->text();
        if (text == index.data(Qt::EditRole).toString())
            return;
        try {
            if (index.row() != ds->recNo())
                ds->setRecNo(index.row());
            if (!ds->isEditing())
                ds->edit();
            f->setText(text);
            m_grid->m_touched = true;
        } catch (const db::Error& e) {
            showError(e.message());
        }
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (m_grid->drawColumnCell && m_grid->m_model)
            if (db::Field* f = m_grid->m_model->fieldOfColumn(index.column())) {
                QStyleOptionViewItem opt = option;
                initStyleOption(&opt, index);
                if (m_grid->drawColumnCell(painter, opt, index, *f))
                    return;
            }
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    DbGrid* m_grid;
};

DbGrid::DbGrid(QWidget* parent)
    : QTableView(parent), m_columnsAction(new QAction(QStringLiteral("Kolone..."), this)), m_columnsMenu(new QMenu(this))
{
    setItemDelegate(new DbGridDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->viewport()->installEventFilter(this);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // Widths the user sets survive the model resets of appends and deletes.
        if (m_applying || size <= 0 || horizontalHeader()->isSectionHidden(logical))
            return;
        const int c = toGrid(logical);
        if (c >= 0)
            m_columns[c].width = size;
    });
    connect(m_columnsAction, &QAction::triggered, this, [this] { columnsMenu()->popup(QCursor::pos()); });
}

DbGrid::~DbGrid()
{
    if (m_attached)
        m_attached->removeInputWriter(this);
}

void DbGrid::setDataSource(db::DataSource* source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source)
        connect(source, &db::DataSource::dataSetChanged, this, &DbGrid::attach);
    attach();
}

void DbGrid::attach()
{
    for (const auto& link : std::as_const(m_links))
        disconnect(link);
    m_links.clear();
    if (m_attached)
        m_attached->removeInputWriter(this);
    m_attached = m_source ? m_source->dataSet() : nullptr;
    m_gridInsert = m_touched = false;
    rebuildModel();
    if (db::DataSet* ds = m_attached) {
        // A post from a navigator's button or a form's action saves what is
        // typed in the open cell, not the value it had before.
        ds->addInputWriter(this, [this] { writeOpenEditor(); });
        // Connected after the model's own handlers, so the model is current here.
        m_links << connect(ds, &db::DataSet::scrolled, this, &DbGrid::syncCurrent);
        m_links << connect(ds, &db::DataSet::readFailed, this, [](const QString& message) { showError(message); });
        m_links << connect(ds, &db::DataSet::stateChanged, this, [this](db::DataSet::State s) {
            if (s == db::DataSet::State::Browse || s == db::DataSet::State::Inactive)
                m_gridInsert = m_touched = false;
        });
    }
}

void DbGrid::rebuildModel()
{
    QAbstractItemModel* oldModel = model();
    QItemSelectionModel* oldSelection = selectionModel();
    m_model = nullptr;
    if (db::DataSet* ds = m_attached) {
        m_model = new DbGridModel(ds, this);
        if (!m_autoColumns) {
            QStringList names;
            for (const DbGridColumn& c : std::as_const(m_columns))
                names << c.fieldName;
            m_model->setColumns(names);
        }
        connect(m_model, &QAbstractItemModel::modelReset, this, &DbGrid::afterReset);
    }
    setModel(m_model);
    delete oldSelection;
    delete oldModel;
    afterReset();
}

void DbGrid::afterReset()
{
    if (m_autoColumns && m_model) {
        // Columns follow the dataset's fields; visibility chosen by name stays.
        QVector<DbGridColumn> columns;
        for (const QString& name : m_model->columns()) {
            const int old = columnOf(name);
            DbGridColumn c{name};
            c.visible = !m_hiddenByUser.contains(name, Qt::CaseInsensitive);
            columns << (old >= 0 ? m_columns[old] : c);
        }
        m_columns = columns;
    }
    applyLayout();
    syncCurrent();
}

void DbGrid::applyLayout()
{
    if (!m_model)
        return;
    const QScopedValueRollback guard(m_applying, true);
    QHeaderView* h = horizontalHeader();
    for (int v = 0; v < m_model->columnCount(); ++v) {
        const DbGridColumn* c = columnAtView(v);
        if (!c)
            continue;
        h->resizeSection(v, c->width > 0 ? c->width : h->defaultSectionSize());
        setColumnHidden(v, !c->visible);
    }
}

DbGridColumn& DbGrid::addColumn(const QString& fieldName, const QString& title, int width)
{
    if (m_autoColumns)
        m_columns.clear();
    m_autoColumns = false;
    DbGridColumn c;
    c.fieldName = fieldName;
    c.title = title;
    c.width = width;
    m_columns << c;
    applyColumns();
    return m_columns.last();
}

void DbGrid::setColumns(const QVector<DbGridColumn>& columns)
{
    m_columns = columns;
    m_autoColumns = columns.isEmpty();
    applyColumns();
}

void DbGrid::applyColumns()
{
    if (!m_model)
        return;
    if (m_autoColumns) {
        applyLayout();
        return;
    }
    QStringList names;
    for (const DbGridColumn& c : std::as_const(m_columns))
        names << c.fieldName;
    // setColumns resets the model, which lays the columns out again.
    m_model->setColumns(names);
}

int DbGrid::columnOf(const QString& fieldName) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void DbGrid::setPickList(const QString& fieldName, const QStringList& choices)
{
    const int c = columnOf(fieldName);
    if (c >= 0)
        m_columns[c].pickList = choices;
}

int DbGrid::toView(int column) const
{
    if (!m_model || column < 0 || column >= m_columns.size())
        return -1;
    return int(m_model->columns().indexOf(m_columns[column].fieldName));
}

int DbGrid::toGrid(int viewColumn) const
{
    if (!m_model || viewColumn < 0 || viewColumn >= m_model->columns().size())
        return -1;
    return columnOf(m_model->columns()[viewColumn]);
}

const DbGridColumn* DbGrid::columnAtView(int viewColumn) const
{
    const int c = toGrid(viewColumn);
    return c >= 0 ? &m_columns[c] : nullptr;
}

db::Field* DbGrid::fieldOfColumn(int column) const
{
    return m_model ? m_model->fieldOfColumn(toView(column)) : nullptr;
}

db::Field* DbGrid::selectedField() const
{
    return m_model ? m_model->fieldOfColumn(currentIndex().column()) : nullptr;
}

int DbGrid::currentColumn() const
{
    return toGrid(currentIndex().column());
}

void DbGrid::setReadOnly(bool readOnly)
{
    if (readOnly && state() == QAbstractItemView::EditingState)
        if (QWidget* editor = indexWidget(currentIndex()))
            closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    m_readOnly = readOnly;
    if (m_model)
        m_model->setReadOnly(readOnly);
    viewport()->update();
}

void DbGrid::syncCurrent()
{
    db::DataSet* ds = m_attached;
    if (!ds || !m_model || !selectionModel())
        return;
    const int row = ds->isActive() ? ds->recNo() : -1;
    if (row < 0 || row >= m_model->rowCount())
        return;
    int column = currentIndex().isValid() ? currentIndex().column() : m_lastColumn;
    if (column < 0 || column >= m_model->columnCount() || isColumnHidden(column)) {
        column = 0;
        while (column < m_model->columnCount() - 1 && isColumnHidden(column))
            ++column;
    }
    const QModelIndex target = m_model->index(row, column);
    if (target != currentIndex()) {
        const QScopedValueRollback guard(m_syncing, true);
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    }
    scrollTo(target);
}

void DbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (current.isValid())
        m_lastColumn = current.column();
    if (current.column() != previous.column())
        emit currentColumnChanged(toGrid(current.column()), toGrid(previous.column()));
    db::DataSet* ds = m_attached;
    if (m_syncing || !current.isValid() || !ds || !ds->isActive() || current.row() == ds->recNo())
        return;
    const QScopedValueRollback guard(m_syncing, true);
    const int target = current.row();
    try {
        // Moving posts a pending edit first.
        ds->setRecNo(target);
    } catch (const db::Error& e) {
        showError(e.message());
        // Back to the record that stays in editing, once the view has finished the move.
        QTimer::singleShot(0, this, &DbGrid::syncCurrent);
    }
}

DbGrid::Leave DbGrid::leaveRow()
{
    db::DataSet* ds = m_attached;
    if (!ds || !ds->isEditing())
        return Leave::Left;
    try {
        if (ds->state() == db::DataSet::State::Insert && m_gridInsert && !m_touched) {
            ds->cancel();
            return Leave::Dropped;
        }
        ds->post();
    } catch (const db::Error& e) {
        showError(e.message());
        return Leave::Refused;
    }
    return Leave::Left;
}

void DbGrid::startNew(bool append)
{
    db::DataSet* ds = m_attached;
    if (!ds || !ds->isActive() || m_readOnly || leaveRow() == Leave::Refused)
        return;
    try {
        if (append)
            ds->append();
        else
            ds->insert();
        m_gridInsert = true;
        m_touched = false;
    } catch (const db::Error& e) {
        showError(e.message());
    }
}

void DbGrid::deleteRecord()
{
    db::DataSet* ds = m_attached;
    if (!ds || !ds->isActive() || ds->isEmpty() || m_readOnly)
        return;
    if (!confirm(deleteRecordQuestion()))
        return;
    try {
        ds->remove();
    } catch (const db::Error& e) {
        showError(e.message());
    }
}

void DbGrid::cellEdited()
{
    db::DataSet* ds = m_attached;
    if (!ds || ds->isEditing() || m_readOnly)
        return;
    try {
        ds->edit();
    } catch (const db::Error& e) {
        showError(e.message());
    }
}

void DbGrid::writeOpenEditor()
{
    db::DataSet* ds = m_attached;
    const QModelIndex index = currentIndex();
    QWidget* editor = index.isValid() ? indexWidget(index) : nullptr;
    db::Field* f = m_model ? m_model->fieldOfColumn(index.column()) : nullptr;
    if (!editor || !f || !ds || !ds->isEditing() || index.row() != ds->recNo() || m_readOnly)
        return;
    QString text;
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        text = combo->currentText();
    else if (auto* line = qobject_cast<QLineEdit*>(editor))
        text = line->text();
    else
        return;
    if (text == index.data(Qt::EditRole).toString())
        return;
    f->setText(text);
    m_touched = true;
}

int DbGrid::firstEditableColumn() const
{
    if (!m_model)
        return -1;
    const int row = std::max(0, currentIndex().row());
    for (int v = 0; v < m_model->columnCount(); ++v)
        if (!isColumnHidden(v) && (m_model->flags(m_model->index(row, v)) & Qt::ItemIsEditable))
            return v;
    return -1;
}

void DbGrid::focusFirstEditableCell()
{
    db::DataSet* ds = m_attached;
    const int column = firstEditableColumn();
    setFocus(Qt::OtherFocusReason);
    if (!ds || !ds->isActive() || column < 0 || ds->recNo() < 0 || ds->recNo() >= m_model->rowCount())
        return;
    const QModelIndex target = m_model->index(ds->recNo(), column);
    const QScopedValueRollback guard(m_syncing, true);
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    scrollTo(target);
}

bool DbGrid::postRowOnEnter()
{
    db::DataSet* ds = m_attached;
    if (!m_enterPostsRow || !ds || !ds->isActive() || !ds->isEditing() || m_readOnly)
        return false;
    if (leaveRow() == Leave::Refused)
        return true;
    try {
        if (ds->recNo() < ds->recordCount() - 1 || ds->isFetching())
            ds->next();
    } catch (const db::Error& error) {
        showError(error.message());
    }
    focusFirstEditableCell();
    return true;
}

void DbGrid::keyPressEvent(QKeyEvent* e)
{
    if (onKeyDown && onKeyDown(e))
        return;
    db::DataSet* ds = m_attached;
    const bool active = ds && ds->isActive();
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods == Qt::NoModifier && postRowOnEnter()) {
            e->accept();
            return;
        }
        break;
    case Qt::Key_Escape:
        if (active && ds->isEditing()) {
            ds->cancel();
            e->accept();
            return;
        }
        break;
    case Qt::Key_Down:
        // On the last record read so far, the next piece comes at once.
        if (active && mods == Qt::NoModifier && ds->isBrowsing() && ds->isFetching()
            && ds->recNo() == ds->recordCount() - 1) {
            try {
                ds->next();
            } catch (const db::Error& error) {
                showError(error.message());
            }
            e->accept();
            return;
        }
        if (active && mods == Qt::NoModifier && (ds->isEmpty() || ds->recNo() == ds->recordCount() - 1)) {
            const bool fresh = ds->state() == db::DataSet::State::Insert && m_gridInsert && !m_touched;
            if (!m_readOnly && !fresh)
                startNew(true);
            e->accept();
            return;
        }
        [[fallthrough]];
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // A row that cannot be posted keeps the cursor; dropping an untouched
        // new row is itself the move.
        if (active && ds->isEditing() && leaveRow() != Leave::Left) {
            e->accept();
            return;
        }
        break;
    case Qt::Key_Insert:
        if (mods == Qt::NoModifier) {
            startNew(false);
            e->accept();
            return;
        }
        break;
    case Qt::Key_Delete:
        if (mods == Qt::ControlModifier) {
            deleteRecord();
            e->accept();
            return;
        }
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(e);
}

void DbGrid::mousePressEvent(QMouseEvent* e)
{
    db::DataSet* ds = m_attached;
    const QModelIndex at = indexAt(e->position().toPoint());
    if (ds && ds->isEditing() && at.isValid() && at.row() != ds->recNo() && leaveRow() == Leave::Refused)
        return;
    QTableView::mousePressEvent(e);
}

void DbGrid::focusOutEvent(QFocusEvent* e)
{
    QTableView::focusOutEvent(e);
    db::DataSet* ds = m_attached;
    const QWidget* next = QApplication::focusWidget();
    // The cell editor, a menu or another window taking the focus is no exit.
    if (!m_cancelOnExit || !ds || (next && isAncestorOf(next)) || e->reason() == Qt::PopupFocusReason
        || e->reason() == Qt::ActiveWindowFocusReason)
        return;
    if (ds->state() == db::DataSet::State::Insert && m_gridInsert && !m_touched)
        ds->cancel();
}

void DbGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    QTableView::mouseDoubleClickEvent(e);
    const Cell c = cellAt(mapFromGlobal(e->globalPosition().toPoint()));
    emit doubleClicked(c.row, c.column);
}

bool DbGrid::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == horizontalHeader()->viewport()) {
        if (e->type() == QEvent::MouseButtonDblClick) {
            const auto* me = static_cast<QMouseEvent*>(e);
            const Cell c = cellAt(mapFromGlobal(me->globalPosition().toPoint()));
            emit doubleClicked(c.row, c.column);
        }
        return QTableView::eventFilter(watched, e);
    }
    if (e->type() == QEvent::KeyPress) {
        auto* editor = qobject_cast<QWidget*>(watched);
        auto* ke = static_cast<QKeyEvent*>(e);
        const bool rowKey = ke->key() == Qt::Key_Up || ke->key() == Qt::Key_Down || ke->key() == Qt::Key_PageUp
            || ke->key() == Qt::Key_PageDown;
        const auto* combo = qobject_cast<QComboBox*>(watched);
        const bool enter = (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
            && (ke->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (enter && m_enterPostsRow && !(combo && combo->view()->isVisible())) {
            // The typed value goes into the record first, so the row is
            // edited even when this was the first key that changed it.
            commitData(editor);
            if (m_attached && m_attached->isEditing()) {
                closeEditor(editor, QAbstractItemDelegate::NoHint);
                setFocus();
                postRowOnEnter();
                return true;
            }
        }
        if (rowKey && !(ke->modifiers() & Qt::AltModifier) && !(combo && combo->view()->isVisible())) {
            // Up and Down leave the cell for the row above or below, as in the grid.
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
            setFocus();
            keyPressEvent(ke);
            return true;
        }
        if (onKeyDown && onKeyDown(ke))
            return true;
    }
    return QTableView::eventFilter(watched, e);
}

void DbGrid::installEditorFilter(QWidget* editor)
{
    editor->installEventFilter(this);
}

DbGrid::Cell DbGrid::cellAt(const QPoint& pos) const
{
    Cell c;
    const QPoint inViewport = viewport()->mapFrom(this, pos);
    const int viewColumn = columnAt(inViewport.x());
    c.column = viewColumn < 0 ? -1 : toGrid(viewColumn);
    if (pos.y() < viewport()->geometry().top()) {
        c.row = 0;
        return c;
    }
    const int row = rowAt(inViewport.y());
    c.row = row < 0 ? -1 : row + 1;
    return c;
}

void DbGrid::setColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].visible = visible;
    const int v = toView(column);
    if (v >= 0) {
        const QScopedValueRollback guard(m_applying, true);
        setColumnHidden(v, !visible);
        if (visible)
            horizontalHeader()->resizeSection(
                v, m_columns[column].width > 0 ? m_columns[column].width : horizontalHeader()->defaultSectionSize());
    }
    saveColumnVisibility();
}

bool DbGrid::isColumnVisible(int column) const
{
    return column >= 0 && column < m_columns.size() && m_columns[column].visible;
}

QMenu* DbGrid::columnsMenu()
{
    m_columnsMenu->clear();
    int visibleCount = 0;
    for (const DbGridColumn& c : std::as_const(m_columns))
        visibleCount += c.visible ? 1 : 0;
    for (int i = 0; i < m_columns.size(); ++i) {
        const DbGridColumn& c = m_columns[i];
        const db::Field* f = m_attached ? m_attached->findField(c.fieldName) : nullptr;
        QString title = c.title.isEmpty() ? (f ? f->label() : c.fieldName) : c.title;
        QAction* a = m_columnsMenu->addAction(title);
        a->setCheckable(true);
        a->setChecked(c.visible);
        a->setEnabled(!(c.visible && visibleCount == 1));
        connect(a, &QAction::toggled, this, [this, i](bool on) { setColumnVisible(i, on); });
    }
    return m_columnsMenu;
}

QString DbGrid::settingsKey() const
{
    if (!m_settingsKey.isEmpty())
        return m_settingsKey;
    if (objectName().isEmpty())
        return {};
    // The nearest ancestor of the application's own making names the form.
    for (const QObject* p = parent(); p; p = p->parent()) {
        const QString cls = QString::fromLatin1(p->metaObject()->className());
        if (!cls.startsWith(QLatin1Char('Q')))
            return cls + QLatin1Char('/') + objectName();
    }
    return objectName();
}

void DbGrid::saveColumnVisibility()
{
    const QString key = settingsKey();
    if (key.isEmpty())
        return;
    // Names of columns this grid does not show now stay remembered.
    QStringList hidden;
    for (const QString& name : std::as_const(m_hiddenByUser))
        if (columnOf(name) < 0)
            hidden << name;
    for (const DbGridColumn& c : std::as_const(m_columns))
        if (!c.visible)
            hidden << c.fieldName;
    m_hiddenByUser = hidden;
    QSettings().setValue(QStringLiteral("DbGrid/%1/hidden").arg(key), hidden);
}

void DbGrid::restoreColumnVisibility()
{
    m_restored = true;
    const QString key = settingsKey();
    if (key.isEmpty())
        return;
    const QString settingsName = QStringLiteral("DbGrid/%1/hidden").arg(key);
    QSettings settings;
    if (!settings.contains(settingsName))
        return;
    m_hiddenByUser = settings.value(settingsName).toStringList();
    bool anyVisible = false;
    for (DbGridColumn& c : m_columns) {
        c.visible = !m_hiddenByUser.contains(c.fieldName, Qt::CaseInsensitive);
        anyVisible = anyVisible || c.visible;
    }
    if (!anyVisible && !m_columns.isEmpty())
        m_columns.first().visible = true;
    applyLayout();
}

void DbGrid::showEvent(QShowEvent* e)
{
    QTableView::showEvent(e);
    if (!m_restored)
        restoreColumnVisibility();
}

} // namespace widgets
