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

// A part of the formula as the user typed it: the characters [from, to).
struct Span {
    qsizetype from = 0;
    qsizetype to = 0;
};

// A text on its way to the evaluator. Traced, it remembers for each of its
// characters the part of the formula that the character stands for: itself,
// or the whole variable or command it replaced, so that a failure is told
// where the user wrote it. Only a failed evaluation is traced, once more.
class Traced {
public:
    Traced(QString text, bool trace) : m_text(std::move(text)), m_traced(trace)
    {
        if (trace)
            for (qsizetype i = 0; i < m_text.size(); ++i)
                m_from.append({i, i + 1});
    }

    const QString& text() const { return m_text; }
    bool traced() const { return m_traced; }

    // The part of the formula behind the characters [from, to); past the end,
    // the end of the formula.
    Span source(qsizetype from, qsizetype to) const
    {
        if (!m_traced)
            return {from, std::max(from, to)};
        if (from >= m_from.size()) {
            qsizetype end = 0;
            for (const Span& s : m_from)
                end = std::max(end, s.to);
            return {end, end};
        }
        Span out = m_from[from];
        for (qsizetype i = from + 1; i < std::min(to, m_from.size()); ++i) {
            out.from = std::min(out.from, m_from[i].from);
            out.to = std::max(out.to, m_from[i].to);
        }
        return out;
    }

    Traced mid(qsizetype from, qsizetype n) const
    {
        Traced out(m_text.mid(from, n), false);
        out.m_traced = m_traced;
        if (m_traced)
            out.m_from = m_from.mid(from, n);
        return out;
    }

    // [from, to) replaced by "(" result ")", which stands for what [from, to)
    // stood for; the result's own characters stand for the text's characters
    // from resultAt on where it was copied from there.
    Traced spliced(qsizetype from, qsizetype to, QStringView result, qsizetype resultAt = -1) const
    {
        Traced out(QString(), false);
        out.m_traced = m_traced;
        out.m_text.reserve(m_text.size() - (to - from) + result.size() + 2);
        out.m_text.append(QStringView(m_text).left(from)).append(u'(').append(result).append(u')').append(
            QStringView(m_text).mid(to));
        if (m_traced) {
            const Span whole = source(from, to);
            out.m_from = m_from.mid(0, from);
            out.m_from.append(whole);
            for (qsizetype i = 0; i < result.size(); ++i)
                out.m_from.append(resultAt >= 0 ? m_from[resultAt + i] : whole);
            out.m_from.append(whole);
            out.m_from.append(m_from.mid(to));
        }
        return out;
    }

    // Every variable replaced by the text of its value.
    Traced substituted(double width, double height, double area, double quantity) const
    {
        if (!m_traced)
            return Traced(substituteVariables(m_text, width, height, area, quantity), false);
        const QString* const tokens[] = {&kQuantity, &kArea, &kHeight, &kWidth};
        const double values[] = {quantity, area, height, width};
        Traced out(QString(), false);
        out.m_traced = true;
        for (qsizetype i = 0; i < m_text.size();) {
            int k = 0;
            while (k < 4 && !QStringView(m_text).mid(i).startsWith(*tokens[k]))
                ++k;
            if (k == 4) {
                out.m_text.append(m_text[i]);
                out.m_from.append(m_from[i]);
                ++i;
                continue;
            }
            const QString number = FormulaNumberText(values[k]);
            const Span token = source(i, i + tokens[k]->size());
            out.m_text.append(number);
            for (qsizetype n = 0; n < number.size(); ++n)
                out.m_from.append(token);
            i += tokens[k]->size();
        }
        return out;
    }

private:
    QString m_text;
    QVector<Span> m_from;
    bool m_traced;
};

// What the formula is, for telling the user where it is wrong.
struct Formula {
    const QString& text;
};

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.';
}

// The word, number or sign of the formula that starts at position at.
Span lexeme(const QString& formula, qsizetype at)
{
    if (at >= formula.size())
        return {at, at};
    qsizetype end = at + 1;
    if (isNameChar(formula[at]))
        while (end < formula.size() && isNameChar(formula[end]))
            ++end;
    return {at, end};
}

[[noreturn]] void fail(const Formula& f, Span where, const QString& problem)
{
    if (where.from >= f.text.size())
        throw db::Error(QStringLiteral("%1 na kraju formule").arg(problem));
    throw db::Error(QStringLiteral("%1 na poziciji %2: „%3“")
                        .arg(problem)
                        .arg(where.from + 1)
                        .arg(QStringView(f.text).mid(where.from, where.to - where.from)));
}

