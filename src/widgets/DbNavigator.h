#pragma once

#include "widgets/WidgetsExport.h"
#include "db/Query.h"

#include <QFlags>
#include <QPointer>
#include <QWidget>
#include <functional>

class QToolButton;

namespace widgets {

// A row of record buttons over a data source; each button is enabled by the
// dataset's state: moving back is off at the beginning, forward at the end,
// post and cancel only while editing, delete only on a record.
class VINDRA_WIDGETS_EXPORT DbNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button {
        First = 0x01,
        Prior = 0x02,
        Next = 0x04,
        Last = 0x08,
        Insert = 0x10,
        Delete = 0x20,
        Post = 0x40,
        Cancel = 0x80,
        AllButtons = 0xff
    };
    Q_DECLARE_FLAGS(Buttons, Button)

    explicit DbNavigator(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return m_source; }

    void setVisibleButtons(Buttons buttons);
    Buttons visibleButtons() const { return m_visible; }
    // Whether Delete asks deleteRecordQuestion() first.
    void setConfirmDelete(bool ask) { m_confirmDelete = ask; }
    bool confirmDelete() const { return m_confirmDelete; }
    // The question Delete asks instead, made for the record it would delete.
    void setDeleteQuestion(std::function<QString()> question) { m_deleteQuestion = std::move(question); }
    // A read-only navigator moves through the records but neither inserts nor
    // deletes one.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    void setFlat(bool flat);

    QToolButton* button(Button b) const;
    // What a click on the button does; errors of the dataset are shown.
    void click(Button b);

private:
    void attach();
    void updateButtons();
    void run(Button b);

    QPointer<db::DataSource> m_source;
    QPointer<db::DataSet> m_attached;
    QVector<QMetaObject::Connection> m_links;
    QVector<QToolButton*> m_buttons;
    Buttons m_visible = AllButtons;
    bool m_confirmDelete = true;
    bool m_readOnly = false;
    std::function<QString()> m_deleteQuestion;
    bool m_recheckPending = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DbNavigator::Buttons)

} // namespace widgets
