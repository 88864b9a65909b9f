#pragma once

#include <QtGlobal>
#include <memory>
#include <vector>

// The minimum billable dimensions of one product, as read from its constraint row.
class TItemConstraint {
public:
    qint32 ProductID = 0;
    double MinArea = 0;   // square metres
    double MinWidth = 0;  // centimetres
    double MinHeight = 0; // centimetres
    bool HasMinArea = false;
    bool HasMinWidth = false;
    bool HasMinHeight = false;
};

// The constraints of all products, in the order their rows were read; held
// while a detail form is open. The list owns its objects.
using TItemConstraintList = std::vector<std::unique_ptr<TItemConstraint>>;
