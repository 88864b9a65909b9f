#include "pricing/FormulaLanguage.h"

#include "data/DelimitedText.h"

#include "db/Error.h"
#include "host/TCalcExpress.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <locale.h>
#include <stdlib.h>
#include <string>

namespace FormulaLanguage {

namespace {

const QString kQuantity = QStringLiteral("{KOLICINA}");
const QString kArea = QStringLiteral("{POVRŠINA}");
const QString kHeight = QStringLiteral("{VISINA}");
const QString kWidth = QStringLiteral("{ŠIRINA}");

bool isBlank(char16_t c) { return c >= 1 && c <= 32; }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Only ASCII letters change: "š" stays "š", so {POVRŠINA} must be written with "Š".
QString asciiUpper(QString text)
{
    for (QChar& c : text)
        if (c >= u'a' && c <= u'z')
            c = QChar(char16_t(c.unicode() - (u'a' - u'A')));
    return text;
}

QString substituteVariables(QString text, double width, double height, double area, double quantity)
{
    const QString* const tokens[] = {&kQuantity, &kArea, &kHeight, &kWidth};
    const double values[] = {quantity, area, height, width};
    for (int k = 0; k < 4; ++k)
        if (text.contains(*tokens[k]))
            text.replace(*tokens[k], FormulaNumberText(values[k]));
    return text;
}

// The ASCII form of a decimal number (optional sign, "." as the decimal point,
// optional exponent, blanks around it), or an empty string when text is none.
std::string decimalText(QStringView text)
{
    qsizetype i = 0;
    qsizetype end = text.size();
    while (i < end && isBlank(text[i].unicode()))
        ++i;
    while (end > i && isBlank(text[end - 1].unicode()))
        --end;
    std::string out;
    out.reserve(size_t(end - i));
    const auto take = [&] { out += char(text[i++].unicode()); };
    const auto digits = [&] {
        qsizetype n = 0;
        for (; i < end && isDigit(text[i].unicode()); ++n)
            take();
        return n;
    };
    if (i < end && (text[i] == u'+' || text[i] == u'-'))
        take();
    qsizetype mantissa = digits();
    if (i < end && text[i] == u'.') {
        take();
        mantissa += digits();
    }
    if (mantissa == 0)
        return {};
    if (i < end && (text[i] == u'E' || text[i] == u'e')) {
        take();
        if (i < end && (text[i] == u'+' || text[i] == u'-'))
            take();
        if (digits() == 0)
            return {};
    }
    return i == end ? out : std::string();
}

// strtod and strtold follow the process's LC_NUMERIC, which Qt sets from the
// user's settings; the "C" locale keeps "." the decimal point.
locale_t cLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}

bool readDecimal(QStringView text, double& value)
{
    const std::string s = decimalText(text);
    if (s.empty())
        return false;
    value = strtod_l(s.c_str(), nullptr, cLocale());
    return true;
}

// Read at the full precision of long double, so that a bound a double cannot
// hold (0.1) is not rounded to the key's own approximation of it.
bool readDecimal(QStringView text, long double& value)
{
    const std::string s = decimalText(text);
    if (s.empty())
        return false;
    value = strtold_l(s.c_str(), nullptr, cLocale());
    return true;
}

// An expression with the variables' values bound as the evaluator's variables,
// so that all the items of a material hand the evaluator the same text, which
// it parses once. A value is bound only where that reads exactly as its written
// number: never a negative one (the written minus sign binds looser than a
// power), never where the number would run together with what stands next to
// it ("2{KOLICINA}"), and always with the value the written number has.
struct BoundExpression {
    QString text;
    QVector<double> values;
};

// Names the upper-cased formula cannot hold.
const QStringList& boundNames()
{
    static const QStringList names{QStringLiteral("kolicina"), QStringLiteral("povrsina"), QStringLiteral("visina"),
                                   QStringLiteral("sirina")};
    return names;
}

// A NUL ends the evaluator's reading of a number, and strchr would find it too.
bool separates(QChar c)
{
    return c.unicode() != 0 && c.unicode() < 128
        && (isBlank(c.unicode()) || std::strchr("+-*/^()<>=!&|?:,", char(c.unicode())) != nullptr);
}

BoundExpression bindVariables(const QString& text, double width, double height, double area, double quantity)
{
    const QString* const tokens[] = {&kQuantity, &kArea, &kHeight, &kWidth};
    const double values[] = {quantity, area, height, width};
    QString written[4];
    bool bindable[4];
    BoundExpression e;
    for (int k = 0; k < 4; ++k) {
        written[k] = FormulaNumberText(values[k]);
        bindable[k] = std::all_of(written[k].cbegin(), written[k].cend(),
                                  [](QChar c) { return c == u'.' || isDigit(c.unicode()); });
        e.values.append(bindable[k] ? strtod_l(written[k].toLatin1().constData(), nullptr, cLocale()) : 0);
    }
    e.text.reserve(text.size());
    qsizetype i = 0;
    for (qsizetype brace; (brace = text.indexOf(u'{', i)) >= 0;) {
        const QStringView rest = QStringView(text).mid(brace);
        int k = 0;
        while (k < 4 && !rest.startsWith(*tokens[k]))
            ++k;
        if (k == 4) {
            e.text.append(QStringView(text).mid(i, brace + 1 - i));
            i = brace + 1;
            continue;
        }
        e.text.append(QStringView(text).mid(i, brace - i));
        const qsizetype after = brace + tokens[k]->size();
        const bool alone = (e.text.isEmpty() || separates(e.text.back())) && (after == text.size() || separates(text[after]));
        e.text.append(bindable[k] && alone ? boundNames()[k] : written[k]);
        i = after;
    }
    e.text.append(QStringView(text).mid(i));
    return e;
}

// part names the command and group whose expression it is, empty for the
// formula's final text.
double evaluate(const QString& expr, const QString& part)
{
    TCalcExpress calc;
    try {
        calc.init(expr);
        return double(calc.calc());
    } catch (const db::Error& e) {
        if (part.isEmpty())
            throw;
        throw db::Error(part + QStringLiteral(": ") + e.message());
    }
}

// text with the variables' values, evaluated. A failure is reported on the
// written-out text, as the user would evaluate it by hand.
double evaluate(const QString& text, const QString& part, double width, double height, double area, double quantity)
{
    // "=" assigns to a variable but not to a number: such a text is evaluated
    // only as written.
    if (text.contains(u'='))
        return evaluate(substituteVariables(text, width, height, area, quantity), part);
    const BoundExpression bound = bindVariables(text, width, height, area, quantity);
    try {
        TCalcExpress calc;
        calc.init(bound.text, boundNames());
        return double(calc.calc(bound.values));
    } catch (const db::Error&) {
        return evaluate(substituteVariables(text, width, height, area, quantity), part);
    }
}

// Ceilings and roundings are written as 32-bit whole numbers; one outside that
// range cannot be written and makes the formula invalid.
QString wholeNumberText(double n, QLatin1String command)
{
    if (!(n >= double(INT32_MIN) && n <= double(INT32_MAX)))
        throw db::Error(QStringLiteral("%1: vrednost %2 je izvan opsega celog broja")
                            .arg(command, QString::number(n, 'g', 17)));
    return QString::number(qint32(n));
}

// text with [from, to) replaced by "(" result ")".
QString spliced(const QString& text, qsizetype from, qsizetype to, QStringView result)
{
    QString out;
    out.reserve(text.size() - (to - from) + result.size() + 2);
    out.append(QStringView(text).left(from)).append(u'(').append(result).append(u')').append(QStringView(text).mid(to));
    return out;
}

} // namespace

