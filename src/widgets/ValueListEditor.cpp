#include "widgets/ValueListEditor.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace widgets {

namespace {

constexpr int KeyRole = Qt::UserRole;
constexpr int KindRole = Qt::UserRole + 1;
constexpr int ChoicesRole = Qt::UserRole + 2;

// A value with a picker behind it: the text and, inside its right edge, a
// "..." button as high as the cell.
class EllipsisEdit : public QLineEdit {
public:
    explicit EllipsisEdit(QWidget* parent) : QLineEdit(parent), m_button(new QToolButton(this))
    {
        m_button->setObjectName(QStringLiteral("EditButton"));
        m_button->setText(QStringLiteral("..."));
        m_button->setToolTip(QStringLiteral("Izaberi..."));
        m_button->setFocusPolicy(Qt::NoFocus);
        m_button->setCursor(Qt::ArrowCursor);
    }
    QToolButton* button() const { return m_button; }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QLineEdit::resizeEvent(e);
        const int side = height();
        const int w = std::max(side, m_button->fontMetrics().horizontalAdvance(m_button->text()) + 10);
        m_button->setGeometry(width() - w, 0, w, side);
        setTextMargins(0, 0, w, 0);
    }

private:
    QToolButton* m_button;
};

QString editorText(const QWidget* editor)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(editor))
        return combo->currentText();
    if (const auto* line = qobject_cast<const QLineEdit*>(editor))
        return line->text();
    return {};
}

void setEditorText(QWidget* editor, const QString& text)
{
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        combo->setEditText(text);
    else if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(text);
}

} // namespace

class ValueListDelegate : public QStyledItemDelegate {
public:
    explicit ValueListDelegate(ValueListEditor* owner) : QStyledItemDelegate(owner), m_owner(owner) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const auto kind = ValueListEditor::EditorKind(index.data(KindRole).toInt());
        QWidget* editor;
        if (kind == ValueListEditor::EditorKind::PickList) {
            auto* combo = new QComboBox(parent);
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->addItems(index.data(ChoicesRole).toStringList());
            editor = combo;
        } else {
            QLineEdit* line;
            if (kind == ValueListEditor::EditorKind::Ellipsis) {
                auto* withButton = new EllipsisEdit(parent);
                const int row = index.row();
                connect(withButton->button(), &QToolButton::clicked, m_owner,
                        [this, row] { m_owner->pressEditButton(row); });
                line = withButton;
            } else {
                line = new QLineEdit(parent);
            }
            line->setFrame(false);
            editor = line;
        }
        m_owner->m_editor = editor;
        m_owner->m_editorRow = index.row();
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        setEditorText(editor, index.data(Qt::EditRole).toString());
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const QString text = editorText(editor);
        if (text != index.data(Qt::EditRole).toString())
            model->setData(index, text, Qt::EditRole);
    }

protected:
    bool eventFilter(QObject* object, QEvent* e) override
    {
        // A key that an action around the editor answers to (the shortcuts of
        // the list beside a search panel) is that action's, not the text's.
        if (e->type() == QEvent::ShortcutOverride && isActionShortcut(static_cast<QKeyEvent*>(e))) {
            e->ignore();
            return true;
        }
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            // A choice from a list is taken back whole.
            auto* choice = qobject_cast<QComboBox*>(object);
            if (key == Qt::Key_Delete && choice && static_cast<QKeyEvent*>(e)->modifiers() == Qt::NoModifier) {
                choice->setEditText(QString());
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                const auto* combo = qobject_cast<QComboBox*>(object);
                if (!(combo && combo->view()->isVisible())) {
                    // The editor writes its text once it has handled the key
                    // (a queued call); the signal is queued behind it.
                    const bool handled = QStyledItemDelegate::eventFilter(object, e);
                    QMetaObject::invokeMethod(m_owner, &ValueListEditor::returnPressed, Qt::QueuedConnection);
                    return handled;
                }
            }
        }
        return QStyledItemDelegate::eventFilter(object, e);
    }

private:
    bool isActionShortcut(const QKeyEvent* e) const
    {
        if (e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::ShiftModifier)
            return false;
        const QKeySequence keys(e->keyCombination());
        for (const QWidget* w = m_owner; w; w = w->parentWidget())
            for (const QAction* a : w->actions())
                if (a->isEnabled() && a->shortcuts().contains(keys))
                    return true;
        return false;
    }

    ValueListEditor* m_owner;
};

ValueListEditor::ValueListEditor(QWidget* parent) : QTableWidget(0, 2, parent)
{
    setItemDelegateForColumn(1, new ValueListDelegate(this));
    setTitles(QStringLiteral("Ključ"), QStringLiteral("Vrednost"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    horizontalHeader()->setStretchLastSection(true);
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == 1)
            emit valueChanged(keyAt(item->row()), item->text());
    });
}

