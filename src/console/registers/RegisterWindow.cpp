#include "console/registers/RegisterWindow.h"

#include "console/pickers/PickerFilterModel.h"
#include "console/pickers/PickerTableModel.h"
#include "console/registers/RecordDialog.h"
#include "db/Connection.h"
#include "host/HelpContext.h"
#include "host/MessageBox.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>

namespace console {

namespace {

QVector<PickerColumn> columnsOf(const RegisterSpec& spec)
{
    QVector<PickerColumn> columns{{{}, 0, PickerColumn::Kind::Number}};
    for (const RegisterField& f : spec.fields) {
        PickerColumn c;
        // Only what the list shows is searched.
        c.title = f.listWidth > 0 ? f.label : QString();
        c.width = f.listWidth;
        switch (f.kind) {
        case RegisterField::Kind::Text:
            c.kind = PickerColumn::Kind::Text;
            break;
        case RegisterField::Kind::Number:
            c.kind = PickerColumn::Kind::Number;
            break;
        case RegisterField::Kind::Amount:
            c.kind = PickerColumn::Kind::Amount;
            break;
        case RegisterField::Kind::Flag:
            c.kind = PickerColumn::Kind::Flag;
            break;
        }
        columns << c;
    }
    return columns;
}

} // namespace

RegisterWindow::RegisterWindow(RegisterContext context, RegisterSpec spec, QWidget* parent)
    : QMainWindow(parent),
      m_context(std::move(context)),
      m_store(*m_context.connection, std::move(spec)),
      m_model(new PickerTableModel(columnsOf(m_store.spec()), this)),
      m_filter(new PickerFilterModel(this)),
      m_search(new QLineEdit(this)),
      m_view(new QTableView(this)),
      m_count(new QLabel(this))
{
    host::help::setContext(this, m_store.spec().helpContext);
    const RegisterSpec& s = m_store.spec();
    setObjectName(s.objectName);
    setWindowTitle(s.title);
    setAttribute(Qt::WA_DeleteOnClose);
    if (const int active = s.indexOf(QStringLiteral("active")); active >= 0)
        m_model->setInactiveColumn(active + 1);
    m_filter->setSourceModel(m_model);

    m_search->setObjectName(QStringLiteral("searchEdit"));
    m_search->setPlaceholderText(QStringLiteral("Traži…"));
    m_search->setClearButtonEnabled(true);
    m_search->setMaximumWidth(320);
    m_search->installEventFilter(this);

    m_view->setObjectName(QStringLiteral("registerView"));
    m_view->setModel(m_filter);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(true);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->installEventFilter(this);
    const QVector<PickerColumn>& cols = m_model->columns();
    for (int c = 0; c < cols.size(); ++c) {
        m_view->setColumnHidden(c, cols[c].title.isEmpty());
        m_view->setColumnWidth(c, cols[c].width);
    }
    m_view->setSortingEnabled(true);
    m_view->sortByColumn(1, Qt::AscendingOrder);
    const QByteArray state = QSettings().value(settingsKey()).toByteArray();
    if (!state.isEmpty())
        m_view->horizontalHeader()->restoreState(state);
    setCentralWidget(m_view);

    m_menu = menuBar()->addMenu(QStringLiteral("&Šifarnik"));
    m_menu->setObjectName(QStringLiteral("registerMenu"));
    m_toolBar = addToolBar(QStringLiteral("Šifarnik"));
    m_toolBar->setObjectName(QStringLiteral("registerToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    auto action = [this](const char* name, const QString& text, const QString& icon, const QList<QKeySequence>& keys,
                         void (RegisterWindow::*slot)()) {
        auto* a = new QAction(QIcon::fromTheme(icon), text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, slot);
        m_menu->addAction(a);
        m_toolBar->addAction(a);
        return a;
    };
    m_new = action("newAction", QStringLiteral("&Novi"), QStringLiteral("document-new"), {QKeySequence(Qt::Key_Insert), QKeySequence::New},
                   &RegisterWindow::newRecord);
    m_edit = action("editAction", QStringLiteral("&Izmeni"), QStringLiteral("document-edit"), {QKeySequence(Qt::Key_F2)},
                    &RegisterWindow::editRecord);
    m_delete = action("deleteAction", QStringLiteral("O&briši"), QStringLiteral("edit-delete"), {QKeySequence(Qt::CTRL | Qt::Key_Delete)},
                      &RegisterWindow::deleteRecord);
    m_active = action("activeAction", QStringLiteral("&Aktivan"), QStringLiteral("dialog-ok"), {QKeySequence(Qt::CTRL | Qt::Key_A)},
                      &RegisterWindow::toggleActive);
    m_active->setCheckable(true);
    m_active->setVisible(s.indexOf(QStringLiteral("active")) >= 0);
    m_active->setToolTip(QStringLiteral("Neaktivan zapis se više ne nudi pri izboru, a ostaje na dokumentima."));
    m_refresh = action("refreshAction", QStringLiteral("O&sveži"), QStringLiteral("view-refresh"), {QKeySequence::Refresh},
                       &RegisterWindow::refreshList);
    m_toolBar->addSeparator();
    m_toolBar->addWidget(m_search);
    m_menu->addSeparator();
    // Further entries (import, export) go above the closing one.
    QAction* close = m_menu->addAction(QStringLiteral("&Zatvori"), this, &QWidget::close);
    close->setShortcut(QKeySequence::Close);

    statusBar()->addWidget(m_count, 1);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_filter->setSearchText(text);
        if (!m_view->currentIndex().isValid() && m_filter->rowCount() > 0)
            m_view->setCurrentIndex(m_filter->index(0, 1));
        updateCount();
        updateActions();
    });
    connect(m_search, &QLineEdit::returnPressed, this, &RegisterWindow::editRecord);
    connect(m_view, &QTableView::doubleClicked, this, &RegisterWindow::editRecord);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, &RegisterWindow::updateActions);

    guarded([this] { reload(); });
    resize(900, 560);
    m_search->setFocus();
}

