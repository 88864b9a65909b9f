/*
 * Checks the rules that turn a format such as "{g}{g}{g}/yy", a counter and a date into a document
 * number such as "003/24", and the date picture language those formats share. Control follows Qt
 * Test's pairing: a slot ending in _data fills a table, then the slot of the same name runs once
 * per row and fetches its values by column name. The tests build on each other in meaning: a
 * counter letter is picked from the format, that letter bounds a period, and the number is written
 * from the remaining pattern. The default QLocale is the one piece of global state touched, and it
 * is put back after use.
 */
#include "data/DatePicture.h"
#include "data/NumberFormat.h"

#include <QLocale>
#include <QTest>

#include <stdexcept>

namespace {

// A Friday with a two-digit day and a one-digit month. Many expected strings spell out its parts
// ("24", "03", "15", "petak"), so changing the date means changing those rows too.
const QDate kMarch15(2024, 3, 15);

// Restores the default locale when a test that changed it ends, passed or not.
class DefaultLocaleGuard {
public:
    // A default-constructed QLocale is a copy of the current default, so the guard must be created
    // before setDefault is called; created later, it would save and restore the changed locale.
    DefaultLocaleGuard() : m_saved(QLocale()) {}
    ~DefaultLocaleGuard() { QLocale::setDefault(m_saved); }
    // Not copyable, so a saved locale is restored once, at the end of the scope that made the
    // guard.
    DefaultLocaleGuard(const DefaultLocaleGuard&) = delete;
    DefaultLocaleGuard& operator=(const DefaultLocaleGuard&) = delete;

private:
    QLocale m_saved;
};

} // namespace

// Qt Test finds the tests through the private slots, so a new test must be declared there to run.
// The name before _data must match its test slot exactly, and each QFETCH must repeat the name and
// type of a column added in the table.
class TestNumberFormat : public QObject {
    Q_OBJECT

private slots:
    void counterLetter_data();
    void counterLetter();
    void salesSheetNumber_data();
    void salesSheetNumber();
    void errandNumber_data();
    void errandNumber();
    void separatorsWhateverTheLocale_data();
    void separatorsWhateverTheLocale();
    void periodBounds_data();
    void periodBounds();
    void periodBoundsRefuseOtherLetters_data();
    void periodBoundsRefuseOtherLetters();
    void datePicture_data();
    void datePicture();
    void datePictureOfDateOnly_data();
    void datePictureOfDateOnly();
    void monthNames_data();
    void monthNames();
    void dayNames_data();
    void dayNames();
    void invalidDateHasNoNames();
};

// The order of preference is g, then m, then d, wherever the tokens stand in the format. A null
// QChar is the answer when the format holds no counter token.
void TestNumberFormat::counterLetter_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QChar>("letter");

    // The streamed value must have the column's own type. A plain literal is turned into a QString
    // by Qt Test, but the letter has to be wrapped in QChar explicitly.
    QTest::newRow("year") << "{g}{g}{g}/yy" << QChar(u'g');
    QTest::newRow("month") << "{m}{m}.mm.yyyy" << QChar(u'm');
    QTest::newRow("day") << "{d}/dd.mm.yy" << QChar(u'd');
    QTest::newRow("g wins over an earlier m") << "{m}-{g}" << QChar(u'g');
    QTest::newRow("g wins over an earlier d") << "{d}{d}{g}" << QChar(u'g');
    QTest::newRow("m wins over an earlier d") << "{d}{m}" << QChar(u'm');
    // The search for the letter ignores quotes, while the formatting does not: a format whose only
    // token is quoted has a counter letter but no place for the counter.
    QTest::newRow("token inside quotes still counts") << "'{d}'yy" << QChar(u'd');
    QTest::newRow("none: date picture only") << "yy/mm" << QChar();
    QTest::newRow("none: upper-case token") << "{G}{G}/yy" << QChar();
    QTest::newRow("none: letters without braces") << "g m d" << QChar();
    QTest::newRow("none: empty format") << "" << QChar();
}

