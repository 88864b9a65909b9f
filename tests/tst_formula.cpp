#include "db/Error.h"
#include "host/TCalcExpress.h"
#include "commands/FormulaCommand.h"
#include "pricing/FormulaLanguage.h"
#include "resources/SalesheetResourceString.h"

#include <QLocale>
#include <QtTest>

#include <bit>
#include <locale>

using namespace FormulaLanguage;

namespace {

struct Inputs {
    double width = 0;
    double height = 0;
    double area = 0;
    double quantity = 0;
};

// A C++ locale whose decimal point is ",", as the user's regional settings may be.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

// Puts the user's regional settings back whatever the test does in between.
class RegionalSettingsGuard {
public:
    ~RegionalSettingsGuard()
    {
        QLocale::setDefault(m_qt);
        std::locale::global(m_std);
    }

private:
    QLocale m_qt;
    std::locale m_std;
};

// The message of the db::Error that call raises, or a null string when it raises none.
template <typename F>
QString errorOf(F&& call)
{
    try {
        call();
    } catch (const db::Error& e) {
        return e.message();
    }
    return {};
}

} // namespace

class TestFormula : public QObject {
    Q_OBJECT

private slots:
    void evaluator_data();
    void evaluator();
    void computeFormula_data();
    void computeFormula();
    void sameAsWrittenOut_data();
    void sameAsWrittenOut();
    void commandSteps_data();
    void commandSteps();
    void listEntries_data();
    void listEntries();
    void numberText_data();
    void numberText();
    void regionalSettings();
    void formulaCommand_data();
    void formulaCommand();
};

void TestFormula::evaluator_data()
{
    QTest::addColumn<QString>("expr");
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<QVector<double>>("args");
    QTest::addColumn<double>("result");
    QTest::addColumn<QString>("error");  // part of the message; null when it must succeed

    const auto valid = [](const char* name, const char* expr, double result, const QStringList& variables = {},
                          const QVector<double>& args = {}) {
        QTest::newRow(name) << QString::fromUtf8(expr) << variables << args << result << QString();
    };
    const auto invalid = [](const char* name, const char* expr, const char* error, const QStringList& variables = {},
                            const QVector<double>& args = {}) {
        QTest::newRow(name) << QString::fromUtf8(expr) << variables << args << 0.0 << QString::fromUtf8(error);
    };
    valid("empty expression is 0", "", 0);
    valid("blank expression is 0", " \t ", 0);
    valid("decimal point", "1.5*2", 3);
    valid("parentheses and power", "(1+2)*3^2", 27);
    valid("minus before a negative number", "10--2.0000000000000", 12);
    invalid("two signs in a row", "2*--3", "neočekivan operator na poziciji 5 u izrazu „2*--3“");
    valid("variables bound in order", "X*2+Y", 7, {"X", "Y"}, {3, 1});
    invalid("argument missing", "X+1", "promenljivih", {"X"});
    invalid("decimal comma gives two results", "1,5", "2 rezultata");
    invalid("division by zero", "1/0", "konačan");
    invalid("overflow", "10^400", "konačan");
    invalid("not a number", "sqrt(-1)", "konačan");
    invalid("unknown name with its position", "2+ABC", "nepoznat naziv ili znak na poziciji 3 u izrazu „2+ABC“");
    invalid("unexpected end", "1+", "izraz nije završen");
    invalid("brace of an unresolved variable", "{POVRšINA}", "nepoznat naziv ili znak na poziciji 1 u izrazu „{POVRšINA}“");
}

void TestFormula::evaluator()
{
    QFETCH(QString, expr);
    QFETCH(QStringList, variables);
    QFETCH(QVector<double>, args);
    QFETCH(double, result);
    QFETCH(QString, error);

    TCalcExpress calc;
    long double value = 0;
    const QString message = errorOf([&] {
        calc.init(expr, variables);
        value = calc.calc(args);
    });
    if (error.isNull()) {
        QCOMPARE(message, QString());
        QCOMPARE(double(value), result);
    } else {
        QVERIFY2(message.contains(error), qPrintable(message));
    }
}

