#pragma once

#include "cutting/CuttingModel.h"

#include <cstdint>

namespace cutting {

// The ten classes of random instances on which two-dimensional bin packing
// is measured: classes 1 to 6 after Berkey and Wang (1987), square bins
// with piece sides uniform in a range; classes 7 to 10 after Martello and
// Vigo (1998), bins of 100 with four kinds of pieces, one of which makes
// up 70 % of a class. No trim, kerf or offcut: the classic problem.
struct BenchmarkClass {
    int number = 1;
    int bin = 10;
    const char* source = "";
};

const BenchmarkClass& benchmarkClass(int number);

// Instance `instance` of a class with n pieces, the same for the same
// numbers on every machine.
Job benchmarkJob(int classNumber, int n, int instance, bool rotation, int stages);

} // namespace cutting