void TestNumberFormat::counterLetter()
{
    QFETCH(QString, format);
    QFETCH(QChar, letter);
    QCOMPARE(CounterLetter(format), letter);
}

// These rows use the mode where the last argument of FormatDocumentNumber is true: tokens such as
// {mag} are removed and the outer blanks are trimmed. The errand rows show the same function with
// false.
void TestNumberFormat::salesSheetNumber_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("counter");
    QTest::addColumn<QString>("expected");

    // The counter is the number of documents already dated in the period plus one.
    QTest::newRow("example: third sheet of 2024") << "{g}{g}{g}/yy" << kMarch15 << 3 << "003/24";
    QTest::newRow("example: 1235th sheet of 2024") << "{g}{g}{g}/yy" << kMarch15 << 1235 << "1235/24";
    QTest::newRow("example: monthly counter") << "{m}{m}.mm.yyyy" << kMarch15 << 5 << "05.03.2024";
    QTest::newRow("example: daily counter") << "{d}/dd.mm.yy" << kMarch15 << 1 << "1/15.03.24";
    QTest::newRow("example: {mag} vanishes") << "{mag}{g}{g}/yy" << kMarch15 << 3 << "03/24";
    // Without a counter token the whole result is empty, and the date part is not written either:
    // "yy/mm" does not give "24/03".
    QTest::newRow("example: no counter token") << "yy/mm" << kMarch15 << 1 << "";

    QTest::newRow("three positions, n=7 padded") << "{g}{g}{g}" << kMarch15 << 7 << "007";
    QTest::newRow("three positions, n=1235 never cut") << "{g}{g}{g}" << kMarch15 << 1235 << "1235";
    QTest::newRow("one position takes every digit") << "{g}" << kMarch15 << 98765 << "98765";
    // Digits are dealt out from the right: the last position takes 4 of 1234, and the first takes
    // everything left, 123. Text between positions stays where it is, giving "123-4".
    QTest::newRow("first position takes the extra digits") << "{g}-{g}" << kMarch15 << 1234 << "123-4";
    QTest::newRow("text between positions stays") << "A{g}.{g}B" << QDate(2024, 1, 1) << 7 << "A0.7B";
    // Only the chosen letter's tokens are counter positions. With g chosen, {m} goes to the date
    // picture, which copies the braces as text and writes m as the month, hence "{3}".
    QTest::newRow("year counter shows {m} as month") << "{g}{g}-{m}" << kMarch15 << 3 << "03-{3}";
    QTest::newRow("month counter shows {d} as day") << "{d}/{m}{m}" << kMarch15 << 4 << "{15}/04";
    QTest::newRow("year counter shows {d} as day") << "{g}{d}" << QDate(2024, 3, 5) << 2 << "2{5}";
    QTest::newRow("date letters around the digits") << "yyyy-{g}{g}{g}-mm" << kMarch15 << 7 << "2024-007-03";
    QTest::newRow("upper-case date letters") << "{g}{g}/YYYY" << kMarch15 << 3 << "03/2024";
    QTest::newRow("upper-case token is no counter") << "{G}{G}/yy" << kMarch15 << 3 << "";

    QTest::newRow("{magkod} vanishes") << "{magkod}{g}{g}/yy" << kMarch15 << 3 << "03/24";
    QTest::newRow("{w} and {_} vanish") << "{w}{g}{_}{g}" << kMarch15 << 12 << "12";
    // Removing {w} leaves "{" next to "g}", which must not be read as a new {g} token. The first
    // {g} takes the 5, and the leftover g is read as the era letter, giving "{n. e.}".
    QTest::newRow("set-aside tokens join nothing") << "{g}{{w}g}" << kMarch15 << 5 << "5{n. e.}";
    QTest::newRow("set-aside tokens vanish inside quotes") << "'x{mag}y'{g}" << kMarch15 << 1 << "xy1";

    QTest::newRow("leading and trailing blanks trimmed") << "  {g}{g}/yy \t" << kMarch15 << 3 << "03/24";
    // The hex escape ends before the brace because "{" is not a hexadecimal digit, so the string
    // starts with one control character followed by {g}.
    QTest::newRow("control characters trimmed") << QString("\x01{g}\r\n") << kMarch15 << 2 << "2";
    // Trimming has to come after {mag} is removed: the blanks on both sides of it then stand
    // together at the front and go as one.
    QTest::newRow("blanks left by {mag} trimmed") << " {mag} {g}" << kMarch15 << 2 << "2";
    QTest::newRow("inner blanks stay") << "{g} / yy" << kMarch15 << 3 << "3 / 24";

    // An unquoted 0 counts as a position like a counter token. Here the positions are the two
    // tokens and the 0 of 2024, so 3 is padded to 003 and dealt out as 0, 0 and 3, turning "2024"
    // into "2324". Quoting the text avoids this.
    QTest::newRow("0 in literal text is a digit position") << "{g}{g}/2024" << kMarch15 << 3 << "00/2324";
    QTest::newRow("0 positions pad like counter tokens") << "{g}000" << kMarch15 << 42 << "0042";
    // The leftmost position takes the surplus digits even when it is a literal 0 and not a token:
    // 123 gives 12 to the 0 and 3 to {g}.
    QTest::newRow("0 before the counter takes extra digits") << "0-{g}" << kMarch15 << 123 << "12-3";
    QTest::newRow("# hides leading padding zeros") << "##{g}" << kMarch15 << 5 << "5";
    QTest::newRow("# shows digits of the counter") << "##{g}" << kMarch15 << 123 << "123";
    QTest::newRow("# as first position takes extra digits") << "#{g}" << kMarch15 << 1234 << "1234";
    // A # hides its zero only while no digit has been written to its left. Here the first {g} has
    // already written a 0, so the # writes its zero too, and 5 becomes "005".
    QTest::newRow("# after a shown zero shows its zero") << "{g}#{g}" << kMarch15 << 5 << "005";
    // The first # is hidden, the 0 forces a zero, and from there the second # shows its zero as
    // well: nothing, 0, 0, 5.
    QTest::newRow("# hidden, then 0 shows its zero") << "#0#{g}" << kMarch15 << 5 << "005";
    QTest::newRow("# hidden, text beside it stays") << "#-{g}" << kMarch15 << 5 << "-5";
    // A counter of 0 still has one digit of its own, which lands on {g}; the two # positions in
    // front of it stay empty.
    QTest::newRow("# shows the counter's own zero") << "##{g}" << kMarch15 << 0 << "0";
    QTest::newRow("quoted 0 and # are text") << "'0#'{g}{g}" << kMarch15 << 3 << "0#03";
    QTest::newRow("quoted date letters are text") << "{g}'/yy'" << kMarch15 << 3 << "3/yy";
    // The quoted token satisfies the search for a counter letter, so the result is not empty, yet
    // it is copied as text and the 3 appears nowhere.
    QTest::newRow("token only in quotes gives no digits") << "'{g}'/yy" << kMarch15 << 3 << "{g}/24";
    QTest::newRow("comma and semicolon are text") << "{g},{g};{g}" << kMarch15 << 123 << "1,2;3";
    // The sign takes no position: the digits are padded to 005 first and the minus is put in
    // front, so the result is one character longer than the three positions.
    QTest::newRow("negative counter keeps its sign in front") << "{g}{g}{g}" << kMarch15 << -5 << "-005";
    QTest::newRow("negative counter beside hidden #") << "#{g}" << kMarch15 << -5 << "-5";
}

