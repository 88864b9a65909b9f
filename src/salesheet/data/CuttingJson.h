#pragma once

#include "cutting/CuttingModel.h"

#include "data/CuttingStore.h"

#include <QByteArray>
#include <QJsonObject>

// The plan as JSON: per sheet its size and stock, each piece placed (x, y,
// width, height in millimetres from the sheet's top left corner, rotated),
// the cuts in order, the offcuts kept and the waste; and the totals.
// With sources, each placement also names its sheet, item position and item id.
QJsonObject CuttingPlanJsonObject(const cutting::Job& job, const cutting::Plan& plan,
    const std::vector<CuttingPieceSource>* sources = nullptr);
QByteArray CuttingPlanJson(const cutting::Job& job, const cutting::Plan& plan);
