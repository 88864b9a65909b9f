#include "host/TCalcExpress.h"

#include "db/Error.h"

#include <muParser.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

struct TCalcExpress::Parser {
    mu::Parser parser;
    std::string key;             // the expression and its variables' names
    std::string text;            // the expression as muParser holds it (UTF-8)
    std::vector<double> values;  // muParser reads the variables from here
};

TCalcError::TCalcError(const QString& problem, qsizetype position, const QString& expression)
    : db::Error(position >= 0 ? QStringLiteral("%1 na poziciji %2 u izrazu „%3“").arg(problem).arg(position + 1).arg(expression)
                              : QStringLiteral("%1 u izrazu „%2“").arg(problem, expression)),
      m_problem(problem),
      m_position(position)
{
}

namespace {

// muParser's failures in the user's words.
QString problemOf(int code)
{
    switch (code) {
    case mu::ecUNEXPECTED_OPERATOR:
        return QStringLiteral("neočekivan operator");
    case mu::ecUNASSIGNABLE_TOKEN:
        return QStringLiteral("nepoznat naziv ili znak");
    case mu::ecUNEXPECTED_EOF:
        return QStringLiteral("izraz nije završen");
    case mu::ecUNEXPECTED_ARG_SEP:
        return QStringLiteral("neočekivan zarez (decimalni broj se piše sa tačkom)");
    case mu::ecUNEXPECTED_ARG:
        return QStringLiteral("neočekivan argument");
    case mu::ecUNEXPECTED_VAL:
        return QStringLiteral("neočekivan broj (nedostaje operator?)");
    case mu::ecUNEXPECTED_VAR:
        return QStringLiteral("neočekivana promenljiva (nedostaje operator?)");
    case mu::ecUNEXPECTED_PARENS:
        return QStringLiteral("neočekivana zagrada");
    case mu::ecMISSING_PARENS:
        return QStringLiteral("nedostaje zatvorena zagrada „)“");
    case mu::ecUNEXPECTED_FUN:
        return QStringLiteral("neočekivana funkcija (nedostaje operator?)");
    case mu::ecTOO_MANY_PARAMS:
        return QStringLiteral("funkcija ima previše argumenata");
    case mu::ecTOO_FEW_PARAMS:
        return QStringLiteral("funkcija ima premalo argumenata");
    case mu::ecUNEXPECTED_STR:
    case mu::ecSTRING_EXPECTED:
    case mu::ecUNTERMINATED_STRING:
    case mu::ecSTR_RESULT:
    case mu::ecVAL_EXPECTED:
        return QStringLiteral("tekst pod navodnicima nije broj");
    case mu::ecUNEXPECTED_CONDITIONAL:
    case mu::ecMISSING_ELSE_CLAUSE:
    case mu::ecMISPLACED_COLON:
        return QStringLiteral("nepotpun uslov („?“ traži „:“)");
    case mu::ecDIV_BY_ZERO:
        return QStringLiteral("deljenje nulom");
    case mu::ecDOMAIN_ERROR:
        return QStringLiteral("vrednost je izvan oblasti funkcije");
    case mu::ecIDENTIFIER_TOO_LONG:
        return QStringLiteral("naziv je predugačak");
    case mu::ecEXPRESSION_TOO_LONG:
        return QStringLiteral("izraz je predugačak");
    case mu::ecINVALID_CHARACTERS_FOUND:
        return QStringLiteral("nedozvoljen znak");
    default:
        return QStringLiteral("izraz se ne može izračunati");
    }
}

// muParser counts bytes of UTF-8 (and one blank it appends); the user counts
// characters.
qsizetype characterPosition(const std::string& text, qsizetype bytes)
{
    if (bytes < 0)
        return -1;
    const qsizetype within = std::min(bytes, qsizetype(text.size()));
    return QString::fromUtf8(text.data(), within).size() + (bytes - within);
}

std::string keyOf(const QString& expr, const QStringList& variables)
{
    std::string key = expr.toStdString();
    for (const QString& v : variables)
        key.append(1, '\0').append(v.toStdString());
    return key;
}

// Parsers that no evaluator holds, each still holding its parsed expression.
// Building a muParser costs more than parsing a short expression, and parsing
// costs far more than evaluating a parsed one; a sheet's save evaluates the same
// few formulas for hundreds of items, their inputs bound as variables. A parsed
// expression depends on nothing but its text and variables' names, so a kept one
// never goes stale. The least recently used go first. Evaluation runs on the
// user-interface thread only.
class IdleParsers {
public:
    using Owned = std::unique_ptr<TCalcExpress::Parser>;

