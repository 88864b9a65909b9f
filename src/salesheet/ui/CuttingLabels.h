#pragma once

#include <QString>

#include <vector>

class QPagedPaintDevice;
class QPainter;
class QRectF;

// What one piece's label says; its QR code holds the same lines.
struct CuttingLabel {
    QString partner;
    QString sheet;
    int item = 0;
    // Which piece of the item, and of how many.
    int piece = 1;
    int pieces = 1;
    int width = 0;
    int height = 0;
    QString product;

    QString text() const;
};

// The label grid: A4 with 3 x 8 labels of 70 x 37 mm, the common sheet of 24.
constexpr int kLabelColumns = 3;
constexpr int kLabelRows = 8;

// Draws a QR code of the text into square; false when the text is too long
// for one.
bool PaintQrCode(QPainter& painter, const QRectF& square, const QString& text);

// Prints the labels, 24 to an A4 page, in the order given.
void PrintCuttingLabels(QPagedPaintDevice& device, const std::vector<CuttingLabel>& labels);
