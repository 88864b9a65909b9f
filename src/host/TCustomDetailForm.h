#pragma once

#include "host/HostExport.h"
#include "host/TActionList.h"

#include <QDialog>

class QPushButton;
class QTabWidget;

namespace host {

// The modal form on which one record is edited: pages over a bottom panel
// with OK, Apply and Cancel, each bound to its action. Enter and Esc act as OK
// and Cancel where no control takes them. BottomPanel's layout is a stretch,
// then OK, Apply and Cancel: buttons a form adds left of OK go in at index 1.
class VINDRA_HOST_EXPORT TCustomDetailForm : public QDialog {
    Q_OBJECT
public:
    explicit TCustomDetailForm(QWidget* parent = nullptr);

    QTabWidget* PageControl;
    QWidget* GeneralTS;
    QWidget* BottomPanel;
    QPushButton* OKButton;
    QPushButton* ApplyButton;
    QPushButton* CancelButton;
    TActionList* ActionList;
    QAction* CustomOK;
    QAction* CustomApply;
    QAction* CustomCancel;

protected:
    // Here OK accepts the dialog, Cancel rejects it and Apply does nothing; a
    // form puts its saving and discarding in their place.
    virtual void CustomOKExecute();
    virtual void CustomApplyExecute();
    virtual void CustomCancelExecute();
    // Sets Apply's enabling; here it stays enabled.
    virtual void CustomApplyUpdate(QAction* action);

    void keyPressEvent(QKeyEvent* e) override;

private:
    void bind(QPushButton* button, QAction* action);
};

} // namespace host