void TestNumberFormat::salesSheetNumber()
{
    QFETCH(QString, format);
    QFETCH(QDate, date);
    QFETCH(int, counter);
    QFETCH(QString, expected);
    QCOMPARE(FormatDocumentNumber(format, counter, date, true), expected);
}

// With the last argument false nothing is removed or trimmed, so what the other mode drops reaches
// the date picture or is copied. The date is the shared 15 March 2024 for all rows, so it needs no
// column.
void TestNumberFormat::errandNumber_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("counter");
    QTest::addColumn<QString>("expected");

    QTest::newRow("default format") << "{g}{g}{g}/yy" << 3 << "003/24";
    QTest::newRow("never cut") << "{g}{g}{g}/yy" << 1235 << "1235/24";
    QTest::newRow("no counter token") << "yy/mm" << 1 << "";
    // Not set aside: '{' text, m month, a no marker, g era, '}' text.
    QTest::newRow("{mag} is date picture") << "{mag}{g}{g}/yy" << 3 << "{3an. e.}03/24";
    // Letter by letter: m gives 3, a is copied, g gives the era "n. e.", k and o are copied and d
    // gives 15. The token {g} after the dash is the only counter position.
    QTest::newRow("{magkod} is date picture") << "{magkod}-{g}" << 1 << "{3an. e.ko15}-1";
    QTest::newRow("{w} and {_} are copied") << "{w}{_}{g}" << 1 << "{w}{_}1";
    // Both the two leading blanks and the trailing blank and tab survive here, whereas the same
    // format with true gives plain "03/24".
    QTest::newRow("leading and trailing blanks kept") << "  {g}{g}/yy \t" << 3 << "  03/24 \t";
    QTest::newRow("control characters kept") << QString("{g}\r\n") << 2 << "2\r\n";
}

