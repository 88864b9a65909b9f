#include "data/DelimitedText.h"

namespace {

bool isBlank(char16_t c)
{
    return c >= 1 && c <= 32;
}

} // namespace

QStringList SplitDelimited(QStringView text)
{
    QStringList entries;
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < n && isBlank(text[i].unicode()))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString entry;
        if (text[i] == u'"') {
            // An unclosed quote runs to the end of the text.
            for (++i; i < n; ++i) {
                if (text[i] == u'"') {
                    ++i;
                    if (i >= n || text[i] != u'"')
                        break;
                }
                entry.append(text[i]);
            }
        } else {
            const qsizetype start = i;
            // Only what is skipped as a blank may end an entry: a character
            // that ends it but is not skipped would never be passed.
            while (i < n && text[i] != u';' && !isBlank(text[i].unicode()))
                ++i;
            entry = text.mid(start, i - start).toString();
        }
        entries.append(entry);
        skipBlanks();
        if (i < n && text[i] == u';') {
            ++i;
            if (i == n)
                entries.append(QString());
            skipBlanks();
        }
    }
    return entries;
}

QString JoinDelimited(const QStringList& entries)
{
    QStringList out;
    for (const QString& e : entries) {
        const bool quote = std::any_of(e.begin(), e.end(), [](QChar c) { return c.unicode() <= 32 || c == u'"' || c == u';'; });
        out << (quote ? QLatin1Char('"') + QString(e).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"') : e);
    }
    return out.join(QLatin1Char(';'));
}
