#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The date picture language in which document number formats lay out their
// date part. Letters are case-insensitive and a run of one letter is read as one
// element:
//   y yy / yyy yyyy      year in two / four digits
//   m mm / mmm / mmmm    month number without / with leading zero, short / long name
//   d dd / ddd / dddd    day of month without / with leading zero, short / long day name
//   ddddd / dddddd       the whole date in the short / long date form
//   h hh, n nn, s ss     hour, minute, second without / with leading zero
//   z / zz zzz           millisecond without / with leading zeros
//   t / tt               short / long time form
//   c                    short date, then the long time unless the time is 00:00:00
//   am/pm a/p ampm       12-hour clock marker; with one of them the hours count 1 to 12
//   e ee / g gg          year within the era / era name, short or long
//   :                    time separator
//   '...' "..."          copied as written, without the quotes
// An m or mm whose nearest preceding letter is h reads minutes, so "hh:mm" is a
// time. Every other character, "/" and "." included, is copied as it stands:
// document numbers rely on their separators being the same on every workstation.
// Names and forms are Serbian (Latin) whatever the default locale.
QString FormatDatePicture(const QString& picture, const QDateTime& dateTime);

// A document carries a date only: its time reads 00:00:00.000.
QString FormatDatePicture(const QString& picture, const QDate& date);
