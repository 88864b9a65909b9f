#pragma once

#include "cutting/CuttingModel.h"

#include <QRectF>
#include <QString>

class QPainter;

// The text a piece copy carries on the drawing and its label: the piece's
// own label (sheet number and item), then which of how many it is.
QString CuttingPieceText(const cutting::Job& job, const cutting::Placement& p);

// Draws one sheet of a plan to scale into area: the trim, the pieces with
// their labels and sizes, the offcuts hatched, the waste grey and, with
// numberCuts, every cut with its place in the sequence.
void PaintCuttingSheet(QPainter& painter, const QRectF& area, const cutting::Job& job,
    const cutting::SheetPlan& sheet, bool numberCuts);
