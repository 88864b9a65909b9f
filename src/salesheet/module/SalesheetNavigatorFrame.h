#pragma once

#include "host/TCustomNavigatorForm.h"

// The navigator's frame until the search panel of its own takes its place: the
// host's frame with the flag that tells whether its search keys are set up.
class TSalesheetNavigatorFrame : public host::TCustomNavigatorForm {
    Q_OBJECT
public:
    using host::TCustomNavigatorForm::TCustomNavigatorForm;

    // Set once SetSearchProps has run; the keys are set up once per frame.
    bool SearchKeysReady = false;
};
