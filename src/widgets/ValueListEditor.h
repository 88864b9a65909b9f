#pragma once

#include "widgets/WidgetsExport.h"

#include <QPointer>
#include <QTableWidget>

namespace widgets {

// Two columns of key and value rows. Each row has a key (the program's name),
// a caption shown in the key column, and an editor kind for its value: text,
// text with an ellipsis button, or a drop-down list of choices (typing stays
// free). The value cell of the current row is always in editing.
class VINDRA_WIDGETS_EXPORT ValueListEditor : public QTableWidget {
    Q_OBJECT
public:
    enum class EditorKind { Text, Ellipsis, PickList };

    explicit ValueListEditor(QWidget* parent = nullptr);

    void setTitles(const QString& keyTitle, const QString& valueTitle);
    // Adds a row (its caption is the key until set); answers its row.
    int addRow(const QString& key, const QString& value = {});
    void clearRows();

    int rowOf(const QString& key) const;
    QString keyAt(int row) const;
    QString currentKey() const;

    void setCaption(const QString& key, const QString& caption);
    QString caption(const QString& key) const;
    // A tooltip on the row, saying what its caption may leave open.
    void setHint(const QString& key, const QString& hint);
    void setEditorKind(const QString& key, EditorKind kind);
    EditorKind editorKind(const QString& key) const;
    void setPickList(const QString& key, const QStringList& choices);
    QStringList pickList(const QString& key) const;

    QString value(const QString& key) const;
    void setValue(const QString& key, const QString& value);

    // Empties every value, the one being typed included.
    void clearValues();
    // Writes what is being typed into its row now.
    void commitEdit();
    // The open value editor, if any.
    QWidget* activeEditor() const { return m_editor; }

signals:
    void editButtonClicked(const QString& key);
    // Enter in a value.
    void returnPressed();
    void valueChanged(const QString& key, const QString& value);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class ValueListDelegate;
    void pressEditButton(int row);

    QPointer<QWidget> m_editor;
    int m_editorRow = -1;
};

} // namespace widgets
