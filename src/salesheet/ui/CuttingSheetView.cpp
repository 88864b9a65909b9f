#include "ui/CuttingSheetView.h"

#include "ui/CuttingPlanPainter.h"

#include <QPainter>

CuttingSheetView::CuttingSheetView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CuttingSheetView"));
    setMinimumSize(320, 240);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CuttingSheetView::setSheet(const cutting::Job* job, const cutting::SheetPlan* sheet)
{
    m_job = job;
    m_sheet = sheet;
    update();
}

void CuttingSheetView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    if (!m_job || !m_sheet)
        return;
    PaintCuttingSheet(painter, QRectF(rect()).adjusted(8, 8, -8, -8), *m_job, *m_sheet, true);
}
