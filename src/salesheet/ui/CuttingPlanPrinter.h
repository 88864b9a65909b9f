#pragma once

#include "cutting/CuttingModel.h"

#include <QString>

#include <vector>

class QPagedPaintDevice;

// One plan of a print: the pieces of one product (glass of one kind and
// thickness) on its own stock.
struct CuttingPrintPart {
    QString product;
    cutting::Job job;
    cutting::Plan plan;
};

// The text of one cut in the cutter's list, e.g. "3. faza 2, uspravno na x = 1200 mm (y 20–1020)".
QString CuttingCutText(const cutting::Settings& settings, const cutting::Cut& cut, int number);

// Prints the plans: per stock sheet one page with its drawing and cut list,
// then a summary page (sheets per size, pieces, waste, offcuts kept).
void PrintCuttingPlan(QPagedPaintDevice& device, const QString& title, const std::vector<CuttingPrintPart>& parts);
