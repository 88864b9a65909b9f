#include "commands/FormulaCommand.h"

#include "db/Error.h"
#include "pricing/FormulaLanguage.h"
#include "resources/SalesheetResourceString.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace {

int usage(QTextStream& err)
{
    err << QStringLiteral("Upotreba: vindra formula TEKST [--width ŠIRINA] [--height VISINA] [--area POVRŠINA] "
                          "[--quantity KOLIČINA]\n"
                          "Širina i visina su u centimetrima, površina u kvadratnim metrima; decimalna tačka je \".\".\n");
    err.flush();
    return 2;
}

// Like printf's "%.15g", but never in the user's locale.
QString shortest15(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

} // namespace

int runFormulaCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    static const QString options[] = {QStringLiteral("--width"), QStringLiteral("--height"), QStringLiteral("--area"),
                                      QStringLiteral("--quantity")};
    double inputs[4] = {0, 0, 0, 0};
    std::optional<QString> formula;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const auto option = std::find(std::begin(options), std::end(options), args[i]);
        if (option != std::end(options)) {
            if (++i == args.size())
                return usage(err);
            bool ok = false;
            // QString::toDouble reads "." only and refuses "1,5".
            const double value = args[i].toDouble(&ok);
            if (!ok || !std::isfinite(value))
                return usage(err);
            inputs[option - std::begin(options)] = value;
        } else if (args[i].startsWith(QLatin1String("--")) || formula) {
            return usage(err);
        } else {
            formula = args[i];
        }
    }
    if (!formula)
        return usage(err);

    try {
        const double value = FormulaLanguage::ComputeFormula(*formula, inputs[0], inputs[1], inputs[2], inputs[3]);
        out << shortest15(value) << '\n';
        out.flush();
        return 0;
    } catch (const db::Error& e) {
        err << _INVALID_FORMULA << ": " << e.message() << '\n';
        err.flush();
        return 1;
    }
}
