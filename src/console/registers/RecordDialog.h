#pragma once

#include "console/registers/RegisterStore.h"

#include <QDialog>
#include <optional>

class QFormLayout;
class QPushButton;
class QVBoxLayout;

namespace console {

// The form of one record of a register: one editor per field, checked as the
// register's spec says when it is saved. Enter saves and closes; Esc, the
// cancel button and the window's close button ask first when something was
// changed. A refusal is shown and the cursor goes to the field refused.
class RecordDialog : public QDialog {
    Q_OBJECT
public:
    // id: the record edited; none for a new one.
    RecordDialog(RegisterStore& store, std::optional<qint64> id, QWidget* parent = nullptr);

    // The editor of a field: a QLineEdit, or a QCheckBox for a flag.
    QWidget* editor(const QString& column) const;
    // Extra controls below the fields (a register's own part of the record).
    void addSection(QWidget* section);
    QPushButton* saveButton() const { return m_save; }

    std::optional<qint64> id() const { return m_id; }
    bool isModified() const { return m_modified; }
    void setModified(bool modified = true) { m_modified = modified; }

    // The values the editors hold; raises FieldError for a number that is not one.
    RegisterStore::Values values() const;
    // Writes the record and stays open (a new one then has its key). False
    // when it was refused: the reason has been shown.
    bool save();

    // Runs after the record's own columns are written (the key is known), to
    // write what a register keeps beside them; may raise db::Error.
    std::function<void(qint64 id)> afterSave;
    // Runs before anything is written; raises db::Error to refuse.
    std::function<void()> beforeSave;

    void accept() override;
    void reject() override;

    // A number as the user's locale writes it, without grouping.
    static QString numberText(const QVariant& value, RegisterField::Kind kind);
    // Reads a number in the user's locale, or with a decimal point; nullopt
    // when the text is not a number.
    static std::optional<double> parseNumber(const QString& text);

private:
    void focusField(int field);

    RegisterStore& m_store;
    std::optional<qint64> m_id;
    QVector<QWidget*> m_editors;
    QFormLayout* m_form;
    QVBoxLayout* m_layout;
    QPushButton* m_save;
    bool m_modified = false;
};

} // namespace console