void TestNumberFormat::errandNumber()
{
    QFETCH(QString, format);
    QFETCH(int, counter);
    QFETCH(QString, expected);
    QCOMPARE(FormatDocumentNumber(format, counter, kMarch15, false), expected);
}

// The separators, names and digits must come from the code's own rules and not from the default
// locale. The chosen locales would show a slip: German dates use full stops, and Qt's Egyptian
// Arabic locale writes its own digits.
void TestNumberFormat::separatorsWhateverTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("counter");
    QTest::addColumn<QString>("expected");

    QTest::newRow("German: slash") << "de_DE" << "{g}{g}{g}/yy" << 3 << "003/24";
    QTest::newRow("German: full stops") << "de_DE" << "{m}{m}.mm.yyyy" << 5 << "05.03.2024";
    QTest::newRow("German: Serbian names") << "de_DE" << "{g}/mmmm/dddd" << 1 << "1/mart/petak";
    QTest::newRow("German: short date form") << "de_DE" << "{g} ddddd" << 1 << "1 15.03.2024";
    QTest::newRow("US English: slash and full stop") << "en_US" << "{d}.dd/mm" << 1 << "1.15/03";
    QTest::newRow("Arabic: Latin digits") << "ar_EG" << "{g}{g}{g}/yy" << 3 << "003/24";
}

void TestNumberFormat::separatorsWhateverTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, format);
    QFETCH(int, counter);
    QFETCH(QString, expected);

    // Must stand before setDefault. QCOMPARE returns from the function on a mismatch, so a
    // restoring call written at the end would be skipped; the destructor runs either way, and
    // later tests see the original locale.
    const DefaultLocaleGuard guard;
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(FormatDocumentNumber(format, counter, kMarch15, true), expected);
    // Both modes must agree, so formats in this table must avoid set-aside tokens such as {mag}
    // and blanks at either end, where the modes differ by design.
    QCOMPARE(FormatDocumentNumber(format, counter, kMarch15, false), expected);
}