void TestFormula::computeFormula_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("area");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("evaluatorText");  // the text handed to the evaluator; null when not checked
    QTest::addColumn<double>("result");
    QTest::addColumn<QString>("error");          // part of the message; null when it must succeed

    const auto valid = [](const char* name, const char* formula, Inputs in, double result, const char* text = nullptr) {
        QTest::newRow(name) << QString::fromUtf8(formula) << in.width << in.height << in.area << in.quantity
                            << (text ? QString::fromUtf8(text) : QString()) << result << QString();
    };
    const auto invalid = [](const char* name, const char* formula, Inputs in, const char* error,
                            const char* text = nullptr) {
        QTest::newRow(name) << QString::fromUtf8(formula) << in.width << in.height << in.area << in.quantity
                            << (text ? QString::fromUtf8(text) : QString()) << 0.0 << QString::fromUtf8(error);
    };

    // Worked examples.
    valid("width times height times quantity", "{ŠIRINA}*{VISINA}*{KOLICINA}", {.width = 120, .height = 50, .quantity = 2},
          1.2, "1.2000000000000*0.5000000000000*2.0000000000000");
    valid("UPPER of width times 3", "UPPER[{ŠIRINA}*3]+1", {.width = 150}, 6, "(5)+1");
    valid("CUSTOMROUND fraction above threshold", "CUSTOMROUND[{VISINA}*{KOLICINA};0.3]", {.height = 125, .quantity = 2},
          3, "(3)");
    valid("CUSTOMROUND fraction below threshold", "CUSTOMROUND[{VISINA}*{KOLICINA};0.3]",
          {.height = 112.5, .quantity = 2}, 2, "(2)");
    valid("RANGES key on the first bound", "RANGES([{ŠIRINA}],[1;2],[4;6;8])*{KOLICINA}", {.width = 100, .quantity = 3},
          12, "(4)*3.0000000000000");
    valid("RANGES key between the bounds", "RANGES([{ŠIRINA}],[1;2],[4;6;8])*{KOLICINA}", {.width = 150, .quantity = 3},
          18, "(6)*3.0000000000000");
    valid("RANGES key above every bound", "RANGES([{ŠIRINA}],[1;2],[4;6;8])*{KOLICINA}", {.width = 250, .quantity = 3},
          24, "(8)*3.0000000000000");

    // Upper-casing touches ASCII letters only.
    invalid("small š is not upper-cased", "{površina}", {.area = 2},
            "nepoznata promenljiva (piše se „{POVRŠINA}“) na poziciji 1: „{površina}“", "{POVRšINA}");
    valid("capital Š among small letters", "{povrŠina}", {.area = 2.5}, 2.5, "2.5000000000000");
    invalid("small š in width", "{širina}", {.width = 100}, "nepoznata promenljiva (piše se „{ŠIRINA}“) na poziciji 1: „{širina}“");
    invalid("small š after a valid part", "{ŠIRINA}*{površina}*2", {.width = 100},
            "nepoznata promenljiva (piše se „{POVRŠINA}“) na poziciji 10: „{površina}“");
    invalid("Š written as S", "{POVRSINA}", {}, "nepoznata promenljiva (piše se „{POVRŠINA}“) na poziciji 1: „{POVRSINA}“");
    invalid("quantity written with Č", "{količina}", {}, "nepoznata promenljiva (piše se „{KOLICINA}“) na poziciji 1: „{količina}“");
    invalid("unknown variable", "2*{DUŽINA}", {}, "nepoznata promenljiva (promenljive su {ŠIRINA}, {VISINA}, {POVRŠINA} i {KOLICINA}) na poziciji 3: „{DUŽINA}“");
    invalid("variable in double braces", "{{ŠIRINA}}", {.width = 120}, "suvišna zagrada „{“ na poziciji 1: „{“");
    invalid("brace left open", "1+{ŠIRINA", {}, "promenljiva nije zatvorena sa „}“ na poziciji 3: „{“");
    invalid("unknown name", "2+ABC*{ŠIRINA}", {}, "nepoznat naziv ili znak na poziciji 3: „ABC“");
    invalid("two variables without an operator", "{ŠIRINA}{VISINA}", {.width = 100, .height = 50},
            "neočekivan broj (nedostaje operator?) na poziciji 9: „{VISINA}“");
    invalid("operator at the end", "{ŠIRINA}*", {.width = 100}, "izraz nije završen na kraju formule");
    invalid("closing parenthesis too many", "({KOLICINA}*2))", {}, "neočekivana zagrada na poziciji 15: „)“");
    invalid("fault inside a command is shown there", "UPPER[{ŠIRINA}**2]+1", {.width = 100},
            "neočekivan operator na poziciji 16: „*“");
    invalid("fault in the chosen RANGES value", "RANGES([{KOLICINA}],[1],[2;3*/2])", {.quantity = 2},
            "neočekivan operator na poziciji 30: „/“");
    valid("variables in small letters", "{kolicina}*{visina}", {.height = 50, .quantity = 2}, 1);
    valid("upper in small letters", "upper[{ŠIRINA}]", {.width = 120}, 2, "(2)");
    valid("ranges in small letters", "ranges([{kolicina}],[1;2],[4;6;8])", {.quantity = 2}, 6);
    valid("customround in small letters", "customround[{kolicina};0.5]", {.quantity = 2.5}, 3);

    // Only the first command of a kind is resolved.
    invalid("second UPPER reaches the evaluator", "UPPER[1.2]+UPPER[2.2]", {},
            "druga komanda UPPER se ne izračunava (izračunava se samo prva) na poziciji 12: „UPPER“",
            "(2)+UPPER[2.2]");
    invalid("second RANGES reaches the evaluator", "RANGES([1],[],[2])+RANGES([1],[],[3])", {},
            "druga komanda RANGES se ne izračunava (izračunava se samo prva) na poziciji 20: „RANGES“");

    // CUSTOMROUND.
    valid("CUSTOMROUND fraction on the threshold", "CUSTOMROUND[{KOLICINA};0.5]", {.quantity = 2.5}, 3);
    valid("CUSTOMROUND without a fraction", "CUSTOMROUND[{KOLICINA};0.5]", {.quantity = 2}, 2);
    valid("CUSTOMROUND negative value goes down", "CUSTOMROUND[{KOLICINA};0.5]", {.quantity = -2.3}, -3, "(-3)");
    valid("CUSTOMROUND negative whole value stays", "CUSTOMROUND[{KOLICINA};0.5]", {.quantity = -2}, -2);
    valid("CUSTOMROUND threshold 0 rounds every fraction up", "CUSTOMROUND[{KOLICINA};0]", {.quantity = 2.01}, 3);
    valid("CUSTOMROUND threshold above 1 rounds down", "CUSTOMROUND[{KOLICINA};1.5]", {.quantity = 2.99}, 2);
    valid("CUSTOMROUND threshold with blanks and exponent", "CUSTOMROUND[{KOLICINA}; 5e-1 ]", {.quantity = 2.5}, 3);
    invalid("CUSTOMROUND threshold is not substituted", "CUSTOMROUND[{KOLICINA};{VISINA}]", {.height = 50, .quantity = 2},
            "prag komande CUSTOMROUND nije broj na poziciji 24: „{VISINA}“");
    invalid("CUSTOMROUND expression fails", "CUSTOMROUND[{KOLICINA}/0;0.5]", {.quantity = 1},
            "rezultat nije konačan broj (deljenje nulom ili prekoračenje) u izrazu komande CUSTOMROUND na poziciji 13: „{KOLICINA}/0“");

    // RANGES.
    valid("RANGES without bounds takes the first value", "RANGES([{KOLICINA}],[],[7])", {.quantity = 5}, 7, "(7)");
    valid("RANGES without bounds for a negative key", "RANGES([{KOLICINA}],[],[7])", {.quantity = -100}, 7);
    invalid("RANGES no value at the chosen index", "RANGES([{KOLICINA}],[1;2],[4;6])", {.quantity = 3},
            "komandi RANGES nedostaje vrednost br. 3 na poziciji 27: „[4;6]“");
    valid("RANGES short value list is enough for a low key", "RANGES([{KOLICINA}],[1;2],[4;6])", {.quantity = 1}, 4);
    valid("RANGES bound after the chosen one is never read", "RANGES([{KOLICINA}],[1;ABC],[4;6;8])", {.quantity = 1}, 4);
    invalid("RANGES bound reached is not a number", "RANGES([{KOLICINA}],[1;ABC],[4;6;8])", {.quantity = 2},
            "granica br. 2 komande RANGES nije broj na poziciji 24: „ABC“");
    valid("RANGES bound 0.1 is below the key 0.1", "RANGES([{VISINA}],[0.1;0.2],[1;2;3])", {.height = 10}, 2);
    valid("RANGES key above both tenths", "RANGES([{VISINA}],[0.1;0.2],[1;2;3])", {.height = 50}, 3);
    valid("RANGES bounds need not ascend", "RANGES([{KOLICINA}],[5;1],[10;20;30])", {.quantity = 7}, 30);
    valid("RANGES bound in quotes with exponent", "RANGES([{KOLICINA}],[\" 1E0 \";2],[4;6;8])", {.quantity = 1}, 4);
    valid("RANGES doubled quote inside a value", "RANGES([{KOLICINA}],[1;2],[4;\"X\"\";Y\";8])", {.quantity = 3}, 8,
          "(8)");
    invalid("RANGES value with a quote reaches the evaluator", "RANGES([{KOLICINA}],[1;2],[4;\"X\"\";Y\";8])",
            {.quantity = 2}, "na poziciji 1: „RANGES([{KOLICINA}],[1;2],[4;\"X\"\";Y\";8])“", "(X\";Y)");
    valid("RANGES quoted value keeps its blanks", "RANGES([{KOLICINA}],[1],[4;\" 2 * 3 \"])", {.quantity = 2}, 6,
          "( 2 * 3 )");
    valid("RANGES value holding a variable", "RANGES([{KOLICINA}],[1],[{ŠIRINA};{VISINA}*2])",
          {.height = 50, .quantity = 2}, 1, "(0.5000000000000*2)");
    invalid("RANGES key fails", "RANGES([{KOLICINA}/0],[1],[2;3])", {.quantity = 1},
            "rezultat nije konačan broj (deljenje nulom ili prekoračenje) u ključu komande RANGES na poziciji 9: „{KOLICINA}/0“");

    // Commands inside commands.
    valid("RANGES inside UPPER", "UPPER[RANGES([{KOLICINA}],[1],[1.2;2.2])*{KOLICINA}]", {.quantity = 2}, 5, "(5)");
    valid("UPPER inside CUSTOMROUND goes up", "CUSTOMROUND[UPPER[{ŠIRINA}]/4;0.5]", {.width = 250}, 1, "(1)");
    valid("UPPER inside CUSTOMROUND goes down", "CUSTOMROUND[UPPER[{ŠIRINA}]/4;0.5]", {.width = 40}, 0, "(0)");

    // Substituted numbers.
    valid("negative value keeps its minus sign", "10-{KOLICINA}", {.quantity = -2}, 12, "10--2.0000000000000");
    valid("substituted value has 13 decimals", "UPPER[{KOLICINA}]", {.quantity = 1e-14}, 0, "(0)");
    valid("UPPER of a negative value", "UPPER[-{KOLICINA}]", {.quantity = 2.5}, -2);

    // Incomplete commands.
    invalid("UPPER without closing bracket", "UPPER[{KOLICINA}", {.quantity = 1}, "komanda UPPER nije zatvorena sa „]“ na poziciji 1: „UPPER[“");
    invalid("UPPER keyword alone", "UPPER", {}, "nepotpuna komanda (piše se UPPER[izraz]) na poziciji 1: „UPPER“");
    invalid("RANGE keyword alone", "x*range", {}, "nepotpuna komanda (piše se RANGES([ključ],[granice],[vrednosti])) na poziciji 3: „range“");
    invalid("RANGES with two groups", "RANGES([{KOLICINA}],[1;2])", {.quantity = 1}, "komandi RANGES nedostaje grupa „vrednosti“ u uglastim zagradama na poziciji 1: „RANGES(“");
    invalid("RANGES without closing", "RANGES([{KOLICINA}],[1],[2;3]", {.quantity = 1}, "komanda RANGES nije zatvorena sa „])“ na poziciji 1: „RANGES(“");
    invalid("CUSTOMROUND without threshold", "CUSTOMROUND[{KOLICINA}]", {.quantity = 1}, "komandi CUSTOMROUND nedostaje „;“ između izraza i praga na poziciji 1: „CUSTOMROUND[“");
    invalid("CUSTOMROUND with empty threshold", "CUSTOMROUND[{KOLICINA};]", {.quantity = 1}, "komandi CUSTOMROUND nedostaje prag na poziciji 23: „;]“");
    invalid("CUSTOMROUND keyword alone", "CUSTOMROUND", {}, "nepotpuna komanda (piše se CUSTOMROUND[izraz;prag]) na poziciji 1: „CUSTOMROUND“");

    // Whole numbers are 32-bit.
    valid("UPPER up to the largest 32-bit number", "UPPER[2147483646.5]", {}, 2147483647, "(2147483647)");
    valid("UPPER of the smallest 32-bit number", "UPPER[-2147483648]", {}, -2147483648.0, "(-2147483648)");
    invalid("UPPER above 32 bits", "UPPER[2147483647.5]", {}, "vrednost 2147483648 komande UPPER je izvan opsega celog broja na poziciji 1: „UPPER[2147483647.5]“");
    invalid("UPPER far above 32 bits", "UPPER[3000000000]", {}, "vrednost 3000000000 komande UPPER");
    invalid("CUSTOMROUND below 32 bits", "CUSTOMROUND[-2147483648.5;0.5]", {}, "vrednost -2147483649 komande CUSTOMROUND je izvan opsega celog broja");

    // The evaluator's own failures.
    invalid("decimal comma", "1,5", {}, "izraz daje 2 rezultata umesto jednog (decimalni zarez umesto tačke?) na poziciji 2: „,“");
    invalid("division by zero", "1/0", {}, "konačan");
    invalid("division by a zero area", "{KOLICINA}/{POVRŠINA}", {.quantity = 2}, "konačan");
    valid("empty formula", "", {}, 0, "");
    valid("blank formula", "  ", {}, 0);
}

