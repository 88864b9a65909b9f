#pragma once

#include "console/registers/RegisterContext.h"
#include "console/registers/RegisterStore.h"

#include <QMainWindow>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class QToolBar;

namespace console {

class PickerFilterModel;
class PickerTableModel;
class RecordDialog;

// The window of one register: the records in a list that filters as the user
// types (marks of č, ć, š, ž, đ optional) and sorts by any column, and a form
// for one record. The list remembers its column widths. Records in use are not
// deleted; they can be made inactive, and the pickers then leave them out.
// Its "Šifarnik" menu and tool bar take further entries (import, export).
class RegisterWindow : public QMainWindow {
    Q_OBJECT
public:
    RegisterWindow(RegisterContext context, RegisterSpec spec, QWidget* parent = nullptr);
    ~RegisterWindow() override;

    QMenu* menu() const { return m_menu; }
    QToolBar* toolBar() const { return m_toolBar; }
    QLineEdit* searchEdit() const { return m_search; }
    QTableView* view() const { return m_view; }
    RegisterStore& store() { return m_store; }
    const RegisterContext& context() const { return m_context; }

    // Reads the list again, the given record (or the current one) staying current.
    void reload(std::optional<qint64> select = {});
    // The key of the current row; none when no row is current.
    std::optional<qint64> currentId() const;
    // Makes the record current; false when the list does not show it.
    bool selectId(qint64 id);
    int visibleRowCount() const;
    // The keys of the rows the search shows, in the list's order.
    QVector<qint64> shownIds() const;

    void refreshList();
    void newRecord();
    void editRecord();
    void deleteRecord();
    void toggleActive();

    // How a record's form is shown: exec() unless a test drives it.
    using DialogRunner = std::function<int(RecordDialog&)>;
    void setDialogRunner(DialogRunner runner) { m_runner = std::move(runner); }

    QAction* newAction() const { return m_new; }
    QAction* editAction() const { return m_edit; }
    QAction* deleteAction() const { return m_delete; }
    QAction* activeAction() const { return m_active; }

protected:
    // A register's own part of the form (extra controls, what it writes after the record).
    virtual void extendDialog(RecordDialog& dialog) { Q_UNUSED(dialog); }
    // Where the record is used: the modules' documents; a register adds the host's own.
    virtual QStringList usage(qint64 id);
    // Runs in the deletion's transaction, before the row goes.
    virtual void beforeDelete(qint64 id) { Q_UNUSED(id); }
    // Raises db::Error when the signed-in user may not change the register.
    virtual void checkMayChange() {}
    // Raises db::Error to refuse making the record active or inactive.
    virtual void beforeActiveChange(qint64 id, bool active)
    {
        Q_UNUSED(id);
        Q_UNUSED(active);
    }

    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Runs the action, showing a refusal in an error box.
    void guarded(const std::function<void()>& action);

private:
    void openDialog(std::optional<qint64> id);
    void updateActions();
    void updateCount();
    void saveColumns() const;
    QString settingsKey() const;

    RegisterContext m_context;
    RegisterStore m_store;
    PickerTableModel* m_model;
    PickerFilterModel* m_filter;
    QLineEdit* m_search;
    QTableView* m_view;
    QLabel* m_count;
    QMenu* m_menu;
    QToolBar* m_toolBar;
    QAction *m_new, *m_edit, *m_delete, *m_active, *m_refresh;
    DialogRunner m_runner;
};

} // namespace console