// The letters of a variable's name without case and marks, so that a name
// typed in small letters or without "š" finds the one meant.
QString folded(QStringView name)
{
    QString out = name.toString().toUpper();
    static const QString marked = QStringLiteral("ŠČĆŽĐ");
    static const QString plain = QStringLiteral("SCCZD");
    for (QChar& c : out)
        if (const qsizetype i = marked.indexOf(c); i >= 0)
            c = plain[i];
    return out;
}

// A failure of the evaluator on text, told on the formula as the user typed it.
[[noreturn]] void explain(const Formula& f, const Traced& text, const TCalcError& e, const QString& part)
{
    if (e.position() < 0) {
        if (part.isEmpty())
            throw db::Error(e.problem());
        fail(f, text.source(0, text.text().size()), QStringLiteral("%1 u %2").arg(e.problem(), part));
    }
    const Span at = text.source(e.position(), e.position() + 1);
    // A variable or a command that stands here as its value is named whole.
    if (at.to - at.from > 1)
        fail(f, at, e.problem());
    const QString& w = f.text;
    if (at.from < w.size() && w[at.from] == u'{') {
        const qsizetype close = w.indexOf(u'}', at.from + 1);
        const qsizetype nested = w.indexOf(u'{', at.from + 1);
        if (close < 0)
            fail(f, {at.from, at.from + 1}, QStringLiteral("promenljiva nije zatvorena sa „}“"));
        if (nested >= 0 && nested < close)
            fail(f, {at.from, at.from + 1}, QStringLiteral("suvišna zagrada „{“"));
        const QStringView name = QStringView(w).mid(at.from + 1, close - at.from - 1);
        for (const QString* token : {&kWidth, &kHeight, &kArea, &kQuantity})
            if (folded(name) == folded(QStringView(*token).mid(1, token->size() - 2)))
                fail(f, {at.from, close + 1}, QStringLiteral("nepoznata promenljiva (piše se „%1“)").arg(*token));
        fail(f, {at.from, close + 1},
             QStringLiteral("nepoznata promenljiva (promenljive su {ŠIRINA}, {VISINA}, {POVRŠINA} i {KOLICINA})"));
    }
    if (at.from < w.size() && w[at.from] == u'}')
        fail(f, {at.from, at.from + 1}, QStringLiteral("suvišna zagrada „}“"));
    const Span word = lexeme(w, at.from);
    const QString upper = asciiUpper(w.mid(word.from, word.to - word.from));
    for (const char* command : {"RANGES", "UPPER", "CUSTOMROUND"})
        if (upper == QLatin1String(command))
            fail(f, word, QStringLiteral("druga komanda %1 se ne izračunava (izračunava se samo prva)").arg(upper));
    fail(f, word, e.problem());
}

// part names the command and group whose expression text is, empty for the
// formula's final text.
double evaluate(const Formula& f, const Traced& text, const QString& part, double width, double height, double area,
                double quantity)
{
    if (text.traced()) {
        const Traced written = text.substituted(width, height, area, quantity);
        try {
            TCalcExpress calc;
            calc.init(written.text());
            return double(calc.calc());
        } catch (const TCalcError& e) {
            explain(f, written, e, part);
        }
    }
    // "=" assigns to a variable but not to a number: such a text is evaluated
    // only as written.
    if (text.text().contains(u'=')) {
        TCalcExpress calc;
        calc.init(substituteVariables(text.text(), width, height, area, quantity));
        return double(calc.calc());
    }
    const BoundExpression bound = bindVariables(text.text(), width, height, area, quantity);
    TCalcExpress calc;
    calc.init(bound.text, boundNames());
    return double(calc.calc(bound.values));
}

// Runs a step of the language untraced; should it fail, runs it once more
// traced, which fails again and tells where. The traced run evaluates the
// text with its numbers written out, which is what the formula means.
template <class Step>
auto explained(Step&& step)
{
    try {
        return step(false);
    } catch (const db::Error&) {
        return step(true);
    }
}

// Ceilings and roundings are written as 32-bit whole numbers; one outside that
// range cannot be written and makes the formula invalid.
QString wholeNumberText(const Formula& f, Span command, double n, QLatin1String name)
{
    if (!(n >= double(INT32_MIN) && n <= double(INT32_MAX)))
        fail(f, command,
             QStringLiteral("vrednost %1 komande %2 je izvan opsega celog broja").arg(QString::number(n, 'g', 17), name));
    return QString::number(qint32(n));
}

