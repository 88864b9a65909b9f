#pragma once

#include "host/HostExport.h"
#include "db/Error.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

// What the evaluator could not read or compute: what is wrong, in words, and
// the character of the expression where it found it (from 0; -1 when it
// cannot tell, as for a division by zero).
class VINDRA_HOST_EXPORT TCalcError : public db::Error {
public:
    TCalcError(const QString& problem, qsizetype position, const QString& expression);
    const QString& problem() const { return m_problem; }
    qsizetype position() const { return m_position; }

private:
    QString m_problem;
    qsizetype m_position;
};

// The host's arithmetic evaluator: init with an expression, then calc. Numbers
// are read with "." as the decimal point whatever the user's regional settings.
// An empty or blank expression is worth 0. A failure (a text it cannot read, a
// result that is not a finite number, a text with more than one result such as
// the decimal comma "1,5") raises TCalcError naming what went wrong and where.
class VINDRA_HOST_EXPORT TCalcExpress {
public:
    TCalcExpress();
    ~TCalcExpress();
    TCalcExpress(const TCalcExpress&) = delete;
    TCalcExpress& operator=(const TCalcExpress&) = delete;

    // variables names the expression's variables; calc binds its arguments to
    // them in this order.
    void init(const QString& expr, const QStringList& variables = {});
    long double calc(const QVector<double>& args = {});

    // The muParser behind an evaluator (opaque outside its source).
    struct Parser;

private:
    void releaseParser();
    std::unique_ptr<Parser> m_parser;
    QString m_expr;
    QStringList m_variables;
};
