#pragma once

#include "host/HostExport.h"
#include "db/Connection.h"
#include "widgets/ValueListEditor.h"

#include <QWidget>

class QPushButton;

namespace host {

// The frame a navigator shows: search keys in a key/value editor, a search
// button and a button that empties every key. Enter in a value searches as
// the button does.
class VINDRA_HOST_EXPORT TCustomNavigatorForm : public QWidget {
    Q_OBJECT
public:
    explicit TCustomNavigatorForm(QWidget* parent = nullptr);

    widgets::ValueListEditor* SearchVLE;
    QPushButton* FindButton;
    QPushButton* ClearButton;

    // A derived frame sets up its keys and then runs this, which finishes
    // the editor: the key column fitted, the cursor on the first value.
    virtual void SetSearchProps();
    // Builds the search statement and its parameters from the keys. The
    // frame here has no keys and leaves both as they are.
    virtual void ParseSQL(QString& statement, db::Params& params);
    // The search button. Here: a value still being typed is written into its
    // row, so that the search sees it; a derived frame runs this first.
    virtual void FindButtonClick();
    // Empties every key; the list stays as it is until the next search.
    virtual void ClearButtonClick();
};

} // namespace host
