#include "console/help/AboutDialog.h"

#include "host/HelpContext.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <mysql.h>
#include <muParserDef.h>
#include <sodium/version.h>
#include <sqlite3.h>

namespace console {

namespace {

QString buildDate()
{
    const QDate d = QLocale::c().toDate(QString::fromLatin1(__DATE__).simplified(), QStringLiteral("MMM d yyyy"));
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy.")) : QString::fromLatin1(__DATE__);
}

struct Library {
    QString name;
    QString version;
    QString licence;
};

} // namespace

AboutDialog::AboutDialog(const AboutInfo& info, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(QStringLiteral("O programu"));
    host::help::setContext(this, host::help::MainWindow);
    auto* label = new QLabel(text(info), this);
    label->setObjectName(QStringLiteral("aboutText"));
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("U redu"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(buttons);
}

QString AboutDialog::version()
{
    return QStringLiteral(VINDRA_VERSION);
}

QString AboutDialog::text(const AboutInfo& info)
{
    const Library libraries[] = {
        {QStringLiteral("Qt"), QString::fromLatin1(qVersion()), QStringLiteral("LGPL-3.0")},
        {QStringLiteral("SQLite"), QString::fromLatin1(sqlite3_libversion()), QStringLiteral("javno dobro")},
        {QStringLiteral("MariaDB Connector/C"), QString::fromLatin1(mysql_get_client_info()),
         QStringLiteral("LGPL-2.1")},
        {QStringLiteral("muParser"), QString::fromStdString(mu::ParserVersion), QStringLiteral("BSD-2-Clause")},
        {QStringLiteral("libsodium"), QString::fromLatin1(sodium_version_string()), QStringLiteral("ISC")},
    };
    QString rows;
    for (const Library& l : libraries)
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>")
                    .arg(l.name.toHtmlEscaped(), l.version.toHtmlEscaped(), l.licence);
    return QStringLiteral("<h3>Vindra %1</h3>"
                          "<p>Zaključnice i radni nalozi za robu koja se prodaje po meri.</p>"
                          "<p>Izgrađeno: %2<br>Baza: %3<br>Verzija šeme: %4</p>"
                          "<p>Biblioteke:</p><table cellspacing=\"4\">"
                          "<tr><th align=\"left\">Biblioteka</th><th align=\"left\">Verzija</th>"
                          "<th align=\"left\">Licenca</th></tr>%5</table>")
        .arg(version(), buildDate(), info.databaseText.toHtmlEscaped(), QString::number(info.schemaVersion), rows);
}

} // namespace console
