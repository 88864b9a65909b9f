#include "console/io/ImportPreviewDialog.h"

#include "console/io/RegisterExport.h"
#include "db/Error.h"
#include "host/HelpContext.h"
#include "host/MessageBox.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

namespace console {

namespace {

QString registerTitle(const RegisterTable& table)
{
    return table.name == QLatin1String("partners") ? QStringLiteral("partnera") : QStringLiteral("proizvoda");
}

QString actionText(ImportRow::Action a)
{
    switch (a) {
    case ImportRow::Action::Add:
        return QStringLiteral("Dodaje se");
    case ImportRow::Action::Change:
        return QStringLiteral("Menja se");
    case ImportRow::Action::Same:
        break;
    }
    return QStringLiteral("Bez izmena");
}

} // namespace

ImportPreviewDialog::ImportPreviewDialog(db::Connection& connection, const RegisterTable& table, const QString& path,
                                         QWidget* parent)
    : QDialog(parent), m_import(connection, table), m_summary(new QLabel(this)), m_rows(new QTableWidget(this)),
      m_buttons(new QDialogButtonBox(this))
{
    host::help::setContext(this, host::help::Import);
    setObjectName(QStringLiteral("ImportPreviewDialog"));
    setWindowTitle(QStringLiteral("Uvoz %1 — %2").arg(registerTitle(table), QFileInfo(path).fileName()));
    resize(820, 520);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("Datoteka %1 ne može da se pročita: %2").arg(path, file.errorString()));
    m_bytes = file.readAll();
    m_import.check(m_bytes);

    m_summary->setWordWrap(true);
    m_rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rows->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_rows->verticalHeader()->hide();
    m_rows->horizontalHeader()->setStretchLastSection(true);
    QPushButton* importButton = m_buttons->addButton(QStringLiteral("Uvezi"), QDialogButtonBox::AcceptRole);
    importButton->setObjectName(QStringLiteral("importButton"));
    m_buttons->addButton(QStringLiteral("Otkaži"), QDialogButtonBox::RejectRole);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    if (!m_import.ok()) {
        m_summary->setText(QStringLiteral("<b>Datoteka ne može da se uveze: ispravite ove redove, pa pokušajte ponovo. "
                                          "Ništa nije upisano.</b>"));
        m_rows->setColumnCount(2);
        m_rows->setHorizontalHeaderLabels({QStringLiteral("Red"), QStringLiteral("Greška")});
        for (const ImportProblem& p : m_import.problems()) {
            const int r = m_rows->rowCount();
            m_rows->insertRow(r);
            m_rows->setItem(r, 0, new QTableWidgetItem(p.line > 0 ? QString::number(p.line) : QString()));
            m_rows->setItem(r, 1, new QTableWidgetItem(p.reason));
        }
        importButton->setEnabled(false);
    } else {
        m_summary->setText(m_import.summary(false));
        m_rows->setColumnCount(4);
        m_rows->setHorizontalHeaderLabels({QStringLiteral("Red"), QStringLiteral("Radnja"), QStringLiteral("Naziv"),
                                           QStringLiteral("Menjaju se")});
        // The rows that write something first; those without changes after them.
        for (const ImportRow::Action shown : {ImportRow::Action::Add, ImportRow::Action::Change, ImportRow::Action::Same})
            for (const ImportRow& row : m_import.rows()) {
                if (row.action != shown)
                    continue;
                const int r = m_rows->rowCount();
                m_rows->insertRow(r);
                m_rows->setItem(r, 0, new QTableWidgetItem(QString::number(row.line)));
                m_rows->setItem(r, 1, new QTableWidgetItem(actionText(row.action)));
                m_rows->setItem(r, 2, new QTableWidgetItem(row.name));
                m_rows->setItem(r, 3, new QTableWidgetItem(row.changed.join(QStringLiteral(", "))));
            }
        importButton->setEnabled(m_import.count(ImportRow::Action::Add) + m_import.count(ImportRow::Action::Change) > 0);
    }
    m_rows->resizeColumnsToContents();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_rows, 1);
    layout->addWidget(m_buttons);
}

void ImportPreviewDialog::accept()
{
    try {
        m_import.apply(m_bytes);
    } catch (const db::Error& e) {
        host::ShowError(e.message());
        return;
    }
    QDialog::accept();
}

bool ImportPreviewDialog::importInto(db::Connection& connection, const RegisterTable& table, QWidget* parent)
{
    const QString path = QFileDialog::getOpenFileName(parent, QStringLiteral("Uvoz %1").arg(registerTitle(table)), QString(),
                                                      QStringLiteral("CSV datoteke (*.csv *.txt);;Sve datoteke (*)"));
    if (path.isEmpty())
        return false;
    try {
        ImportPreviewDialog dialog(connection, table, path, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        host::ShowInfo(QStringLiteral("Uvoz je završen. %1").arg(dialog.import().summary(true)));
        return true;
    } catch (const db::Error& e) {
        host::ShowError(e.message());
        return false;
    }
}

void ImportPreviewDialog::exportFrom(db::Connection& connection, const RegisterTable& table, QWidget* parent,
                                     const QVector<qint64>& ids)
{
    const QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Izvoz %1").arg(registerTitle(table)),
                                                      table.name == QLatin1String("partners") ? QStringLiteral("partneri.csv")
                                                                                              : QStringLiteral("proizvodi.csv"),
                                                      QStringLiteral("CSV datoteke (*.csv)"));
    if (path.isEmpty())
        return;
    try {
        const QByteArray bytes = RegisterExport::file(connection, table, u';', ids);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw db::Error(QStringLiteral("Datoteka %1 ne može da se upiše: %2").arg(path, file.errorString()));
        host::ShowInfo(QStringLiteral("Izvoz je upisan u datoteku\n%1").arg(QDir::toNativeSeparators(path)));
    } catch (const db::Error& e) {
        host::ShowError(e.message());
    }
}

} // namespace console
