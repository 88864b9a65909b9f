#include "db/Schema.h"

#include <QStringList>

#include <iterator>

namespace db {

namespace {

// Version 1 in one dialect-neutral text; the few words that differ are filled
// in per dialect, so that both schemas stay one definition.
const char* const v1[] = {
    "CREATE TABLE settings (section VARCHAR(100) NOT NULL, ident VARCHAR(100) NOT NULL, value TEXT, "
    "PRIMARY KEY (section, ident))",

    "CREATE TABLE user (userid $ID, username VARCHAR(50) NOT NULL, firstname VARCHAR(50), lastname VARCHAR(50), "
    "passwordhash VARCHAR(255))",
    "CREATE UNIQUE INDEX user_username ON user (username)",
    "CREATE TABLE userright (userid BIGINT NOT NULL, modulecode VARCHAR(10) NOT NULL, operation VARCHAR(30) NOT NULL, "
    "PRIMARY KEY (userid, modulecode, operation), FOREIGN KEY (userid) REFERENCES user (userid) ON DELETE CASCADE)",

    "CREATE TABLE partner (partnerid $ID, name VARCHAR(100) NOT NULL, address VARCHAR(200), zip VARCHAR(20), "
    "city VARCHAR(50), code VARCHAR(20), number VARCHAR(30), email VARCHAR(100))",
    "CREATE INDEX partner_name ON partner (name)",
    "CREATE TABLE product (productid $ID, name VARCHAR(100) NOT NULL, price DOUBLE, tax DOUBLE, unit VARCHAR(10))",
    "CREATE INDEX product_name ON product (name)",
    "CREATE TABLE warehouse (warehouseid $ID, name VARCHAR(100) NOT NULL)",

    "CREATE TABLE salesheet (salesheetid $ID, documentdate DATE NOT NULL, partnerid BIGINT NOT NULL, userid BIGINT NOT NULL, "
    "comment VARCHAR(255), docname VARCHAR(50), advpayment DOUBLE, status VARCHAR(1) DEFAULT '0', closedby BIGINT)",
    // Two workstations saving the same number at once: only one can win.
    "CREATE UNIQUE INDEX salesheet_docname ON salesheet (docname)",
    "CREATE INDEX salesheet_documentdate ON salesheet (documentdate)",
    "CREATE INDEX salesheet_partnerid ON salesheet (partnerid)",
    "CREATE INDEX salesheet_userid ON salesheet (userid)",
    "CREATE INDEX salesheet_closedby ON salesheet (closedby)",

    "CREATE TABLE salesheetitem (salesheetitemid $ID, salesheetid BIGINT NOT NULL, width DOUBLE NOT NULL, "
    "height DOUBLE NOT NULL, quantity DOUBLE NOT NULL, productid BIGINT NOT NULL, price DOUBLE NOT NULL, "
    "description VARCHAR(255), color VARCHAR(20), tax DOUBLE, "
    "FOREIGN KEY (salesheetid) REFERENCES salesheet (salesheetid) ON DELETE CASCADE)",
    "CREATE INDEX salesheetitem_salesheetid ON salesheetitem (salesheetid)",
    "CREATE INDEX salesheetitem_productid ON salesheetitem (productid)",

    "CREATE TABLE salesheetsubitem (salesheetsubitemid $ID, parentid BIGINT NOT NULL, productid BIGINT NOT NULL, "
    "quantity DOUBLE NOT NULL, salesheetid BIGINT NOT NULL, formulaid BIGINT, "
    "FOREIGN KEY (parentid) REFERENCES salesheetitem (salesheetitemid) ON DELETE CASCADE)",
    "CREATE INDEX salesheetsubitem_parentid ON salesheetsubitem (parentid)",
    "CREATE INDEX salesheetsubitem_salesheetid ON salesheetsubitem (salesheetid)",

    "CREATE TABLE salesheetitemconstraint (productid BIGINT NOT NULL PRIMARY KEY, width DOUBLE, height DOUBLE, area DOUBLE)",
    "CREATE TABLE salesheetitemmaterial (salesheetitemmaterialid $ID, parentid BIGINT NOT NULL, productid BIGINT, "
    "formula VARCHAR(255), ask BOOLEAN NOT NULL DEFAULT 0, comment VARCHAR(200))",
    "CREATE INDEX salesheetitemmaterial_parent ON salesheetitemmaterial (parentid, productid)",

    "CREATE TABLE errand (errandid $ID, parentid BIGINT, comment VARCHAR(255), description TEXT, erranddate DATE NOT NULL, "
    "errandtype VARCHAR(2) NOT NULL, number VARCHAR(30) NOT NULL, status VARCHAR(1) NOT NULL, userid BIGINT)",
    "CREATE INDEX errand_type_date ON errand (errandtype, erranddate)",
    "CREATE TABLE erranditem (erranditemid $ID, errandid BIGINT NOT NULL, erranditemtype VARCHAR(1) NOT NULL, "
    "productid BIGINT NOT NULL, quantity DOUBLE NOT NULL, productname VARCHAR(100) NOT NULL, "
    "FOREIGN KEY (errandid) REFERENCES errand (errandid) ON DELETE CASCADE)",
    "CREATE INDEX erranditem_errandid ON erranditem (errandid)",
};

// Version 2: a sheet has at most one work order. The errand names its sheet
// only in its comment, so the link is a table of the module's own, whose keys
// refuse a second work order for one sheet whatever path made it.
const char* const v2[] = {
    "CREATE TABLE salesheeterrand (salesheetid BIGINT NOT NULL PRIMARY KEY, errandid BIGINT NOT NULL, "
    "FOREIGN KEY (salesheetid) REFERENCES salesheet (salesheetid) ON DELETE CASCADE, "
    "FOREIGN KEY (errandid) REFERENCES errand (errandid) ON DELETE CASCADE)",
    "CREATE UNIQUE INDEX salesheeterrand_errandid ON salesheeterrand (errandid)",
};

// The shop's own registers: what a partner, product, warehouse and user carry
// besides what the module reads, whether each is still offered in the pickers,
// and the company that issues the documents (one row, with its logo).
const char* const v3[] = {
    "ALTER TABLE partner ADD COLUMN phone VARCHAR(50)",
    "ALTER TABLE partner ADD COLUMN contact VARCHAR(100)",
    "ALTER TABLE partner ADD COLUMN note VARCHAR(255)",
    "ALTER TABLE partner ADD COLUMN active BOOLEAN NOT NULL DEFAULT 1",
    "ALTER TABLE product ADD COLUMN active BOOLEAN NOT NULL DEFAULT 1",
    "ALTER TABLE warehouse ADD COLUMN address VARCHAR(200)",
    "ALTER TABLE warehouse ADD COLUMN active BOOLEAN NOT NULL DEFAULT 1",
    "ALTER TABLE user ADD COLUMN active BOOLEAN NOT NULL DEFAULT 1",
    "CREATE TABLE company (companyid INTEGER NOT NULL PRIMARY KEY, name VARCHAR(150) NOT NULL, address VARCHAR(200), "
    "zip VARCHAR(20), city VARCHAR(100), pib VARCHAR(20), mb VARCHAR(20), phone VARCHAR(50), email VARCHAR(100), "
    "web VARCHAR(100), bankaccount VARCHAR(40), logo MEDIUMBLOB)",
    // What a shop had put into the settings by hand comes along; the demo's
    // placeholder name does not, so that the shop is asked for its own.
    "INSERT INTO company (companyid, name, address, city, phone, pib) "
    "SELECT 1, SUBSTR(TRIM(n.value), 1, 150), "
    "(SELECT SUBSTR(TRIM(value), 1, 200) FROM settings WHERE section = 'Company' AND ident = 'Address'), "
    "(SELECT SUBSTR(TRIM(value), 1, 100) FROM settings WHERE section = 'Company' AND ident = 'City'), "
    "(SELECT SUBSTR(TRIM(value), 1, 50) FROM settings WHERE section = 'Company' AND ident = 'Phone'), "
    "(SELECT SUBSTR(TRIM(value), 1, 20) FROM settings WHERE section = 'Company' AND ident = 'TaxNumber') "
    "FROM settings AS n WHERE n.section = 'Company' AND n.ident = 'Name' AND TRIM(n.value) <> '' "
    "AND n.value <> 'Naziv firme d.o.o.'",
};

// What a work order was made of, so that it prints again as it was made: each
// line's item on the sheet, and the measures, colour, note and unit it had.
const char* const v7[] = {
    "ALTER TABLE erranditem ADD COLUMN sourceitemid BIGINT",
    "ALTER TABLE erranditem ADD COLUMN width DOUBLE",
    "ALTER TABLE erranditem ADD COLUMN height DOUBLE",
    "ALTER TABLE erranditem ADD COLUMN color VARCHAR(20)",
    "ALTER TABLE erranditem ADD COLUMN description VARCHAR(255)",
    "ALTER TABLE erranditem ADD COLUMN unit VARCHAR(10)",
};

// Cutting from sheets. A product with a row in cuttingsettings is
// cut from sheets; its stock holds the sheet sizes (a NULL quantity is
// unlimited) and the offcuts kept from earlier plans.
const char* const v8[] = {
    "CREATE TABLE cuttingsettings (productid BIGINT NOT NULL PRIMARY KEY, edgetrim INTEGER NOT NULL DEFAULT 20, "
    "kerf INTEGER NOT NULL DEFAULT 0, minstrip INTEGER NOT NULL DEFAULT 0, rotate BOOLEAN NOT NULL DEFAULT 1, "
    "stages INTEGER NOT NULL DEFAULT 3, minoffcut INTEGER NOT NULL DEFAULT 300, timelimit DOUBLE NOT NULL DEFAULT 2)",
    "CREATE TABLE cuttingstock (cuttingstockid $ID, productid BIGINT NOT NULL, width INTEGER NOT NULL, "
    "height INTEGER NOT NULL, quantity INTEGER, offcut BOOLEAN NOT NULL DEFAULT 0, comment VARCHAR(100))",
    "CREATE INDEX cuttingstock_productid ON cuttingstock (productid)",
};

// Version 9: an errand's number is unique within its type and its counting
// period, so that workstations on different servers of a cluster cannot both
// store one number, while a format without the year may repeat a number in the
// next year. The period is the year, month or day of the errand's date, as the
// number format counts (a format that names none gives no number, and no
// period). Of numbers stored twice before, the first keeps its period and the
// others none, so that the history stays as it was.
const char* const v9[] = {
    "ALTER TABLE errand ADD COLUMN numberperiod VARCHAR(10)",
    "UPDATE errand SET numberperiod = $ERRANDPERIOD WHERE errandid IN (SELECT firstid FROM "
    "(SELECT MIN(errandid) AS firstid FROM errand GROUP BY errandtype, number, $ERRANDPERIOD) AS firsts)",
    "CREATE UNIQUE INDEX errand_type_period_number ON errand (errandtype, numberperiod, number)",
    // One row per kind of number, held by a transaction that numbers so that
    // workstations numbering at once on one server follow one another
    // instead of colliding and running again.
    "CREATE TABLE numbering (kind VARCHAR(10) NOT NULL PRIMARY KEY)",
    "INSERT INTO numbering (kind) VALUES ('sheet'), ('errand')",
};

// Each step brings the database from the version before it to its own. Steps
// are applied in ascending order; a version number need not follow the last
// one directly.
struct Step {
    int version;
    const char* const* begin;
    const char* const* end;
};

template <std::size_t N>
constexpr Step step(int version, const char* const (&statements)[N])
{
    return {version, statements, statements + N};
}

const Step steps[] = {
    step(1, v1),
    step(2, v2),
    step(3, v3),
    step(7, v7),
    step(8, v8),
    step(9, v9),
};

// The counting period of an errand's number, from the errand number format
// stored in the settings (the program's default counts per year).
const char* const errandPeriod =
    "(CASE WHEN COALESCE((SELECT value FROM settings WHERE section = 'Errand' AND ident = 'ErrNumFmt'), '{g}') LIKE '%{g}%' "
    "THEN SUBSTR(erranddate, 1, 4) "
    "WHEN (SELECT value FROM settings WHERE section = 'Errand' AND ident = 'ErrNumFmt') LIKE '%{m}%' THEN SUBSTR(erranddate, 1, 7) "
    "WHEN (SELECT value FROM settings WHERE section = 'Errand' AND ident = 'ErrNumFmt') LIKE '%{d}%' THEN SUBSTR(erranddate, 1, 10) "
    "END)";

QString dialectText(const char* text, const Dialect& d)
{
    QString s = QString::fromUtf8(text);
    s.replace(QLatin1String("$ERRANDPERIOD"), QLatin1String(errandPeriod));
    s.replace(QLatin1String("$ID"), d.idColumn());
    if (s.startsWith(QLatin1String("CREATE TABLE")))
        s += d.tableOptions();
    return s;
}

} // namespace

int Schema::tableCount(Connection& c, const QString& only)
{
    if (only.isEmpty())
        return c.scalar(c.dialect().tableCount(false)).toInt();
    return c.scalar(c.dialect().tableCount(true), {{QStringLiteral("name"), only}}).toInt();
}

Schema::State Schema::state(Connection& c)
{
    if (tableCount(c, QStringLiteral("schema_version")) > 0)
        return State::Ours;
    return tableCount(c) == 0 ? State::Empty : State::Foreign;
}

int Schema::version(Connection& c)
{
    // Only read: asking must not change a database, or one that cannot be
    // written could not even be asked.
    if (tableCount(c, QStringLiteral("schema_version")) == 0)
        return 0;
    const QVariant v = c.scalar(QStringLiteral("SELECT MAX(version) FROM schema_version"));
    return v.isNull() ? 0 : v.toInt();
}

int Schema::latestVersion()
{
    return std::prev(std::end(steps))->version;
}

void Schema::migrate(Connection& c)
{
    const State before = state(c);
    if (before == State::Foreign)
        throw Error(notOursText());
    const int have = version(c);
    if (have > latestVersion())
        throw Error(QStringLiteral("Baza je verzije %1, a program zna samo do verzije %2. Potreban je noviji program.")
                        .arg(have).arg(latestVersion()));
    for (const Step& s : steps) {
        if (s.version <= have)
            continue;
        // MariaDB commits DDL on its own; the version row is written last, so a
        // step that failed half-way is visible as the version before it.
        Connection::Transaction t(c, true);
        if (before == State::Empty && s.version == steps[0].version)
            c.exec(QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)"));
        for (auto stmt = s.begin; stmt != s.end; ++stmt)
            c.exec(dialectText(*stmt, c.dialect()));
        c.exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (%1)").arg(s.version));
        t.commit();
    }
}

QString Schema::notOursText()
{
    return QStringLiteral("Ovo nije baza ovog programa: ima tabele, a nema oznaku verzije šeme. Ništa nije promenjeno.");
}

} // namespace db
