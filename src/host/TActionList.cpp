#include "host/TActionList.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QScopedValueRollback>
#include <algorithm>

namespace host {

TActionList::TActionList(QObject* parent) : QObject(parent)
{
    // One hook per list on the thread's dispatcher: the loop announces that it
    // is about to wait once all pending events are handled, which is when the
    // actions' state must be right for what the user sees next.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TActionList::update);
}

QAction* TActionList::addAction(QAction* action, UpdateHandler onUpdate)
{
    if (!action)
        return nullptr;
    if (!action->parent())
        action->setParent(this);
    if (Entry* e = find(action))
        e->onUpdate = std::move(onUpdate);
    else
        m_entries.push_back({action, std::move(onUpdate)});
    return action;
}

void TActionList::setUpdateHandler(QAction* action, UpdateHandler onUpdate)
{
    if (Entry* e = find(action))
        e->onUpdate = std::move(onUpdate);
    else
        addAction(action, std::move(onUpdate));
}

QList<QAction*> TActionList::actions() const
{
    QList<QAction*> out;
    for (const Entry& e : m_entries)
        if (e.action)
            out << e.action.data();
    return out;
}

QAction* TActionList::findAction(const QString& objectName) const
{
    for (const Entry& e : m_entries)
        if (e.action && e.action->objectName() == objectName)
            return e.action.data();
    return nullptr;
}

void TActionList::update()
{
    // A handler may open a nested event loop or change the list: no re-entry,
    // and the handlers run from a copy.
    if (m_updating)
        return;
    const QScopedValueRollback guard(m_updating, true);
    prune();
    const std::vector<Entry> entries = m_entries;
    for (const Entry& e : entries)
        if (e.action && e.onUpdate)
            e.onUpdate(e.action.data());
}

void TActionList::updateAction(QAction* action)
{
    const Entry* e = find(action);
    if (!e || !e->onUpdate)
        return;
    const UpdateHandler handler = e->onUpdate;
    handler(action);
}

bool TActionList::execute(QAction* action)
{
    if (!action)
        return false;
    updateAction(action);
    if (!action->isEnabled())
        return false;
    action->trigger();
    return true;
}

TActionList::Entry* TActionList::find(const QAction* action)
{
    if (!action)
        return nullptr;
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.action == action; });
    return it == m_entries.end() ? nullptr : &*it;
}

void TActionList::prune()
{
    std::erase_if(m_entries, [](const Entry& e) { return e.action.isNull(); });
}

} // namespace host
