// libFuzzer target for ComputeFormula. An input is the four doubles width,
// height, area and quantity (32 bytes, missing bytes read as zero) followed by
// the formula text in UTF-8. An invalid formula must fail with db::Error; any
// other way out is a finding. ComputeFormula hands the evaluator the inputs as
// variables where it can: its value, and whether it fails, must be those of the
// text with the numbers written out (ResolveFormula), evaluated as it stands.
#include "db/Error.h"
#include "host/TCalcExpress.h"
#include "pricing/FormulaLanguage.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

template <class F>
std::optional<double> valueOf(F&& f)
{
    try {
        return f();
    } catch (const db::Error&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    double inputs[4] = {0, 0, 0, 0};
    const size_t head = size < sizeof inputs ? size : sizeof inputs;
    std::memcpy(inputs, data, head);
    const QString formula = QString::fromUtf8(reinterpret_cast<const char*>(data) + head, qsizetype(size - head));
    const double w = inputs[0], h = inputs[1], a = inputs[2], q = inputs[3];
    const std::optional<double> computed = valueOf([&] { return FormulaLanguage::ComputeFormula(formula, w, h, a, q); });
    const std::optional<double> written = valueOf([&] {
        TCalcExpress calc;
        calc.init(FormulaLanguage::ResolveFormula(formula, w, h, a, q));
        return double(calc.calc());
    });
    if (computed.has_value() != written.has_value())
        std::abort();
    if (computed && std::memcmp(&*computed, &*written, sizeof(double)) != 0)
        std::abort();
    return 0;
}
