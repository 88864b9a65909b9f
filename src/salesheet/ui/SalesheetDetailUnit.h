#pragma once

#include "host/TCustomDetailForm.h"

// The modal form on which one sales sheet is edited.
class TSalesheetDetailForm : public host::TCustomDetailForm {
    Q_OBJECT
public:
    explicit TSalesheetDetailForm(QWidget* owner = nullptr);
};
