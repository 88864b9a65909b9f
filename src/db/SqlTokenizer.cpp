#include "db/SqlTokenizer.h"

namespace db {

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Past the closing quote of the quoted part opening at i; a doubled quote
// stands for itself, and so does a character after a backslash where the
// engine reads backslash escapes.
qsizetype afterQuoted(QStringView sql, qsizetype i, QChar close, bool backslashes)
{
    for (qsizetype j = i + 1; j < sql.size(); ++j) {
        if (backslashes && sql[j] == u'\\') {
            ++j;
            continue;
        }
        if (sql[j] != close)
            continue;
        if (j + 1 < sql.size() && sql[j + 1] == close && close != u']') {
            ++j;
            continue;
        }
        return j + 1;
    }
    return sql.size();
}

qsizetype lineEnd(QStringView sql, qsizetype i)
{
    const qsizetype nl = sql.indexOf(u'\n', i);
    return nl < 0 ? sql.size() : nl + 1;
}

} // namespace

QVector<SqlToken> SqlTokenizer::tokens(QStringView sql, const SqlQuoting& rules)
{
    using Kind = SqlToken::Kind;
    QVector<SqlToken> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto add = [&](Kind kind, qsizetype end) {
        out.append({kind, i, end - i});
        i = end;
    };
    while (i < n) {
        const QChar c = sql[i];
        const QChar after = i + 1 < n ? sql[i + 1] : QChar();
        if (c.isSpace()) {
            qsizetype j = i + 1;
            while (j < n && sql[j].isSpace())
                ++j;
            add(Kind::Space, j);
        } else if (c == u'\'') {
            add(Kind::Text, afterQuoted(sql, i, c, rules.backslashEscapes));
        } else if (c == u'"') {
            add(rules.doubleQuotedText ? Kind::Text : Kind::Name, afterQuoted(sql, i, c, rules.backslashEscapes));
        } else if (c == u'`') {
            add(Kind::Name, afterQuoted(sql, i, c, false));
        } else if (c == u'[' && rules.bracketNames) {
            add(Kind::Name, afterQuoted(sql, i, u']', false));
        } else if (c == u'-' && after == u'-'
                   && (!rules.dashCommentNeedsSpace || i + 2 >= n || sql[i + 2].isSpace())) {
            add(Kind::Comment, lineEnd(sql, i));
        } else if (c == u'#' && rules.hashComments) {
            add(Kind::Comment, lineEnd(sql, i));
        } else if (c == u'/' && after == u'*') {
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            add(Kind::Comment, close < 0 ? n : close + 2);
        } else if (c == u':' && (after.isLetter() || after == u'_') && !(i > 0 && sql[i - 1] == u':')) {
            // "::type" is a cast, not a parameter.
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
                ++j;
            add(Kind::Parameter, j);
        } else if (c == u'?') {
            add(Kind::Marker, i + 1);
        } else if (isWordChar(c)) {
            qsizetype j = i + 1;
            while (j < n && isWordChar(sql[j]))
                ++j;
            add(Kind::Word, j);
        } else {
            add(Kind::Symbol, i + 1);
        }
    }
    return out;
}

} // namespace db
