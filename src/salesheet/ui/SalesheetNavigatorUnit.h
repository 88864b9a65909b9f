#pragma once

#include "host/TCustomNavigatorForm.h"

// The search panel beside the sales sheet list: ten search keys whose values
// filter the list query SalesheetZQ when the search runs.
class TSalesheetNavigatorForm : public host::TCustomNavigatorForm {
    Q_OBJECT
public:
    // The keys are set up at once when the data module is connected;
    // otherwise the navigator does it the first time it is shown connected.
    explicit TSalesheetNavigatorForm(QWidget* owner = nullptr);

    // Set once SetSearchProps has run; the keys are set up once per frame.
    bool SearchKeysReady = false;

    // Captions and editors of the ten keys, the status choices, then the base.
    void SetSearchProps() override;
    // The list statement filtered by the keys' values; raises db::Error for a
    // date that is not one.
    void ParseSQL(QString& statement, db::Params& params) override;
    // Reopens the list on the keys' statement, newest sheets first. A refusal
    // is shown and leaves the list as it was.
    void FindButtonClick() override;

protected:
    // The pickers behind the date and partner rows.
    virtual void SearchVLEEditButtonClick(const QString& key);
};
