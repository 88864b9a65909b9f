#pragma once

#include "db/Connection.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A fresh, empty database for one test on one backend:
// - "sqlite": a file in a temporary folder, removed afterwards;
// - "mariadb": a database of its own (named after the test program, its pid and
//   a counter) on the server of VINDRA_TEST_MARIADB, dropped afterwards.
// Opening never throws: check isOpen() and report error(), e.g.
//     TestDatabase tdb(backend);
//     QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
class TestDatabase {
public:
    // withSchema: install the application's schema (db::Schema::migrate).
    explicit TestDatabase(const QString& backend, bool withSchema = false);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    bool isOpen() const { return m_conn != nullptr; }
    const QString& error() const { return m_error; }
    db::Connection& connection() const { return *m_conn; }
    // The URL of the database, for a second connection to it.
    const QString& url() const { return m_url; }
    // A second connection to the same database, as another workstation has.
    std::unique_ptr<db::Connection> openAnother() const;

    // The backends a database test runs on: "sqlite", and "mariadb" unless
    // VINDRA_TEST_SQLITE_ONLY=1. Without VINDRA_TEST_MARIADB the mariadb row is
    // still listed, and fails saying so.
    static QStringList backends();
    // Adds the column "backend" and one row per backend to a _data() table.
    static void addBackends();

private:
    void openSqlite();
    void openMariaDb();

    QString m_url;
    QString m_error;
    QTemporaryDir m_dir;
    std::unique_ptr<db::Connection> m_admin; // MariaDB: creates and drops the database
    QString m_dbName;
    std::unique_ptr<db::Connection> m_conn;
};