void TestFormula::computeFormula()
{
    QFETCH(QString, formula);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, area);
    QFETCH(double, quantity);
    QFETCH(QString, evaluatorText);
    QFETCH(double, result);
    QFETCH(QString, error);

    if (!evaluatorText.isNull())
        QCOMPARE(ResolveFormula(formula, width, height, area, quantity), evaluatorText);
    double value = 0;
    const QString message = errorOf([&] { value = ComputeFormula(formula, width, height, area, quantity); });
    if (error.isNull()) {
        QCOMPARE(message, QString());
        QCOMPARE(value, result);
    } else {
        QVERIFY2(message.contains(error), qPrintable(message));
    }
}

// ComputeFormula hands the evaluator the item's values as variables where it
// can; value and failure must stay those of the text with the numbers written out.
void TestFormula::sameAsWrittenOut_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("area");
    QTest::addColumn<double>("quantity");

    const auto row = [](const char* name, const char* formula, Inputs in) {
        QTest::newRow(name) << QString::fromUtf8(formula) << in.width << in.height << in.area << in.quantity;
    };
    row("cube of a width", "{ŠIRINA}^3", {.width = 101});
    row("square of a height", "{VISINA}^2*{KOLICINA}", {.height = 133, .quantity = 3});
    row("cube inside UPPER", "UPPER[{ŠIRINA}^3*100]", {.width = 101});
    row("cube as a RANGES key", "RANGES([{ŠIRINA}^3],[1.030301;2],[1;2;3])", {.width = 101});
    row("square of a negative quantity", "{KOLICINA}^2", {.quantity = -1.5});
    row("minus before a square", "-{KOLICINA}^2", {.quantity = 3});
    row("width rounded to 13 decimals", "{ŠIRINA}*3", {.width = 100.0 / 3});
    row("large quantity", "{KOLICINA}/7", {.quantity = 1e20});
    row("digit before a variable", "2{KOLICINA}", {.quantity = 5});
    row("two variables run together", "{KOLICINA}{KOLICINA}", {.quantity = 5});
    row("exponent after a variable", "{KOLICINA}E2", {.quantity = 5});
    row("point before a variable", "1.{KOLICINA}", {.quantity = 5});
    row("unknown brace name", "{DUŽINA}+{KOLICINA}", {.quantity = 5});
    row("division by a zero area", "{KOLICINA}/{POVRŠINA}", {.quantity = 2});
    row("unknown function", "SQRT({POVRŠINA})", {.area = 4});
    row("comma between variables", "{ŠIRINA},{VISINA}", {.width = 100, .height = 50});
    row("operator at the end", "{ŠIRINA}*", {.width = 100});
    row("assignment", "{ŠIRINA}={KOLICINA}", {.width = 120, .quantity = 2});
    row("comparison", "({KOLICINA}>=2)*{ŠIRINA}", {.width = 120, .quantity = 2});
    // The evaluator stops reading a number at a NUL, but not a name.
    QTest::newRow("NUL after a variable") << QStringLiteral("2*{KOLICINA}") + QChar(0) + QStringLiteral("1") << 0.0 << 0.0
                                          << 0.0 << 3.0;
}