QString FormulaNumberText(double value)
{
    QString text = QString::number(value, 'f', 13);
    // A value that rounds to zero is written as zero, without a sign.
    if (text == QStringLiteral("-0.0000000000000"))
        text.remove(0, 1);
    return text;
}

QStringList FormulaListEntries(QStringView text)
{
    return SplitDelimited(text);
}

QString ParseRangesCommand(const QString& text, double width, double height, double area, double quantity)
{
    const qsizetype p = text.indexOf(QLatin1String("RANGES("));
    if (p < 0)
        throw db::Error(QStringLiteral("RANGES: nedostaje „RANGES(“"));
    const qsizetype e = text.indexOf(QLatin1String("])"), p);
    if (e < 0)
        throw db::Error(QStringLiteral("RANGES: nedostaje završno „])“"));

    // The groups are found by their brackets alone; whatever stands between
    // them (the commas of "RANGES([],[],[;])") is not read.
    static const QString names[3] = {QStringLiteral("ključ"), QStringLiteral("granice"), QStringLiteral("vrednosti")};
    QStringView groups[3];
    qsizetype from = p;
    for (int g = 0; g < 3; ++g) {
        const qsizetype open = text.indexOf(u'[', from);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u']', open + 1);
        if (close < 0)
            throw db::Error(QStringLiteral("RANGES: nedostaje grupa „%1“ u uglastim zagradama").arg(names[g]));
        groups[g] = QStringView(text).mid(open + 1, close - open - 1);
        from = close + 1;
    }

    const double key = evaluate(groups[0].toString(), QStringLiteral("RANGES, ključ"), width, height, area, quantity);
    // The first bound not below the key chooses; the bounds after it are never
    // read, so they need not even be numbers.
    const QStringList bounds = FormulaListEntries(groups[1]);
    qsizetype chosen = 0;
    for (; chosen < bounds.size(); ++chosen) {
        long double bound = 0;
        if (!readDecimal(bounds[chosen], bound))
            throw db::Error(QStringLiteral("RANGES: granica br. %1 („%2“) nije broj").arg(chosen + 1).arg(bounds[chosen]));
        if (bound >= static_cast<long double>(key))
            break;
    }
    const QStringList values = FormulaListEntries(groups[2]);
    if (chosen >= values.size())
        throw db::Error(QStringLiteral("RANGES: nema vrednosti br. %1").arg(chosen + 1));
    return spliced(text, p, e + 2, values[chosen]);
}

