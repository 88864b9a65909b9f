#pragma once

#include "cutting/CuttingModel.h"

#include <QString>

#include <vector>

// Pieces from a CSV text, one line each: width,height,quantity[,label] in
// millimetres. A first line whose width is no number is a heading; ";" may
// separate the fields instead of ",", and then a decimal comma is read as
// well. Blank lines are skipped. Raises cutting::CuttingError naming the line
// of the first field that is not a positive size or a whole quantity.
std::vector<cutting::Piece> ReadCuttingCsv(const QString& text);

// "3210x2250" or "3210 x 2250" in millimetres; false when it is not a size.
bool ParseSheetSize(const QString& text, int& width, int& height);