void TestFormula::sameAsWrittenOut()
{
    QFETCH(QString, formula);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, area);
    QFETCH(double, quantity);

    double written = 0;
    const QString writtenError = errorOf([&] {
        TCalcExpress calc;
        calc.init(ResolveFormula(formula, width, height, area, quantity));
        written = double(calc.calc());
    });
    // Twice: the second evaluation meets the parsed expression the first one left.
    for (int pass = 0; pass < 2; ++pass) {
        double computed = 0;
        const QString error = errorOf([&] { computed = ComputeFormula(formula, width, height, area, quantity); });
        QCOMPARE(error.isNull(), writtenError.isNull());
        // A failure is told on the formula as typed, never on the numbers
        // written into it.
        QVERIFY2(!error.contains(QLatin1String("0000000000000")), qPrintable(error));
        if (error.isNull())
            QCOMPARE(std::bit_cast<quint64>(computed), std::bit_cast<quint64>(written));
    }
}

void TestFormula::commandSteps_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("expected");  // null when it must fail

    const auto row = [](const char* name, const char* command, const char* text, Inputs in, const char* expected) {
        QTest::newRow(name) << QString::fromLatin1(command) << QString::fromUtf8(text) << in.width << in.height
                            << in.quantity << (expected ? QString::fromUtf8(expected) : QString());
    };
    row("UPPER replaces only the first", "UPPER", "UPPER[1.2]+UPPER[2.2]", {}, "(2)+UPPER[2.2]");
    row("UPPER substitutes its expression only", "UPPER", "{KOLICINA}*UPPER[{KOLICINA}]", {.quantity = 2.5},
        "{KOLICINA}*(3)");
    row("UPPER takes width as given", "UPPER", "UPPER[{ŠIRINA}]", {.width = 1.5}, "(2)");
    row("UPPER missing", "UPPER", "1+2", {}, nullptr);
    row("CUSTOMROUND keeps the text around it", "CUSTOMROUND", "2*CUSTOMROUND[{KOLICINA};0.5]+1", {.quantity = 2.5},
        "2*(3)+1");
    row("CUSTOMROUND missing", "CUSTOMROUND", "UPPER[1]", {}, nullptr);
    row("RANGES inserts the value as written", "RANGES", "RANGES([{KOLICINA}],[1;2],[4;{ŠIRINA};8])*{KOLICINA}",
        {.quantity = 2}, "({ŠIRINA})*{KOLICINA}");
    row("RANGES ignores text between its groups", "RANGES", "RANGES( [{VISINA}] x [0.5] y [1;2])", {.height = 0.5},
        "(1)");
    row("RANGES leaves a second command", "RANGES", "RANGES([1],[],[2])+RANGES([1],[],[3])", {},
        "(2)+RANGES([1],[],[3])");
    row("RANGES missing", "RANGES", "RANGE", {}, nullptr);
}