// Where entry of a list cut from text at from stands in the text, or -1 when
// it is not written there as it reads (an entry in quotation marks).
qsizetype entryAt(const QString& text, qsizetype from, qsizetype to, const QStringList& entries, qsizetype entry)
{
    qsizetype at = from;
    for (qsizetype i = 0; i <= entry; ++i) {
        at = entries[i].isEmpty() ? at : text.indexOf(entries[i], at);
        if (at < 0 || at + entries[i].size() > to)
            return -1;
        if (i < entry)
            at += entries[i].size();
    }
    return at;
}

// A command's keyword without the rest of its form, or no keyword at all.
[[noreturn]] void missing(const Formula& f, const Traced& t, QLatin1String keyword, const QString& form)
{
    const qsizetype at = t.text().indexOf(keyword);
    if (at < 0)
        throw db::Error(QStringLiteral("nema komande %1").arg(form));
    fail(f, t.source(at, at + keyword.size()), QStringLiteral("nepotpuna komanda (piše se %1)").arg(form));
}

Traced rangesStep(const Formula& f, const Traced& t, double width, double height, double area, double quantity)
{
    const QString& text = t.text();
    const qsizetype p = text.indexOf(QLatin1String("RANGES("));
    const auto keyword = [&](qsizetype at, qsizetype length) { return t.source(at, at + length); };
    if (p < 0)
        missing(f, t, QLatin1String("RANGE"), QStringLiteral("RANGES([ključ],[granice],[vrednosti])"));
    const qsizetype e = text.indexOf(QLatin1String("])"), p);
    if (e < 0)
        fail(f, keyword(p, 7), QStringLiteral("komanda RANGES nije zatvorena sa „])“"));

    // The groups are found by their brackets alone; whatever stands between
    // them (the commas of "RANGES([],[],[;])") is not read.
    static const QString names[3] = {QStringLiteral("ključ"), QStringLiteral("granice"), QStringLiteral("vrednosti")};
    qsizetype opens[3] = {};
    qsizetype closes[3] = {};
    qsizetype from = p;
    for (int g = 0; g < 3; ++g) {
        opens[g] = text.indexOf(u'[', from);
        closes[g] = opens[g] < 0 ? -1 : text.indexOf(u']', opens[g] + 1);
        if (closes[g] < 0)
            fail(f, keyword(p, 7), QStringLiteral("komandi RANGES nedostaje grupa „%1“ u uglastim zagradama").arg(names[g]));
        from = closes[g] + 1;
    }
    const auto group = [&](int g) { return t.mid(opens[g] + 1, closes[g] - opens[g] - 1); };

    const double key = evaluate(f, group(0), QStringLiteral("ključu komande RANGES"), width, height, area, quantity);
    // The first bound not below the key chooses; the bounds after it are never
    // read, so they need not even be numbers.
    const QStringList bounds = FormulaListEntries(QStringView(text).mid(opens[1] + 1, closes[1] - opens[1] - 1));
    qsizetype chosen = 0;
    for (; chosen < bounds.size(); ++chosen) {
        long double bound = 0;
        if (!readDecimal(bounds[chosen], bound)) {
            const qsizetype at = entryAt(text, opens[1] + 1, closes[1], bounds, chosen);
            fail(f, at < 0 ? t.source(opens[1], closes[1] + 1) : t.source(at, at + bounds[chosen].size()),
                 QStringLiteral("granica br. %1 komande RANGES nije broj").arg(chosen + 1));
        }
        if (bound >= static_cast<long double>(key))
            break;
    }
    const QStringList values = FormulaListEntries(QStringView(text).mid(opens[2] + 1, closes[2] - opens[2] - 1));
    if (chosen >= values.size())
        fail(f, t.source(opens[2], closes[2] + 1),
             QStringLiteral("komandi RANGES nedostaje vrednost br. %1").arg(chosen + 1));
    // The value goes in as written: its characters stand for where it was
    // written, so that a fault in it is shown there.
    const qsizetype at = entryAt(text, opens[2] + 1, closes[2], values, chosen);
    return t.spliced(p, e + 2, values[chosen], at);
}

Traced upperStep(const Formula& f, const Traced& t, double width, double height, double area, double quantity)
{
    const QString& text = t.text();
    const QLatin1String keyword("UPPER[");
    const qsizetype p = text.indexOf(keyword);
    if (p < 0)
        missing(f, t, QLatin1String("UPPER"), QStringLiteral("UPPER[izraz]"));
    const qsizetype e = text.indexOf(u']', p);
    if (e < 0)
        fail(f, t.source(p, p + keyword.size()), QStringLiteral("komanda UPPER nije zatvorena sa „]“"));
    const qsizetype start = p + keyword.size();
    const double value = evaluate(f, t.mid(start, e - start), QStringLiteral("izrazu komande UPPER"), width, height,
                                  area, quantity);
    return t.spliced(p, e + 1, wholeNumberText(f, t.source(p, e + 1), std::ceil(value), QLatin1String("UPPER")));
}

