#include "widgets/DbEdit.h"

#include "widgets/MessageHooks.h"

#include <QKeyEvent>

namespace widgets {

DbEdit::DbEdit(QWidget* parent)
    : QLineEdit(parent), m_link(this, [this] { refresh(); }, [this] { discard(); })
{
    connect(this, &QLineEdit::textEdited, this, &DbEdit::onTextEdited);
    refresh();
}

void DbEdit::setDataSource(db::DataSource* source, const QString& fieldName)
{
    if (!fieldName.isEmpty())
        m_link.setFieldName(fieldName);
    m_link.setDataSource(source);
}

void DbEdit::setRecordView(RecordView* view, const QString& fieldName)
{
    if (!fieldName.isEmpty())
        m_link.setFieldName(fieldName);
    m_link.setRecordView(view);
}

void DbEdit::discard()
{
    m_modified = false;
}

void DbEdit::refresh()
{
    // What the user typed stays until it is written or dropped; the edit that
    // typing started ends with post or cancel, and with it the typed text.
    const db::DataSet* ds = m_link.dataSet();
    if (m_modified && ds && ds->isEditing())
        return;
    m_modified = false;
    if (!m_link.isLive()) {
        clear();
        return;
    }
    const db::Field* f = m_link.field();
    // The size limits what is typed; a display text (a code shown by its
    // name) may well be longer.
    const bool editing = hasFocus() && !isReadOnly();
    setMaxLength(editing && f->size() > 0 ? f->size() : 32767);
    setText(hasFocus() ? m_link.view()->editText(f->name()) : m_link.view()->displayText(f->name()));
}

void DbEdit::onTextEdited()
{
    if (m_modified)
        return;
    if (isReadOnly() || !m_link.isLive()) {
        refresh();
        return;
    }
    m_modified = true;
    const QString typed = text();
    const int cursor = cursorPosition();
    try {
        m_link.view()->edit();
    } catch (const db::Error& e) {
        m_modified = false;
        refresh();
        showError(e.message());
        return;
    }
    // Starting the edit may have shown the record again; keep the typing.
    if (text() != typed) {
        setText(typed);
        setCursorPosition(cursor);
    }
}

bool DbEdit::updateRecord()
{
    if (!m_modified)
        return true;
    db::Field* f = m_link.field();
    if (!f || !m_link.view()->hasRecord()) {
        m_modified = false;
        refresh();
        return true;
    }
    try {
        m_link.view()->edit();
        f->setText(text());
    } catch (const db::Error& e) {
        showError(e.message());
        return false;
    }
    m_modified = false;
    refresh();
    return true;
}

void DbEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    if (!m_modified)
        refresh();
}

void DbEdit::focusOutEvent(QFocusEvent* e)
{
    // Another window taking the focus (a message box, a menu) is not leaving the edit.
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
        updateRecord();
    QLineEdit::focusOutEvent(e);
    if (!m_modified)
        refresh();
}

void DbEdit::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_modified) {
            updateRecord();
            e->accept();
            return;
        }
        break;
    case Qt::Key_Escape:
        if (m_modified) {
            m_modified = false;
            refresh();
            e->accept();
            return;
        }
        break;
    default:
        break;
    }
    QLineEdit::keyPressEvent(e);
}

} // namespace widgets
