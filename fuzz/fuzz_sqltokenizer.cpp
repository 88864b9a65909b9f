// libFuzzer target for the SQL tokenizer. An input is one byte choosing the
// engine's quoting (even: SQLite's, odd: MariaDB's) followed by the statement
// in UTF-8. The tokens must cover the text exactly, each where the previous one
// ended; a parameter is ":" and a name; and the text with every parameter
// turned into "?" must split the same way, the parameters now markers, or the
// placeholder rewriting would change what the engine reads around them.
#include "db/SqlTokenizer.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

db::SqlQuoting quoting(bool mariadb)
{
    db::SqlQuoting q;
    q.backslashEscapes = mariadb;
    q.doubleQuotedText = mariadb;
    q.hashComments = mariadb;
    q.dashCommentNeedsSpace = mariadb;
    q.bracketNames = !mariadb;
    return q;
}

void require(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const db::SqlQuoting rules = quoting(data[0] & 1);
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    using Kind = db::SqlToken::Kind;

    const QVector<db::SqlToken> tokens = db::SqlTokenizer::tokens(sql, rules);
    qsizetype at = 0;
    QString rewritten;
    for (const db::SqlToken& t : tokens) {
        require(t.begin == at && t.length > 0);
        at += t.length;
        if (t.kind == Kind::Parameter) {
            require(t.length >= 2 && sql[t.begin] == u':' && (sql[t.begin + 1].isLetter() || sql[t.begin + 1] == u'_'));
            rewritten += u'?';
        } else {
            rewritten += t.text(sql);
        }
    }
    require(at == sql.size());

    const QVector<db::SqlToken> again = db::SqlTokenizer::tokens(rewritten, rules);
    require(again.size() == tokens.size());
    for (qsizetype i = 0; i < tokens.size(); ++i)
        require(again[i].kind == (tokens[i].kind == Kind::Parameter ? Kind::Marker : tokens[i].kind));
    return 0;
}
