#pragma once

#include <QChar>
#include <QDate>
#include <QString>

// The number format of sales sheet and errand numbers, e.g. "{g}{g}{g}/yy" for
// 003/24. "{g}", "{m}" or "{d}" marks a digit position of a counter that runs
// per year, month or day; the rest of the format is a date picture.

// The counter letter of a format: 'g', 'm' or 'd' for the first of "{g}", "{m}",
// "{d}" found anywhere in it, tested in that order; a null QChar when there is none.
QChar CounterLetter(const QString& format);

// The number of the counter-th document of its period dated on date. Every
// "{x}" of the counter letter, every "0" and every "#" outside quoted text is
// one digit position of one number: the positions, from left to right, take the
// digits right-aligned, zeros where the counter is shorter, and the first
// position takes all extra leading digits where it is longer, so a number is
// never cut. A "#" shows nothing while it holds a padding zero and no digit has
// been shown to its left. The text between positions stays, and the date
// picture is then applied to it. Quoted text is copied without its quotes and
// any other character of a numeric picture (",", ";", "E+") is ordinary text.
// For a sales sheet, "{mag}", "{magkod}", "{w}" and "{_}" give no text and the
// result loses its leading and trailing blanks and control characters; an
// errand number (salesSheet false) takes those tokens as date picture and is
// not trimmed. A format without a counter letter gives the empty string.
QString FormatDocumentNumber(const QString& format, int counter, const QDate& date, bool salesSheet);

// A counting period: from start (included) to end (excluded).
struct Period {
    QDate start;
    QDate end;
};

// The year ('g'), month ('m') or day ('d') of date. Any other letter is a
// programming error and throws std::invalid_argument.
Period PeriodBounds(QChar letter, const QDate& date);

// The period as an errand stores it beside its number, which is unique within
// its type and period: yyyy for 'g', yyyy-mm for 'm', yyyy-mm-dd for 'd'; the
// empty string for a null letter (a format without a counter gives no number).
QString PeriodKey(QChar letter, const QDate& date);

// A period bound as counting statements write it: yyyy-mm-dd.
QString PeriodBoundText(const QDate& bound);