// A period is half-open: the end is the first day of the next period, not the last day of this
// one. The rows pair a period's first day with the day before it to show that the end of one is
// the start of the next.
void TestNumberFormat::periodBounds_data()
{
    QTest::addColumn<QChar>("letter");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");

    QTest::newRow("year of a date in March") << QChar(u'g') << kMarch15 << "2024-01-01" << "2025-01-01";
    QTest::newRow("year of its first day") << QChar(u'g') << QDate(2024, 1, 1) << "2024-01-01" << "2025-01-01";
    QTest::newRow("year before ends at the first day")
        << QChar(u'g') << QDate(2023, 12, 31) << "2023-01-01" << "2024-01-01";
    // Years are padded to four digits, so year 5 reads "0005". With fixed widths, comparing two
    // such texts as strings gives the same order as comparing the dates.
    QTest::newRow("year of four digits in text") << QChar(u'g') << QDate(5, 6, 7) << "0005-01-01" << "0006-01-01";
    QTest::newRow("month of a date in March") << QChar(u'm') << kMarch15 << "2024-03-01" << "2024-04-01";
    QTest::newRow("month of its first day") << QChar(u'm') << QDate(2024, 3, 1) << "2024-03-01" << "2024-04-01";
    // 2024 is a leap year, so this is the last day of February, and the bound must still be 1
    // March.
    QTest::newRow("month before ends at the first day")
        << QChar(u'm') << QDate(2024, 2, 29) << "2024-02-01" << "2024-03-01";
    QTest::newRow("December ends at new year") << QChar(u'm') << QDate(2024, 12, 15) << "2024-12-01" << "2025-01-01";
    QTest::newRow("day of a date in March") << QChar(u'd') << kMarch15 << "2024-03-15" << "2024-03-16";
    QTest::newRow("day: first of a month") << QChar(u'd') << QDate(2024, 3, 1) << "2024-03-01" << "2024-03-02";
    QTest::newRow("day before ends at the first of a month")
        << QChar(u'd') << QDate(2024, 2, 29) << "2024-02-29" << "2024-03-01";
    QTest::newRow("day: last of a year") << QChar(u'd') << QDate(2024, 12, 31) << "2024-12-31" << "2025-01-01";
}

void TestNumberFormat::periodBounds()
{
    QFETCH(QChar, letter);
    QFETCH(QDate, date);
    QFETCH(QString, start);
    QFETCH(QString, end);

    const Period period = PeriodBounds(letter, date);
    QCOMPARE(PeriodBoundText(period.start), start);
    QCOMPARE(PeriodBoundText(period.end), end);
    // Start included, end excluded: the date lies in its own period only.
    QVERIFY(period.start <= date);
    QVERIFY(date < period.end);
}

// The null letter matters most: it is what CounterLetter returns for a format without a counter,
// so a caller has to check for it before asking for the period.
void TestNumberFormat::periodBoundsRefuseOtherLetters_data()
{
    QTest::addColumn<QChar>("letter");

    QTest::newRow("null letter") << QChar();
    QTest::newRow("upper-case G") << QChar(u'G');
    QTest::newRow("week letter") << QChar(u'w');
}

void TestNumberFormat::periodBoundsRefuseOtherLetters()
{
    QFETCH(QChar, letter);
    // Passes only if the call throws std::invalid_argument or a type derived from it; returning
    // normally or throwing something else fails the row.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, PeriodBounds(letter, kMarch15));
}

