#pragma once

#include "db/DbExport.h"

#include <QString>
#include <QStringView>
#include <QVector>

namespace db {

// What the database takes for quoted text, quoted names and comments. The
// engines disagree: SQLite knows no backslash escape, MariaDB does; MariaDB
// reads "..." as text, SQLite as a name.
struct VINDRA_DB_EXPORT SqlQuoting {
    bool backslashEscapes = false;
    bool doubleQuotedText = false;     // "..." is text, not a name
    bool hashComments = false;         // # to the end of the line
    bool dashCommentNeedsSpace = false;  // "--" opens a comment only before a space
    bool bracketNames = false;         // [name]
};

struct VINDRA_DB_EXPORT SqlToken {
    enum class Kind {
        Word,        // a keyword, name or number
        Text,        // a quoted literal, quotes included
        Name,        // a quoted name, quotes included
        Parameter,   // :name
        Marker,      // ?
        Comment,
        Space,
        Symbol,      // any other single character
    };
    Kind kind;
    qsizetype begin;
    qsizetype length;
    QStringView text(QStringView sql) const { return sql.mid(begin, length); }
};

// Splits a statement into tokens by one engine's rules, so that a quote, a
// comment or a parameter means the same to the program as to the database.
// An unterminated quote or comment runs to the end of the text.
class VINDRA_DB_EXPORT SqlTokenizer {
public:
    static QVector<SqlToken> tokens(QStringView sql, const SqlQuoting& rules);
};

} // namespace db