void TestFormula::commandSteps()
{
    QFETCH(QString, command);
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, quantity);
    QFETCH(QString, expected);

    const auto step = command == QLatin1String("RANGES") ? ParseRangesCommand
                    : command == QLatin1String("UPPER")  ? ParseUpperCommand
                                                         : ParseCustRoundCommand;
    QString resolved;
    const QString message = errorOf([&] { resolved = step(text, width, height, 0, quantity); });
    if (expected.isNull()) {
        QVERIFY2(message.contains(command), qPrintable(message));
    } else {
        QCOMPARE(message, QString());
        QCOMPARE(resolved, expected);
    }
}

void TestFormula::listEntries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("empty text") << "" << QStringList();
    QTest::newRow("blanks only") << " \t " << QStringList();
    QTest::newRow("lone semicolon") << ";" << QStringList{"", ""};
    QTest::newRow("blank after semicolon") << "1; 2" << QStringList{"1", "2"};
    QTest::newRow("blank splits an entry") << "2 * 3;5" << QStringList{"2", "*", "3", "5"};
    QTest::newRow("trailing semicolon") << "1;2;" << QStringList{"1", "2", ""};
    QTest::newRow("blank after the trailing semicolon") << "1;2; " << QStringList{"1", "2"};
    QTest::newRow("empty entry between blanks") << " 1 ;  ; 2" << QStringList{"1", "", "2"};
    QTest::newRow("control characters are blanks") << "\t1\n;\r2" << QStringList{"1", "2"};
    QTest::newRow("quoted entry keeps semicolon") << "\"a;b\";c" << QStringList{"a;b", "c"};
    QTest::newRow("doubled quote") << "\"say \"\"hi\"\"\";x" << QStringList{"say \"hi\"", "x"};
    QTest::newRow("empty quoted entry") << "\"\"" << QStringList{""};
    QTest::newRow("unclosed quote runs to the end") << "1;\"open; x" << QStringList{"1", "open; x"};
    QTest::newRow("quote inside an unquoted entry") << "a\"b;c" << QStringList{"a\"b", "c"};
    // A NUL is neither skipped nor a separator: it stays in its entry.
    const QString withNul = QStringLiteral("4") + QChar(0) + QStringLiteral("6");
    QTest::newRow("NUL character") << withNul + QStringLiteral(";8") << QStringList{withNul, "8"};
}