void TestNumberFormat::datePicture_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<QString>("expected");

    // The moments are chosen to tell similar pictures apart. The afternoon has an hour above 12,
    // to separate the 24-hour clock from the 12-hour one; the morning has day, month, hour,
    // minute, second and millisecond all below ten, so a missing or extra leading zero shows.
    const QDateTime afternoon(kMarch15, QTime(14, 7, 9, 45));         // a Friday
    const QDateTime morning(QDate(2024, 3, 5), QTime(8, 4, 3, 6));     // a Tuesday
    const QDateTime november(QDate(2024, 11, 2), QTime(0, 0));
    const QDateTime midnight(kMarch15, QTime(0, 0));
    const QDateTime noon(kMarch15, QTime(12, 30));
    const QDateTime millisecondOnly(kMarch15, QTime(0, 0, 0, 500));
    const QDateTime yearFive(QDate(5, 6, 7), QTime(0, 0));
    // QDate counts years before the era as negative and has no year 0, so -44 is year 44 before
    // the era. The e picture must drop the sign and leave the era to g.
    const QDateTime beforeEra(QDate(-44, 3, 15), QTime(0, 0));

    QTest::newRow("y: two digits") << "y" << afternoon << "24";
    QTest::newRow("yy: two digits") << "yy" << afternoon << "24";
    QTest::newRow("yyy: four digits") << "yyy" << afternoon << "2024";
    QTest::newRow("yyyy: four digits") << "yyyy" << afternoon << "2024";
    // A run of the same letter is read as one unit however long it is. Five letters do not split
    // into yyyy and y, which would give "202424".
    QTest::newRow("yyyyy: one four-digit year") << "yyyyy" << afternoon << "2024";
    QTest::newRow("yy: year 5 padded") << "yy" << yearFive << "05";
    QTest::newRow("yyyy: year 5 padded") << "yyyy" << yearFive << "0005";

    QTest::newRow("m: no leading zero") << "m" << morning << "3";
    QTest::newRow("m: two-digit month") << "m" << november << "11";
    QTest::newRow("mm: leading zero") << "mm" << morning << "03";
    QTest::newRow("mmm: short name") << "mmm" << morning << "mar";
    QTest::newRow("mmmm: long name") << "mmmm" << morning << "mart";
    QTest::newRow("mmmmm: long name") << "mmmmm" << morning << "mart";

    QTest::newRow("d: no leading zero") << "d" << morning << "5";
    QTest::newRow("d: two-digit day") << "d" << afternoon << "15";
    QTest::newRow("dd: leading zero") << "dd" << morning << "05";
    QTest::newRow("ddd: short day name") << "ddd" << afternoon << "pet";
    QTest::newRow("dddd: long day name") << "dddd" << afternoon << "petak";
    QTest::newRow("ddddd: short date") << "ddddd" << morning << "05.03.2024";
    QTest::newRow("dddddd: long date") << "dddddd" << morning << "5. mart 2024.";
    QTest::newRow("ddddddd: long date") << "ddddddd" << morning << "5. mart 2024.";

    QTest::newRow("h: no leading zero") << "h" << morning << "8";
    QTest::newRow("hh: leading zero") << "hh" << morning << "08";
    QTest::newRow("hh: 24-hour clock") << "hh" << afternoon << "14";
    QTest::newRow("n: no leading zero") << "n" << morning << "4";
    QTest::newRow("nn: leading zero") << "nn" << morning << "04";
    QTest::newRow("s: no leading zero") << "s" << morning << "3";
    QTest::newRow("ss: leading zero") << "ss" << morning << "03";
    QTest::newRow("z: no leading zeros") << "z" << morning << "6";
    QTest::newRow("zz: three digits") << "zz" << morning << "006";
    QTest::newRow("zzz: three digits") << "zzz" << afternoon << "045";

    // The letter m means month unless the date or time letter before it is h. The colon in between
    // is text and does not break the link.
    QTest::newRow("m after h is minutes") << "h:m" << morning << "8:4";
    QTest::newRow("mm after hh is minutes") << "hh:mm" << morning << "08:04";
    QTest::newRow("mm after hh, then seconds") << "hh:mm:ss" << afternoon << "14:07:09";
    // Quoted text between the two does not break the link either, even when it contains an h,
    // whereas in the next row the d does, and mm is the month again.
    QTest::newRow("quoted text between h and mm") << "hh'h'mm" << morning << "08h04";
    QTest::newRow("mm after another letter is month") << "hh d mm" << morning << "08 5 03";
    QTest::newRow("mm before hh is month") << "mm hh" << morning << "03 08";

    QTest::newRow("t: short time") << "t" << afternoon << "14:07";
    QTest::newRow("t: short time padded") << "t" << morning << "08:04";
    QTest::newRow("tt: long time") << "tt" << afternoon << "14:07:09";
    QTest::newRow("c: date and time") << "c" << afternoon << "15.03.2024 14:07:09";
    // The time is added only when hour, minute or second is not zero. Half a second past midnight
    // therefore still prints the date alone.
    QTest::newRow("c: date alone at midnight") << "c" << midnight << "15.03.2024";
    QTest::newRow("c: milliseconds alone add no time") << "c" << millisecondOnly << "15.03.2024";

    QTest::newRow("am/pm: afternoon") << "h am/pm" << afternoon << "2 pm";
    QTest::newRow("AM/PM: case as written") << "hh AM/PM" << morning << "08 AM";
    // On the 12-hour clock hour 0 is written as 12 with am, and hour 12 stays 12 with pm; a plain
    // remainder by 12 would print 0 for both.
    QTest::newRow("am/pm: midnight is 12 am") << "h:nn am/pm" << midnight << "12:00 am";
    QTest::newRow("am/pm: noon is 12 pm") << "h:nn am/pm" << noon << "12:30 pm";
    QTest::newRow("a/p: afternoon") << "h a/p" << afternoon << "2 p";
    QTest::newRow("A/P: morning") << "h A/P" << morning << "8 A";
    QTest::newRow("ampm: afternoon") << "h ampm" << afternoon << "2 po podne";
    QTest::newRow("AMPM: morning") << "h AMPM" << morning << "8 pre podne";
    // The marker changes only the closest hour before it: the first h stays on the 24-hour clock
    // as 14, while hh becomes 02.
    QTest::newRow("marker counts for the nearest hour only") << "h hh am/pm" << afternoon << "14 02 pm";
    QTest::newRow("quoted marker is text") << "h 'am/pm'" << afternoon << "14 am/pm";
    // The marker is written from the time itself, so it needs no hour letter in the picture.
    QTest::newRow("marker without hour") << "am/pm" << afternoon << "pm";
    QTest::newRow("lone a is copied") << "a" << afternoon << "a";

    QTest::newRow("e: era year") << "e" << afternoon << "2024";
    QTest::newRow("e: no leading zero") << "e" << yearFive << "5";
    QTest::newRow("ee: leading zero") << "ee" << yearFive << "05";
    QTest::newRow("g: short era") << "g" << afternoon << "n. e.";
    QTest::newRow("gg: long era") << "gg" << afternoon << "nove ere";
    QTest::newRow("e g: before the era") << "e g" << beforeEra << "44 p. n. e.";
    QTest::newRow("gg: before the era") << "gg" << beforeEra << "pre nove ere";

    QTest::newRow("slash copied") << "dd/mm/yyyy" << afternoon << "15/03/2024";
    QTest::newRow("full stop copied") << "dd.mm.yyyy" << afternoon << "15.03.2024";
    QTest::newRow("colon: time separator") << "nn:ss" << afternoon << "07:09";
    QTest::newRow("single quotes") << "'dd' dd" << afternoon << "dd 15";
    QTest::newRow("double quotes") << "\"mmmm\" mmmm" << afternoon << "mmmm mart";
    // A quoted stretch ends only at the kind of quote that opened it, so the double quotes inside
    // are copied and the yy between them is not read as a year.
    QTest::newRow("quote of the other kind inside") << "'say \"yy\"' yy" << afternoon << "say \"yy\" 24";
    // A quote that is never closed is no error: the quote mark is dropped and everything after it
    // is text.
    QTest::newRow("unclosed quote copies the rest") << "dd 'mm" << afternoon << "15 mm";
    QTest::newRow("empty quotes") << "dd''mm" << afternoon << "1503";
    QTest::newRow("other characters copied") << "[d]-#%0" << afternoon << "[15]-#%0";
    QTest::newRow("letters outside the language copied") << "kw" << afternoon << "kw";
    // The literal holds a letter outside ASCII, and QString reads narrow literals as UTF-8, so the
    // source must stay saved in that encoding.
    QTest::newRow("Serbian letter copied") << "š d" << afternoon << "š 15";
    QTest::newRow("empty picture") << "" << afternoon << "";

    QTest::newRow("upper case: numbers") << "YYYY-MM-DD" << afternoon << "2024-03-15";
    QTest::newRow("upper case: names") << "DDDD, D. MMMM" << afternoon << "petak, 15. mart";
    QTest::newRow("upper case: minutes after hours") << "HH:MM" << morning << "08:04";
    // Case is ignored when a run is gathered, so the four letters form one yyyy and not four
    // separate years.
    QTest::newRow("mixed case is one run") << "YyYy" << afternoon << "2024";
    QTest::newRow("upper case: time and date forms") << "C" << afternoon << "15.03.2024 14:07:09";
}

