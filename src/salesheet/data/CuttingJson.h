#pragma once

#include "cutting/CuttingModel.h"

#include <QByteArray>

// The plan as JSON: per sheet its size and stock, each piece placed (x, y,
// width, height in millimetres from the sheet's top left corner, rotated),
// the cuts in order, the offcuts kept and the waste; and the totals.
QByteArray CuttingPlanJson(const cutting::Job& job, const cutting::Plan& plan);
