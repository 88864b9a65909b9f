#pragma once

#include "console/io/RegisterColumns.h"

#include <QByteArray>
#include <QStringList>
#include <QVariantList>

namespace console {

// What one row of an import file will do.
struct ImportRow {
    enum class Action { Add, Change, Same };
    int line = 0;
    Action action = Action::Add;
    qint64 id = 0;             // the record a change writes to
    QString name;              // what the messages call it
    QVariantList values;       // one per file column, null for an empty cell
    QStringList changed;       // captions of the columns a change writes
};

struct ImportProblem {
    int line = 0;              // 0: the file as a whole
    QString reason;
};

// Imports a CSV file into a register. The whole file is checked before
// anything is written: one bad row refuses the file, naming every bad row.
// A row whose key (PIB, a product's name) a record already has updates that
// record; a partner without a PIB is found by its name among the partners
// without one, so that a file exported from here imports back unchanged.
class RegisterImport {
public:
    RegisterImport(db::Connection& connection, const RegisterTable& table);

    // Reads and checks the file's bytes against the database as it is now.
    void check(const QByteArray& bytes);
    bool ok() const { return m_problems.isEmpty(); }
    const QVector<ImportProblem>& problems() const { return m_problems; }
    const QVector<ImportRow>& rows() const { return m_rows; }
    // The file's columns, in the file's order.
    const QVector<RegisterColumn>& columns() const { return m_columns; }
    int count(ImportRow::Action action) const;
    // Every problem on its own line: "Red 4: ...".
    QString problemsText() const;
    // "Dodato: 2, izmenjeno: 1, bez izmena: 5."
    QString summary(bool done) const;

    // Checks the file again and writes it in one transaction. Refuses
    // (db::Error) when a row is bad, or when the database has changed since
    // check() so that the rows would do something other than was shown.
    void apply(const QByteArray& bytes);

private:
    struct Existing;
    void checkHeader(const QStringList& header, int line);
    void checkRow(const QStringList& fields, int line, Existing& existing);
    void write();

    db::Connection& m_conn;
    const RegisterTable& m_table;
    QVector<RegisterColumn> m_columns;
    QVector<ImportRow> m_rows;
    QVector<ImportProblem> m_problems;
};

} // namespace console
