#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The colour presets offered in the items grid, one per line.
class TSalesheetColorDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSalesheetColorDlg(QWidget* owner = nullptr);

    QPlainTextEdit* ItemMemo;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // Drops blank lines, stores the list and closes with OK.
    void OKBtnClick();

private:
    void FormCreate();
};