void TestNumberFormat::datePicture()
{
    QFETCH(QString, picture);
    QFETCH(QDateTime, dateTime);
    QFETCH(QString, expected);
    QCOMPARE(FormatDatePicture(picture, dateTime), expected);
}

// Passing a QDate in place of a QDateTime acts as midnight: time letters print zeros, c leaves the
// time out, and the 12-hour clock reads 12 am.
void TestNumberFormat::datePictureOfDateOnly_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("expected");

    QTest::newRow("time parts read zero") << "hh:nn:ss.zzz" << "00:00:00.000";
    QTest::newRow("c: date alone") << "c" << "15.03.2024";
    QTest::newRow("tt: midnight") << "tt" << "00:00:00";
    QTest::newRow("12-hour midnight") << "h am/pm" << "12 am";
    QTest::newRow("date in words") << "dddd d. mmmm yyyy" << "petak 15. mart 2024";
}

void TestNumberFormat::datePictureOfDateOnly()
{
    QFETCH(QString, picture);
    QFETCH(QString, expected);
    QCOMPARE(FormatDatePicture(picture, kMarch15), expected);
}

void TestNumberFormat::monthNames_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("expected");

    QTest::newRow("January") << 1 << "jan januar";
    QTest::newRow("February") << 2 << "feb februar";
    QTest::newRow("March") << 3 << "mar mart";
    QTest::newRow("April") << 4 << "apr april";
    QTest::newRow("May") << 5 << "maj maj";
    QTest::newRow("June") << 6 << "jun jun";
    QTest::newRow("July") << 7 << "jul jul";
    QTest::newRow("August") << 8 << "avg avgust";
    QTest::newRow("September") << 9 << "sep septembar";
    QTest::newRow("October") << 10 << "okt oktobar";
    QTest::newRow("November") << 11 << "nov novembar";
    QTest::newRow("December") << 12 << "dec decembar";
}