RegisterWindow::~RegisterWindow()
{
    // Also when the main window takes this one with it, unclosed.
    saveColumns();
}

QString RegisterWindow::settingsKey() const
{
    return QStringLiteral("Registers/%1/columns").arg(m_store.spec().objectName);
}

void RegisterWindow::saveColumns() const
{
    QSettings().setValue(settingsKey(), m_view->horizontalHeader()->saveState());
}

void RegisterWindow::closeEvent(QCloseEvent* event)
{
    saveColumns();
    QMainWindow::closeEvent(event);
}

void RegisterWindow::guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (const db::Error& e) {
        host::ShowError(e.message());
    }
}

void RegisterWindow::refreshList()
{
    guarded([this] { reload(); });
}

void RegisterWindow::reload(std::optional<qint64> select)
{
    if (!select)
        select = currentId();
    m_model->load(*m_context.connection, m_store.listSql());
    if (!select || !selectId(*select)) {
        if (m_filter->rowCount() > 0)
            m_view->setCurrentIndex(m_filter->index(0, 1));
    }
    updateCount();
    updateActions();
}

std::optional<qint64> RegisterWindow::currentId() const
{
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    return m_model->row(m_filter->mapToSource(current).row()).value(0).toLongLong();
}

bool RegisterWindow::selectId(qint64 id)
{
    const int row = m_model->rowOfKey(id);
    if (row < 0)
        return false;
    const QModelIndex index = m_filter->mapFromSource(m_model->index(row, 1));
    if (!index.isValid())
        return false;
    m_view->setCurrentIndex(index);
    m_view->scrollTo(index);
    return true;
}

int RegisterWindow::visibleRowCount() const
{
    return m_filter->rowCount();
}

QVector<qint64> RegisterWindow::shownIds() const
{
    QVector<qint64> ids;
    ids.reserve(m_filter->rowCount());
    for (int r = 0; r < m_filter->rowCount(); ++r)
        ids << m_model->row(m_filter->mapToSource(m_filter->index(r, 0)).row()).value(0).toLongLong();
    return ids;
}

void RegisterWindow::updateCount()
{
    m_count->setText(QStringLiteral("%1 od %2").arg(m_filter->rowCount()).arg(m_model->rowCount()));
}

void RegisterWindow::updateActions()
{
    const bool any = currentId().has_value();
    m_edit->setEnabled(any);
    m_delete->setEnabled(any);
    m_active->setEnabled(any);
    const int active = m_store.spec().indexOf(QStringLiteral("active"));
    if (any && active >= 0) {
        const int row = m_filter->mapToSource(m_view->currentIndex()).row();
        m_active->setChecked(m_model->row(row).value(active + 1).toBool());
    }
}

void RegisterWindow::openDialog(std::optional<qint64> id)
{
    guarded([&] {
        RecordDialog dialog(m_store, id, this);
        extendDialog(dialog);
        const auto previous = dialog.beforeSave;
        dialog.beforeSave = [this, previous] {
            checkMayChange();
            if (previous)
                previous();
        };
        if (m_runner)
            m_runner(dialog);
        else
            dialog.exec();
        // Also a cancelled form may have written (a product saved before its
        // materials were opened).
        if (dialog.id())
            reload(dialog.id());
    });
}

void RegisterWindow::newRecord()
{
    openDialog(std::nullopt);
}

void RegisterWindow::editRecord()
{
    if (const auto id = currentId())
        openDialog(id);
}

QStringList RegisterWindow::usage(qint64 id)
{
    return m_context.usage(m_store.spec().usageTable, id);
}

void RegisterWindow::deleteRecord()
{
    const auto id = currentId();
    if (!id)
        return;
    guarded([&] {
        checkMayChange();
        const QString name = m_store.nameOf(*id);
        if (!host::ShowConfirmation(QStringLiteral("Obrisati „%1“?").arg(name)))
            return;
        m_store.remove(*id, usage(*id), [this, id] { beforeDelete(*id); });
        reload();
    });
}

void RegisterWindow::toggleActive()
{
    const auto id = currentId();
    if (!id)
        return;
    guarded([&] {
        checkMayChange();
        const int active = m_store.spec().indexOf(QStringLiteral("active"));
        const int row = m_filter->mapToSource(m_view->currentIndex()).row();
        const bool makeActive = !m_model->row(row).value(active + 1).toBool();
        beforeActiveChange(*id, makeActive);
        m_store.setActive(*id, makeActive);
        reload(id);
    });
    updateActions();
}

bool RegisterWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == m_search) {
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            QCoreApplication::sendEvent(m_view, event);
            return true;
        case Qt::Key_Escape:
            if (!m_search->text().isEmpty()) {
                m_search->clear();
                return true;
            }
            close();
            return true;
        default:
            break;
        }
    } else if (watched == m_view) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            editRecord();
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            deleteRecord();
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
    return QMainWindow::eventFilter(watched, event);
}

} // namespace console
