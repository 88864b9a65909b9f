#include "data/NumberFormat.h"

#include "data/DatePicture.h"

#include <QStringView>

#include <stdexcept>
#include <utility>
#include <vector>

namespace {

constexpr QStringView kCounterTokens[] = {u"{g}", u"{m}", u"{d}"};
constexpr QStringView kSetAsideTokens[] = {u"{magkod}", u"{mag}", u"{w}", u"{_}"};

bool isQuote(QChar c)
{
    return c == u'\'' || c == u'"';
}

qsizetype setAsideLength(QStringView text)
{
    for (QStringView token : kSetAsideTokens) {
        if (text.startsWith(token))
            return token.size();
    }
    return 0;
}

bool isBlank(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Control;
}

QString trimmed(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// The format cut at its digit positions: the text before each position, the
// kind of the position ('0' or '#'), and after the last one the remaining text.
struct Piece {
    QString textBefore;
    QChar kind;
};

struct Skeleton {
    std::vector<Piece> positions;
    QString tail;
};

// Set-aside tokens go first, inside quotes as well, and are skipped without
// joining their neighbours: "{{w}g}" holds no counter position.
Skeleton cut(QStringView format, QStringView counterToken, bool salesSheet)
{
    Skeleton skeleton;
    QString text;
    QChar quote;
    qsizetype i = 0;
    while (i < format.size()) {
        if (salesSheet) {
            if (const qsizetype length = setAsideLength(format.sliced(i))) {
                i += length;
                continue;
            }
        }
        const QChar c = format[i];
        if (!quote.isNull() || isQuote(c)) {
            if (quote.isNull())
                quote = c;
            else if (c == quote)
                quote = QChar();
            text += c;
            ++i;
        } else if (format.sliced(i).startsWith(counterToken)) {
            skeleton.positions.push_back({std::exchange(text, QString()), u'0'});
            i += counterToken.size();
        } else if (c == u'0' || c == u'#') {
            skeleton.positions.push_back({std::exchange(text, QString()), c});
            ++i;
        } else {
            text += c;
            ++i;
        }
    }
    skeleton.tail = text;
    return skeleton;
}

// Fills the digit positions with the counter; the text around them stays.
QString layOut(const Skeleton& skeleton, int counter)
{
    const auto positions = qsizetype(skeleton.positions.size());
    QString digits = QString::number(qAbs(qint64(counter)));
    const qsizetype padding = qMax<qsizetype>(0, positions - digits.size());
    digits.prepend(QString(padding, u'0'));
    // The first position takes every digit that the others leave over.
    const qsizetype firstWidth = digits.size() - positions + 1;

    QString out;
    bool shown = false;
    for (qsizetype k = 0; k < positions; ++k) {
        const Piece& piece = skeleton.positions[std::size_t(k)];
        out += piece.textBefore;
        if (piece.kind == u'#' && !shown && k < padding)
            continue;
        if (!shown && counter < 0)
            out += u'-';
        out += k == 0 ? digits.first(firstWidth) : digits.sliced(firstWidth + k - 1, 1);
        shown = true;
    }
    out += skeleton.tail;
    return out;
}

} // namespace

QChar CounterLetter(const QString& format)
{
    for (QStringView token : kCounterTokens) {
        if (format.contains(token))
            return token[1];
    }
    return QChar();
}

QString FormatDocumentNumber(const QString& format, int counter, const QDate& date, bool salesSheet)
{
    const QChar letter = CounterLetter(format);
    if (letter.isNull())
        return QString();
    const QString counterToken = QStringLiteral("{%1}").arg(letter);
    const QString number = FormatDatePicture(layOut(cut(format, counterToken, salesSheet), counter), date);
    return salesSheet ? trimmed(number) : number;
}

Period PeriodBounds(QChar letter, const QDate& date)
{
    switch (letter.unicode()) {
    case u'g': {
        const QDate start(date.year(), 1, 1);
        return {start, start.addYears(1)};
    }
    case u'm': {
        const QDate start(date.year(), date.month(), 1);
        return {start, start.addMonths(1)};
    }
    case u'd':
        return {date, date.addDays(1)};
    default:
        throw std::invalid_argument("counting period letter must be g, m or d");
    }
}

QString PeriodKey(QChar letter, const QDate& date)
{
    if (letter.isNull())
        return QString();
    const QString start = PeriodBounds(letter, date).start.toString(Qt::ISODate);
    return start.left(letter == u'g' ? 4 : letter == u'm' ? 7 : 10);
}

QString PeriodBoundText(const QDate& bound)
{
    return bound.toString(Qt::ISODate);
}