void TestNumberFormat::monthNames()
{
    QFETCH(int, month);
    QFETCH(QString, expected);
    // The first day exists in every month, so one fixed day serves all twelve rows. Asking for
    // both forms in one picture checks the short and the long name together.
    QCOMPARE(FormatDatePicture("mmm mmmm", QDate(2024, month, 1)), expected);
}

// Seven consecutive days, 10 to 16 March 2024, cover each weekday once. The dates are what select
// the names, so they cannot be shifted without reordering the expected values.
void TestNumberFormat::dayNames_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Sunday") << QDate(2024, 3, 10) << "ned nedelja";
    QTest::newRow("Monday") << QDate(2024, 3, 11) << "pon ponedeljak";
    QTest::newRow("Tuesday") << QDate(2024, 3, 12) << "uto utorak";
    QTest::newRow("Wednesday") << QDate(2024, 3, 13) << "sre sreda";
    QTest::newRow("Thursday") << QDate(2024, 3, 14) << "čet četvrtak";
    QTest::newRow("Friday") << QDate(2024, 3, 15) << "pet petak";
    QTest::newRow("Saturday") << QDate(2024, 3, 16) << "sub subota";
}

void TestNumberFormat::dayNames()
{
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    QCOMPARE(FormatDatePicture("ddd dddd", date), expected);
}

// An invalid date must give empty names and not a crash or a wrong name. The brackets and bars are
// copied as text, so the result shows that all four names came out empty.
void TestNumberFormat::invalidDateHasNoNames()
{
    QCOMPARE(FormatDatePicture("[mmm|mmmm|ddd|dddd]", QDate()), QString("[|||]"));
}

// Provides main with a QCoreApplication and no graphical part, so the tests run without a display.
// The .moc include has to follow because a class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
