#include "host/TCalcExpress.h"

#include "db/Error.h"

#include <muParser.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

struct TCalcExpress::Parser {
    mu::Parser parser;
    std::string text;            // the expression as muParser holds it (UTF-8)
    std::vector<double> values;  // muParser reads the variables from here
};

namespace {

QString where(const QString& expr) { return QStringLiteral(" (izraz: %1)").arg(expr); }

// Building a muParser (its operators, functions and constants) costs far more
// than parsing a short expression, and a sheet's save evaluates hundreds of
// them: parsers are kept for the next evaluator. Each evaluator still has a
// parser of its own while it lives; evaluation runs on the user-interface
// thread only.
std::vector<std::unique_ptr<TCalcExpress::Parser>>& sparedParsers()
{
    static std::vector<std::unique_ptr<TCalcExpress::Parser>> spared;
    return spared;
}

std::unique_ptr<TCalcExpress::Parser> takeParser()
{
    auto& spared = sparedParsers();
    if (spared.empty())
        return std::make_unique<TCalcExpress::Parser>();
    std::unique_ptr<TCalcExpress::Parser> p = std::move(spared.back());
    spared.pop_back();
    return p;
}

} // namespace

TCalcExpress::TCalcExpress() = default;
TCalcExpress::~TCalcExpress()
{
    releaseParser();
}

void TCalcExpress::releaseParser()
{
    if (!m_parser)
        return;
    m_parser->parser.ClearVar();
    m_parser->values.clear();
    // A few spare parsers cover the evaluators that live at one time.
    if (sparedParsers().size() < 4)
        sparedParsers().push_back(std::move(m_parser));
    m_parser.reset();
}

void TCalcExpress::init(const QString& expr, const QStringList& variables)
{
    m_expr = expr;
    m_variables = variables;
    releaseParser();
    if (expr.trimmed().isEmpty())
        return;
    m_parser = takeParser();
    m_parser->text = expr.toStdString();
    m_parser->values.assign(size_t(variables.size()), 0.0);
    try {
        for (qsizetype i = 0; i < variables.size(); ++i)
            m_parser->parser.DefineVar(variables[i].toStdString(), &m_parser->values[size_t(i)]);
        // Only the expression is set: the decimal point stays muParser's "." and
        // its locale, which is shared by every parser in the process, is never touched.
        m_parser->parser.SetExpr(m_parser->text);
    } catch (const mu::ParserError& e) {
        m_parser.reset();
        throw db::Error(QString::fromStdString(e.GetMsg()) + where(expr));
    }
}

long double TCalcExpress::calc(const QVector<double>& args)
{
    if (args.size() != m_variables.size())
        throw db::Error(QStringLiteral("Izraz ima %1 promenljivih, a dato je %2 vrednosti")
                            .arg(m_variables.size()).arg(args.size()) + where(m_expr));
    if (!m_parser)
        return 0;
    std::copy(args.begin(), args.end(), m_parser->values.begin());
    double value = 0;
    int results = 0;
    try {
        value = m_parser->parser.Eval();
        results = m_parser->parser.GetNumResults();
    } catch (const mu::ParserError& e) {
        // muParser counts bytes of UTF-8 (and one blank it appends); the user
        // counts characters.
        QString position = QStringLiteral("?");
        if (const qsizetype bytes = e.GetPos(); bytes >= 0) {
            const qsizetype within = std::min(bytes, qsizetype(m_parser->text.size()));
            position = QString::number(QString::fromUtf8(m_parser->text.data(), within).size() + (bytes - within));
        }
        throw db::Error(QStringLiteral("%1 (izraz: %2; položaj: %3)")
                            .arg(QString::fromStdString(e.GetMsg()), m_expr, position));
    }
    // muParser reads "1,5" as the two results 1 and 5 and answers the last one.
    if (results != 1)
        throw db::Error(QStringLiteral("Izraz daje %1 rezultata umesto jednog (decimalni zarez umesto tačke?)")
                            .arg(results) + where(m_expr));
    // muParser answers inf or nan for a division by zero or an overflow.
    if (!std::isfinite(value))
        throw db::Error(QStringLiteral("Rezultat nije konačan broj (deljenje nulom ili prekoračenje)") + where(m_expr));
    return value;
}
