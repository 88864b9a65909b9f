#include "data/DatePicture.h"

#include <QStringView>
#include <QTime>

#include <array>

namespace {

// Serbian (Latin) names and forms. Day before month, with the full stop after
// the day and the month as Serbian writes dates. The short form leaves out the
// full stop after the year that Serbian puts at the end of a written date: that
// form ends up inside document numbers, where a closing full stop would read as
// the end of a sentence. The long form is the date as written in prose and keeps
// it. Times use the 24-hour clock with ":" between the parts, the digital form
// every Serbian timetable uses; the dotted form "14.05" would clash with the
// dotted date next to it in "c".
constexpr std::array<QStringView, 12> kShortMonthNames = {
    u"jan", u"feb", u"mar", u"apr", u"maj", u"jun", u"jul", u"avg", u"sep", u"okt", u"nov", u"dec"};
constexpr std::array<QStringView, 12> kLongMonthNames = {
    u"januar", u"februar", u"mart", u"april", u"maj", u"jun",
    u"jul", u"avgust", u"septembar", u"oktobar", u"novembar", u"decembar"};
// Indexed by the day of the week modulo 7: Sunday first.
constexpr std::array<QStringView, 7> kShortDayNames = {u"ned", u"pon", u"uto", u"sre", u"čet", u"pet", u"sub"};
constexpr std::array<QStringView, 7> kLongDayNames = {
    u"nedelja", u"ponedeljak", u"utorak", u"sreda", u"četvrtak", u"petak", u"subota"};
constexpr QStringView kShortDateForm = u"dd.mm.yyyy";
constexpr QStringView kLongDateForm = u"d. mmmm yyyy.";
constexpr QStringView kShortTimeForm = u"hh:nn";
constexpr QStringView kLongTimeForm = u"hh:nn:ss";
constexpr QStringView kTimeSeparator = u":";
constexpr QStringView kAmText = u"pre podne";
constexpr QStringView kPmText = u"po podne";
constexpr QStringView kShortEraNames[] = {u"n. e.", u"p. n. e."};
constexpr QStringView kLongEraNames[] = {u"nove ere", u"pre nove ere"};

// An invalid date reads 0 for its parts; it gets no name rather than a wrong one.
template <std::size_t N>
QStringView nameAt(const std::array<QStringView, N>& names, int index)
{
    return index >= 0 && index < int(N) ? names[std::size_t(index)] : QStringView();
}

QString number(int value, int minDigits)
{
    return QString::number(value).rightJustified(minDigits, u'0');
}

bool isQuote(QChar c)
{
    return c == u'\'' || c == u'"';
}

// Length of the 12-hour marker that starts the text, 0 when none does.
qsizetype markerLength(QStringView text)
{
    for (QStringView marker : {QStringView(u"am/pm"), QStringView(u"ampm"), QStringView(u"a/p")}) {
        if (text.startsWith(marker, Qt::CaseInsensitive))
            return marker.size();
    }
    return 0;
}

// An hour counts 1 to 12 when a 12-hour marker follows it before the next hour.
bool usesTwelveHourClock(QStringView picture, qsizetype from)
{
    QChar quote;
    for (qsizetype j = from; j < picture.size(); ++j) {
        const QChar c = picture[j];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (isQuote(c)) {
            quote = c;
        } else if (c.toLower() == u'h') {
            return false;
        } else if (c.toLower() == u'a' && markerLength(picture.sliced(j)) > 0) {
            return true;
        }
    }
    return false;
}

qsizetype runLength(QStringView picture, qsizetype from)
{
    const QChar letter = picture[from].toLower();
    qsizetype end = from + 1;
    while (end < picture.size() && picture[end].toLower() == letter)
        ++end;
    return end - from;
}

class PictureWriter {
public:
    PictureWriter(const QDate& date, const QTime& time) : m_date(date), m_time(time) {}

