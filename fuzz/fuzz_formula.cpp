// libFuzzer target for ComputeFormula. An input is the four doubles width,
// height, area and quantity (32 bytes, missing bytes read as zero) followed by
// the formula text in UTF-8. An invalid formula must fail with db::Error; any
// other way out is a finding.
#include "db/Error.h"
#include "pricing/FormulaLanguage.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    double inputs[4] = {0, 0, 0, 0};
    const size_t head = size < sizeof inputs ? size : sizeof inputs;
    std::memcpy(inputs, data, head);
    const QString formula = QString::fromUtf8(reinterpret_cast<const char*>(data) + head, qsizetype(size - head));
    try {
        FormulaLanguage::ComputeFormula(formula, inputs[0], inputs[1], inputs[2], inputs[3]);
    } catch (const db::Error&) {
    }
    return 0;
}