void TestFormula::listEntries()
{
    QFETCH(QString, text);
    QFETCH(QStringList, entries);
    QCOMPARE(FormulaListEntries(text), entries);
}

void TestFormula::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("one and a half") << 1.5 << "1.5000000000000";
    QTest::newRow("below one") << 0.6 << "0.6000000000000";
    QTest::newRow("negative") << -2.0 << "-2.0000000000000";
    QTest::newRow("zero") << 0.0 << "0.0000000000000";
    QTest::newRow("negative zero") << -0.0 << "0.0000000000000";
    QTest::newRow("rounds to zero from below") << -1e-14 << "0.0000000000000";
    QTest::newRow("rounded at 13 decimals") << 2.0 / 3.0 << "0.6666666666667";
    QTest::newRow("no thousands separator") << 1234567.125 << "1234567.1250000000000";
}

void TestFormula::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(FormulaNumberText(value), text);
}

void TestFormula::regionalSettings()
{
    const QString formula = QStringLiteral("RANGES([{KOLICINA}],[1.5;2.5],[4;6;8])*CUSTOMROUND[{VISINA}*2;0.3]+0.5");
    const double expected = ComputeFormula(formula, 0, 125, 0, 2);
    QCOMPARE(expected, 18.5);

    const RegionalSettingsGuard guard;
    const QLocale serbian(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia);
    QLocale::setDefault(serbian);
    std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));

    QCOMPARE(ComputeFormula(formula, 0, 125, 0, 2), expected);
    QCOMPARE(FormulaNumberText(1.5), QStringLiteral("1.5000000000000"));
    QVERIFY(!errorOf([] { ComputeFormula(QStringLiteral("1,5"), 0, 0, 0, 0); }).isNull());

    // Nothing global was changed, by the evaluation that worked nor by the one that failed.
    QCOMPARE(QLocale().name(), serbian.name());
    QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
    QCOMPARE(std::use_facet<std::numpunct<char>>(std::locale()).decimal_point(), ',');
}