    void write(QStringView picture, QString& out) const
    {
        QChar lastLetter;
        qsizetype i = 0;
        while (i < picture.size()) {
            const QChar c = picture[i];
            if (isQuote(c)) {
                qsizetype close = picture.indexOf(c, i + 1);
                if (close < 0)
                    close = picture.size();
                out += picture.sliced(i + 1, close - i - 1);
                i = close + 1;
                continue;
            }
            if (c == u':') {
                out += kTimeSeparator;
                ++i;
                continue;
            }
            if (!c.isLetter()) {
                out += c;
                ++i;
                continue;
            }
            QChar letter = c.toLower();
            if (letter == u'a') {
                i += writeMarker(picture.sliced(i), out);
                lastLetter = letter;
                continue;
            }
            const qsizetype count = runLength(picture, i);
            if (letter == u'm' && lastLetter == u'h')
                letter = u'n';
            writeElement(letter, count, picture, i, out);
            lastLetter = letter;
            i += count;
        }
    }

private:
    void writeElement(QChar letter, qsizetype count, QStringView picture, qsizetype at, QString& out) const
    {
        switch (letter.unicode()) {
        case u'y': {
            const int year = qAbs(m_date.year());
            out += count <= 2 ? number(year % 100, 2) : number(year, 4);
            break;
        }
        case u'm':
            if (count <= 2)
                out += number(m_date.month(), int(count));
            else
                out += nameAt(count == 3 ? kShortMonthNames : kLongMonthNames, m_date.month() - 1);
            break;
        case u'd':
            if (count <= 2)
                out += number(m_date.day(), int(count));
            else if (count <= 4)
                out += nameAt(count == 3 ? kShortDayNames : kLongDayNames,
                              m_date.isValid() ? m_date.dayOfWeek() % 7 : -1);
            else
                write(count == 5 ? kShortDateForm : kLongDateForm, out);
            break;
        case u'h': {
            int hour = m_time.hour();
            if (usesTwelveHourClock(picture, at + count)) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += number(hour, count == 1 ? 1 : 2);
            break;
        }
        case u'n':
            out += number(m_time.minute(), count == 1 ? 1 : 2);
            break;
        case u's':
            out += number(m_time.second(), count == 1 ? 1 : 2);
            break;
        case u'z':
            out += number(m_time.msec(), count == 1 ? 1 : 3);
            break;
        case u't':
            write(count == 1 ? kShortTimeForm : kLongTimeForm, out);
            break;
        case u'c':
            write(kShortDateForm, out);
            // The long time shows no milliseconds, so they alone add nothing.
            if (m_time.hour() != 0 || m_time.minute() != 0 || m_time.second() != 0) {
                out += u' ';
                write(kLongTimeForm, out);
            }
            break;
        case u'e': {
            // No year zero: year -1 is the first year before the common era.
            const int year = m_date.year();
            out += number(year < 0 ? -year : year, count == 1 ? 1 : 2);
            break;
        }
        case u'g': {
            const int era = m_date.year() < 0 ? 1 : 0;
            out += count == 1 ? kShortEraNames[era] : kLongEraNames[era];
            break;
        }
        default:
            out += picture.sliced(at, count);
            break;
        }
    }

    // "am/pm" and "a/p" show the part of themselves that fits, in the case they
    // were written in; "ampm" shows the Serbian words. A lone "a" is copied.
    qsizetype writeMarker(QStringView text, QString& out) const
    {
        const bool afternoon = m_time.hour() >= 12;
        const qsizetype length = markerLength(text);
        switch (length) { // the lengths of "am/pm", "ampm" and "a/p"
        case 5:
            out += text.sliced(afternoon ? 3 : 0, 2);
            return length;
        case 4:
            out += afternoon ? kPmText : kAmText;
            return length;
        case 3:
            out += text[afternoon ? 2 : 0];
            return length;
        default:
            out += text[0];
            return 1;
        }
    }

    QDate m_date;
    QTime m_time;
};

} // namespace

QString FormatDatePicture(const QString& picture, const QDateTime& dateTime)
{
    const QTime time = dateTime.time().isValid() ? dateTime.time() : QTime(0, 0);
    QString out;
    PictureWriter(dateTime.date(), time).write(picture, out);
    return out;
}

QString FormatDatePicture(const QString& picture, const QDate& date)
{
    QString out;
    PictureWriter(date, QTime(0, 0)).write(picture, out);
    return out;
}