Traced custRoundStep(const Formula& f, const Traced& t, double width, double height, double area, double quantity)
{
    const QString& text = t.text();
    const QLatin1String keyword("CUSTOMROUND[");
    const qsizetype p = text.indexOf(keyword);
    if (p < 0)
        missing(f, t, QLatin1String("CUSTOMROUND"), QStringLiteral("CUSTOMROUND[izraz;prag]"));
    const Span command = t.source(p, p + keyword.size());
    const qsizetype e = text.indexOf(u']', p);
    if (e < 0)
        fail(f, command, QStringLiteral("komanda CUSTOMROUND nije zatvorena sa „]“"));
    const qsizetype start = p + keyword.size();
    const qsizetype semicolon = text.indexOf(u';', start);
    if (semicolon < 0)
        fail(f, command, QStringLiteral("komandi CUSTOMROUND nedostaje „;“ između izraza i praga"));
    const qsizetype close = text.indexOf(u']', semicolon + 1);
    if (close < 0)
        fail(f, command, QStringLiteral("komanda CUSTOMROUND nije zatvorena sa „]“ posle praga"));

    // The threshold is read as written, before any substitution: a number, never
    // a variable or an expression.
    const QStringView thresholdText = QStringView(text).mid(semicolon + 1, close - semicolon - 1);
    double threshold = 0;
    if (!readDecimal(thresholdText, threshold)) {
        if (thresholdText.trimmed().isEmpty())
            fail(f, t.source(semicolon, close + 1), QStringLiteral("komandi CUSTOMROUND nedostaje prag"));
        fail(f, t.source(semicolon + 1, close), QStringLiteral("prag komande CUSTOMROUND nije broj"));
    }
    const double value = evaluate(f, t.mid(start, semicolon - start), QStringLiteral("izrazu komande CUSTOMROUND"),
                                  width, height, area, quantity);
    // The fraction keeps the value's sign, so a negative value with a positive
    // threshold always goes down.
    const double fraction = value - std::trunc(value);
    const double rounded = fraction >= threshold ? std::ceil(value) : std::floor(value);
    return t.spliced(p, e + 1, wholeNumberText(f, t.source(p, e + 1), rounded, QLatin1String("CUSTOMROUND")));
}

// The formula upper-cased, width and height turned into metres, its commands
// resolved; the variables are left to the caller.
Traced resolveCommands(const Formula& f, bool trace, double& width, double& height, double area, double quantity)
{
    Traced text(asciiUpper(f.text), trace);
    width /= 100;
    height /= 100;
    // A command may stand inside a later one's expression (RANGES inside UPPER,
    // UPPER inside CUSTOMROUND), never the other way round.
    if (text.text().contains(QLatin1String("RANGE")))
        text = rangesStep(f, text, width, height, area, quantity);
    if (text.text().contains(QLatin1String("UPPER")))
        text = upperStep(f, text, width, height, area, quantity);
    if (text.text().contains(QLatin1String("CUSTOMROUND")))
        text = custRoundStep(f, text, width, height, area, quantity);
    return text;
}

// One command step on a text given as it stands, its failures told on it.
template <class Step>
QString commandStep(Step step, const QString& text, double width, double height, double area, double quantity)
{
    const Formula f{text};
    return explained([&](bool trace) { return step(f, Traced(text, trace), width, height, area, quantity).text(); });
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
    return commandStep(rangesStep, text, width, height, area, quantity);
}

QString ParseUpperCommand(const QString& text, double width, double height, double area, double quantity)
{
    return commandStep(upperStep, text, width, height, area, quantity);
}

QString ParseCustRoundCommand(const QString& text, double width, double height, double area, double quantity)
{
    return commandStep(custRoundStep, text, width, height, area, quantity);
}

QString ResolveFormula(const QString& formula, double width, double height, double area, double quantity)
{
    const Formula f{formula};
    return explained([&](bool trace) {
        double w = width, h = height;
        const Traced text = resolveCommands(f, trace, w, h, area, quantity);
        return substituteVariables(text.text(), w, h, area, quantity);
    });
}

double ComputeFormula(const QString& formula, double width, double height, double area, double quantity)
{
    const Formula f{formula};
    return explained([&](bool trace) {
        double w = width, h = height;
        const Traced text = resolveCommands(f, trace, w, h, area, quantity);
        return evaluate(f, text, QString(), w, h, area, quantity);
    });
}

} // namespace FormulaLanguage