    // A parser holding key's expression parsed, or one to be set up (empty key).
    Owned take(const std::string& key)
    {
        if (const auto it = m_index.find(key); it != m_index.end()) {
            Owned p = std::move(*it->second);
            m_lru.erase(it->second);
            m_index.erase(it);
            return p;
        }
        if (m_lru.size() < kLimit)
            return std::make_unique<TCalcExpress::Parser>();
        return takeOldest();
    }

    void give(Owned p)
    {
        m_lru.push_front(std::move(p));
        m_index.emplace(m_lru.front()->key, m_lru.begin());
        if (m_lru.size() > kLimit)
            takeOldest();
    }

private:
    // Enough for the distinct expressions of a large sheet's materials.
    static constexpr size_t kLimit = 256;

    Owned takeOldest()
    {
        Owned p = std::move(m_lru.back());
        const auto last = std::prev(m_lru.end());
        for (auto [i, end] = m_index.equal_range(p->key); i != end; ++i)
            if (i->second == last) {
                m_index.erase(i);
                break;
            }
        m_lru.pop_back();
        p->key.clear();
        return p;
    }

    std::list<Owned> m_lru;
    std::unordered_multimap<std::string, std::list<Owned>::iterator> m_index;
};

IdleParsers& idleParsers()
{
    static IdleParsers idle;
    return idle;
}

} // namespace

TCalcExpress::TCalcExpress() = default;
TCalcExpress::~TCalcExpress()
{
    releaseParser();
}

void TCalcExpress::releaseParser()
{
    if (m_parser)
        idleParsers().give(std::move(m_parser));
}

void TCalcExpress::init(const QString& expr, const QStringList& variables)
{
    m_expr = expr;
    m_variables = variables;
    releaseParser();
    if (expr.trimmed().isEmpty())
        return;
    std::string key = keyOf(expr, variables);
    m_parser = idleParsers().take(key);
    if (m_parser->key == key)
        return;
    m_parser->parser.ClearVar();
    m_parser->key.clear();
    m_parser->text = expr.toStdString();
    m_parser->values.assign(size_t(variables.size()), 0.0);
    try {
        for (qsizetype i = 0; i < variables.size(); ++i)
            m_parser->parser.DefineVar(variables[i].toStdString(), &m_parser->values[size_t(i)]);
        // Folding and rewriting would compute a variable's power by another
        // formula than the same power of a written number; evaluated as written,
        // an expression gives the same result whether its inputs are variables or
        // numbers.
        m_parser->parser.EnableOptimizer(false);
        // Only the expression is set: the decimal point stays muParser's "." and
        // its locale, which is shared by every parser in the process, is never touched.
        m_parser->parser.SetExpr(m_parser->text);
    } catch (const mu::ParserError& e) {
        const qsizetype at = characterPosition(m_parser->text, e.GetPos());
        m_parser.reset();
        throw TCalcError(problemOf(e.GetCode()), at, expr);
    }
    m_parser->key = std::move(key);
}
long double TCalcExpress::calc(const QVector<double>& args)
{
    if (args.size() != m_variables.size())
        throw TCalcError(QStringLiteral("izraz ima %1 promenljivih, a dato je %2 vrednosti")
                             .arg(m_variables.size())
                             .arg(args.size()),
                         -1, m_expr);
    if (!m_parser)
        return 0;
    std::copy(args.begin(), args.end(), m_parser->values.begin());
    double value = 0;
    int results = 0;
    try {
        value = m_parser->parser.Eval();
        results = m_parser->parser.GetNumResults();
    } catch (const mu::ParserError& e) {
        throw TCalcError(problemOf(e.GetCode()), characterPosition(m_parser->text, e.GetPos()), m_expr);
    }
    // muParser reads "1,5" as the two results 1 and 5 and answers the last one.
    if (results != 1)
        throw TCalcError(QStringLiteral("izraz daje %1 rezultata umesto jednog (decimalni zarez umesto tačke?)")
                             .arg(results),
                         m_expr.indexOf(u','), m_expr);
    // muParser answers inf or nan for a division by zero or an overflow.
    if (!std::isfinite(value))
        throw TCalcError(QStringLiteral("rezultat nije konačan broj (deljenje nulom ili prekoračenje)"), -1, m_expr);
    return value;
}
