#pragma once

#include "cutting/CuttingModel.h"

#include <QWidget>

// One sheet of a plan drawn to scale, as on paper.
class CuttingSheetView : public QWidget {
    Q_OBJECT
public:
    explicit CuttingSheetView(QWidget* parent = nullptr);

    // Shows the sheet of the job; both must outlive the view or be replaced.
    void setSheet(const cutting::Job* job, const cutting::SheetPlan* sheet);
    QSize sizeHint() const override { return {900, 640}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const cutting::Job* m_job = nullptr;
    const cutting::SheetPlan* m_sheet = nullptr;
};