QString ParseUpperCommand(const QString& text, double width, double height, double area, double quantity)
{
    const QLatin1String keyword("UPPER[");
    const qsizetype p = text.indexOf(keyword);
    if (p < 0)
        throw db::Error(QStringLiteral("UPPER: nedostaje „UPPER[“"));
    const qsizetype e = text.indexOf(u']', p);
    if (e < 0)
        throw db::Error(QStringLiteral("UPPER: nedostaje „]“"));
    const qsizetype start = p + keyword.size();
    const double value = evaluate(text.mid(start, e - start), QStringLiteral("UPPER"), width, height, area, quantity);
    return spliced(text, p, e + 1, wholeNumberText(std::ceil(value), QLatin1String("UPPER")));
}

QString ParseCustRoundCommand(const QString& text, double width, double height, double area, double quantity)
{
    const QLatin1String keyword("CUSTOMROUND[");
    const qsizetype p = text.indexOf(keyword);
    if (p < 0)
        throw db::Error(QStringLiteral("CUSTOMROUND: nedostaje „CUSTOMROUND[“"));
    const qsizetype e = text.indexOf(u']', p);
    if (e < 0)
        throw db::Error(QStringLiteral("CUSTOMROUND: nedostaje „]“"));
    const qsizetype start = p + keyword.size();
    const qsizetype semicolon = text.indexOf(u';', start);
    if (semicolon < 0)
        throw db::Error(QStringLiteral("CUSTOMROUND: nedostaje „;“ između izraza i praga"));
    const qsizetype close = text.indexOf(u']', semicolon + 1);
    if (close < 0)
        throw db::Error(QStringLiteral("CUSTOMROUND: nedostaje „]“ posle praga"));

    // The threshold is read as written, before any substitution: a number, never
    // a variable or an expression.
    const QStringView thresholdText = QStringView(text).mid(semicolon + 1, close - semicolon - 1);
    double threshold = 0;
    if (!readDecimal(thresholdText, threshold))
        throw db::Error(QStringLiteral("CUSTOMROUND: prag „%1“ nije broj").arg(thresholdText));
    const double value = evaluate(text.mid(start, semicolon - start), QStringLiteral("CUSTOMROUND"), width, height, area,
                                  quantity);
    // The fraction keeps the value's sign, so a negative value with a positive
    // threshold always goes down.
    const double fraction = value - std::trunc(value);
    const double rounded = fraction >= threshold ? std::ceil(value) : std::floor(value);
    return spliced(text, p, e + 1, wholeNumberText(rounded, QLatin1String("CUSTOMROUND")));
}

namespace {

// The formula upper-cased, width and height turned into metres, its commands
// resolved; the variables are left to the caller.
QString resolveCommands(const QString& formula, double& width, double& height, double area, double quantity)
{
    QString text = asciiUpper(formula);
    width /= 100;
    height /= 100;
    // A command may stand inside a later one's expression (RANGES inside UPPER,
    // UPPER inside CUSTOMROUND), never the other way round.
    if (text.contains(QLatin1String("RANGE")))
        text = ParseRangesCommand(text, width, height, area, quantity);
    if (text.contains(QLatin1String("UPPER")))
        text = ParseUpperCommand(text, width, height, area, quantity);
    if (text.contains(QLatin1String("CUSTOMROUND")))
        text = ParseCustRoundCommand(text, width, height, area, quantity);
    return text;
}

} // namespace

QString ResolveFormula(const QString& formula, double width, double height, double area, double quantity)
{
    const QString text = resolveCommands(formula, width, height, area, quantity);
    return substituteVariables(text, width, height, area, quantity);
}

double ComputeFormula(const QString& formula, double width, double height, double area, double quantity)
{
    const QString text = resolveCommands(formula, width, height, area, quantity);
    return evaluate(text, QString(), width, height, area, quantity);
}

} // namespace FormulaLanguage
