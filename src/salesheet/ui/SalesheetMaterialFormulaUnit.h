#pragma once

#include <QDialog>

class QAction;
class QDoubleSpinBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The formula of one material's quantity. Buttons insert the language's
// variables and command skeletons; OK is refused for a formula that cannot be
// evaluated. Below the text, the result for sample dimensions the user
// chooses and the evaluator's account of the last error.
class TMaterialsFormulaFrm : public QDialog {
    Q_OBJECT
public:
    explicit TMaterialsFormulaFrm(QWidget* owner = nullptr);

    QPlainTextEdit* FormulaMemo;
    QAction *InsertWidth, *InsertHeight, *InsertArea, *InsertQuantity, *InsertRanges, *InsertRound, *InsertUpper;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    // Sample dimensions of the live result; the area is that of one piece.
    QDoubleSpinBox* SampleWidthEdit;
    QDoubleSpinBox* SampleHeightEdit;
    QDoubleSpinBox* SampleQuantityEdit;
    QLabel* ResultLabel;
    QLabel* ErrorLabel;
    // The full text of the last error, empty when the last evaluation succeeded.
    const QString& lastError() const { return m_lastError; }

    // Closing with OK goes through the check of the formula.
    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void InsertText(const QString& text);
    // False when the formula fails with all inputs 1; the error box has been shown.
    bool FormCloseQuery();
    void UpdateSampleResult();
    void ShowErrorDetail(const QString& text);

    QString m_lastError;
};
