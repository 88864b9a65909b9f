#pragma once

#include "console/io/RegisterImport.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QTableWidget;

namespace console {

// Shows what an import file will do before anything is written: the rows it
// adds and the records it changes (with the columns that change), or every
// bad row with its line and reason, in which case nothing can be imported.
// "Uvezi" writes the file in one transaction.
class ImportPreviewDialog : public QDialog {
    Q_OBJECT
public:
    ImportPreviewDialog(db::Connection& connection, const RegisterTable& table, const QString& path, QWidget* parent = nullptr);

    QTableWidget* rowsTable() const { return m_rows; }
    QLabel* summaryLabel() const { return m_summary; }
    QDialogButtonBox* buttons() const { return m_buttons; }
    const RegisterImport& import() const { return m_import; }

    // Asks for a file, shows the preview and imports when the user agrees.
    // Answers whether anything was written.
    static bool importInto(db::Connection& connection, const RegisterTable& table, QWidget* parent);
    // Asks where, and writes the register's file; ids: only these records.
    static void exportFrom(db::Connection& connection, const RegisterTable& table, QWidget* parent,
                           const QVector<qint64>& ids = {});

private:
    void accept() override;

    RegisterImport m_import;
    QByteArray m_bytes;
    QLabel* m_summary;
    QTableWidget* m_rows;
    QDialogButtonBox* m_buttons;
};

} // namespace console