void TestFormula::formulaCommand_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("errStart");

    const QString usage = QStringLiteral("Upotreba: vindra formula");
    const QString invalid = _INVALID_FORMULA + QStringLiteral(": ");
    QTest::newRow("all inputs") << QStringList{QStringLiteral("{ŠIRINA}*{VISINA}*{KOLICINA}+{POVRŠINA}"), "--width",
                                               "120", "--height", "50", "--area", "0.25", "--quantity", "2"}
                                << 0 << "1.45\n" << "";
    QTest::newRow("options before the text") << QStringList{"--width", "150", "UPPER[{ŠIRINA}*3]+1"} << 0 << "6\n"
                                              << "";
    QTest::newRow("missing inputs are 0") << QStringList{"{KOLICINA}+1"} << 0 << "1\n" << "";
    QTest::newRow("fifteen significant digits") << QStringList{"1/3"} << 0 << "0.333333333333333\n" << "";
    QTest::newRow("large value in exponent form") << QStringList{"1e20"} << 0 << "1e+20\n" << "";
    QTest::newRow("text starting with a minus") << QStringList{"-{KOLICINA}", "--quantity", "2.5"} << 0 << "-2.5\n"
                                                << "";
    QTest::newRow("negative input") << QStringList{"{KOLICINA}", "--quantity", "-2.5"} << 0 << "-2.5\n" << "";
    QTest::newRow("invalid formula") << QStringList{"UPPER[1"} << 1 << "" << invalid + "komanda UPPER nije zatvorena sa „]“ na poziciji 1: „UPPER[“\n";
    QTest::newRow("lower-case variable") << QStringList{"{površina}*2", "--area", "1"} << 1 << ""
                                         << invalid + "nepoznata promenljiva (piše se „{POVRŠINA}“) na poziciji 1: „{površina}“\n";
    QTest::newRow("division by zero") << QStringList{"1/{KOLICINA}"} << 1 << "" << invalid;
    QTest::newRow("no text") << QStringList{"--width", "1"} << 2 << "" << usage;
    QTest::newRow("no arguments") << QStringList{} << 2 << "" << usage;
    QTest::newRow("two texts") << QStringList{"1", "2"} << 2 << "" << usage;
    QTest::newRow("option without value") << QStringList{"1", "--width"} << 2 << "" << usage;
    QTest::newRow("value not a number") << QStringList{"1", "--width", "abc"} << 2 << "" << usage;
    QTest::newRow("value with decimal comma") << QStringList{"1", "--width", "1,5"} << 2 << "" << usage;
    QTest::newRow("value not finite") << QStringList{"1", "--area", "inf"} << 2 << "" << usage;
    QTest::newRow("unknown option") << QStringList{"1", "--depth", "3"} << 2 << "" << usage;
}

void TestFormula::formulaCommand()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, errStart);

    QString outText;
    QString errText;
    QTextStream outStream(&outText);
    QTextStream errStream(&errText);
    QCOMPARE(runFormulaCommand(args, outStream, errStream), exitCode);
    QCOMPARE(outText, out);
    if (errStart.isEmpty())
        QCOMPARE(errText, QString());
    else
        QVERIFY2(errText.startsWith(errStart) && errText.endsWith(u'\n'), qPrintable(errText));
}

QTEST_GUILESS_MAIN(TestFormula)
#include "tst_formula.moc"