void ValueListEditor::setTitles(const QString& keyTitle, const QString& valueTitle)
{
    setHorizontalHeaderLabels({keyTitle, valueTitle});
}

int ValueListEditor::addRow(const QString& key, const QString& value)
{
    const int row = rowCount();
    insertRow(row);
    auto* keyItem = new QTableWidgetItem(key);
    keyItem->setData(KeyRole, key);
    keyItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    setItem(row, 0, keyItem);
    auto* valueItem = new QTableWidgetItem(value);
    valueItem->setData(KindRole, int(EditorKind::Text));
    setItem(row, 1, valueItem);
    return row;
}

void ValueListEditor::clearRows()
{
    setRowCount(0);
}

int ValueListEditor::rowOf(const QString& key) const
{
    for (int r = 0; r < rowCount(); ++r)
        if (item(r, 0)->data(KeyRole).toString() == key)
            return r;
    return -1;
}

QString ValueListEditor::keyAt(int row) const
{
    return row >= 0 && row < rowCount() ? item(row, 0)->data(KeyRole).toString() : QString();
}

QString ValueListEditor::currentKey() const
{
    return keyAt(currentRow());
}

void ValueListEditor::setCaption(const QString& key, const QString& caption)
{
    if (const int r = rowOf(key); r >= 0)
        item(r, 0)->setText(caption);
}

void ValueListEditor::setHint(const QString& key, const QString& hint)
{
    if (const int r = rowOf(key); r >= 0) {
        item(r, 0)->setToolTip(hint);
        item(r, 1)->setToolTip(hint);
    }
}

void ValueListEditor::clearValues()
{
    for (int r = 0; r < rowCount(); ++r)
        item(r, 1)->setText(QString());
    if (m_editor && m_editorRow >= 0)
        setEditorText(m_editor, QString());
}

QString ValueListEditor::caption(const QString& key) const
{
    const int r = rowOf(key);
    return r >= 0 ? item(r, 0)->text() : QString();
}

void ValueListEditor::setEditorKind(const QString& key, EditorKind kind)
{
    if (const int r = rowOf(key); r >= 0)
        item(r, 1)->setData(KindRole, int(kind));
}

ValueListEditor::EditorKind ValueListEditor::editorKind(const QString& key) const
{
    const int r = rowOf(key);
    return r >= 0 ? EditorKind(item(r, 1)->data(KindRole).toInt()) : EditorKind::Text;
}

void ValueListEditor::setPickList(const QString& key, const QStringList& choices)
{
    if (const int r = rowOf(key); r >= 0)
        item(r, 1)->setData(ChoicesRole, choices);
}

QStringList ValueListEditor::pickList(const QString& key) const
{
    const int r = rowOf(key);
    return r >= 0 ? item(r, 1)->data(ChoicesRole).toStringList() : QStringList();
}

QString ValueListEditor::value(const QString& key) const
{
    const int r = rowOf(key);
    return r >= 0 ? item(r, 1)->text() : QString();
}

void ValueListEditor::setValue(const QString& key, const QString& value)
{
    const int r = rowOf(key);
    if (r < 0)
        return;
    item(r, 1)->setText(value);
    // An editor open on the row shows the new value, not what it held before.
    if (m_editor && m_editorRow == r)
        setEditorText(m_editor, value);
}

void ValueListEditor::commitEdit()
{
    if (m_editor)
        commitData(m_editor);
}

void ValueListEditor::pressEditButton(int row)
{
    commitEdit();
    emit editButtonClicked(keyAt(row));
}

void ValueListEditor::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // From an open editor the key comes on here too; its delegate has
        // already queued the signal behind the editor's write.
        if (state() != QAbstractItemView::EditingState)
            emit returnPressed();
        e->accept();
        return;
    }
    QTableWidget::keyPressEvent(e);
}

void ValueListEditor::focusInEvent(QFocusEvent* e)
{
    QTableWidget::focusInEvent(e);
    if (currentIndex().isValid() && state() != QAbstractItemView::EditingState)
        edit(currentIndex());
}

void ValueListEditor::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableWidget::currentChanged(current, previous);
    // The key column only names the row: the cursor stays on the values.
    if (current.isValid() && current.column() == 0)
        setCurrentIndex(model()->index(current.row(), 1));
}

void ValueListEditor::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (editor == m_editor) {
        m_editor = nullptr;
        m_editorRow = -1;
    }
    QTableWidget::closeEditor(editor, hint);
}

} // namespace widgets
