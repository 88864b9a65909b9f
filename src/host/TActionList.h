#pragma once

#include "host/HostExport.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QAction;

namespace host {

// The actions of a frame or form, each with an optional update handler that
// sets its enabled (checked, visible...) state from the data. The handlers run
// whenever the event loop is about to wait, so the enabling follows the state
// without anyone calling it by hand; update() runs them at once.
class VINDRA_HOST_EXPORT TActionList : public QObject {
    Q_OBJECT
public:
    using UpdateHandler = std::function<void(QAction*)>;

    explicit TActionList(QObject* parent = nullptr);

    // Lists the action (an action without a parent becomes the list's child).
    QAction* addAction(QAction* action, UpdateHandler onUpdate = {});
    // Replaces the update handler of a listed action.
    void setUpdateHandler(QAction* action, UpdateHandler onUpdate);
    QList<QAction*> actions() const;
    QAction* findAction(const QString& objectName) const;

    // Runs every update handler now.
    void update();
    // Runs the action's own update handler now.
    void updateAction(QAction* action);
    // What a menu or shortcut does: re-evaluates the action's enabling, then
    // triggers it only when enabled. Answers whether it was triggered.
    bool execute(QAction* action);

private:
    struct Entry {
        QPointer<QAction> action;
        UpdateHandler onUpdate;
    };
    Entry* find(const QAction* action);
    void prune();

    std::vector<Entry> m_entries;
    bool m_updating = false;
};

} // namespace host
