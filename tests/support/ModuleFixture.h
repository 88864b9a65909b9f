#pragma once

#include "data/SalesheetDMUnit.h"
#include "support/FakeConsole.h"
#include "support/TestDatabase.h"

#include <memory>

// The module as a test meets it: a fresh database on one backend, the data
// module connected to it as SalesheetDM, and a scripted console as
// GlobalConsole with "Mira Jovanović" (user 1) signed in and every right
// granted. Host rows: user 1, partner 1 "Staklorez d.o.o.", products 10
// "Staklo float 4 mm" (price 20, tax 20) and 11 "Aluminijumski profil".
class ModuleFixture {
public:
    explicit ModuleFixture(const QString& backend);
    ~ModuleFixture();
    ModuleFixture(const ModuleFixture&) = delete;
    ModuleFixture& operator=(const ModuleFixture&) = delete;

    TestDatabase database;
    host::ComPtr<FakeConsole> console;
    std::unique_ptr<TSalesheetDM> dm;

    db::Connection& connection() { return database.connection(); }
    // Inserts a sheet row directly and answers its id.
    qint32 addSheet(const QString& docname, const QDate& date, const QString& status = QStringLiteral("0"));
    qint32 addItem(qint32 sheetId, double width, double height, double quantity, qint32 productId, double price, double tax = 20);
    // First column of the first row of a statement of the test's own.
    QVariant scalar(const QString& sql, const db::Params& params = {});
};
