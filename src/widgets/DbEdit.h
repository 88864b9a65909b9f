#pragma once

#include "widgets/WidgetsExport.h"
#include "widgets/FieldLink.h"

#include <QLineEdit>

namespace widgets {

// A line edit bound to one field. It shows the field's display text, and its
// edit text while it has the focus; typing puts the dataset in edit, and Enter
// or leaving the edit writes the text through Field::setText. Esc drops what
// was typed.
class VINDRA_WIDGETS_EXPORT DbEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DbEdit(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source, const QString& fieldName = {});
    void setRecordView(RecordView* view, const QString& fieldName = {});
    void setFieldName(const QString& name) { m_link.setFieldName(name); }
    const QString& fieldName() const { return m_link.fieldName(); }
    db::Field* field() const { return m_link.field(); }
    RecordView* recordView() const { return m_link.view(); }

    // Writes typed text into the field now. False when the field refused it
    // (the error has been shown and the text stays for correction).
    bool updateRecord();
    bool isModified() const { return m_modified; }

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void refresh();
    void discard();
    void onTextEdited();

    FieldLink m_link;
    bool m_modified = false;
};

} // namespace widgets
