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

namespace {

QString where(const QString& expr) { return QStringLiteral(" (izraz: %1)").arg(expr); }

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
        m_parser.reset();
        throw db::Error(QString::fromStdString(e.GetMsg()) + where(expr));
    }
    m_parser->key = std::move(key);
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
