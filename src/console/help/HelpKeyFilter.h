#pragma once

#include <QObject>

namespace console {

// F1 anywhere in the program opens the manual's page of the nearest help
// context up from the widget that has the focus.
class HelpKeyFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace console
