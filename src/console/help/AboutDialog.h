#pragma once

#include <QDialog>

namespace console {

struct AboutInfo {
    QString databaseText;  // the database's URL, never with a password
    int schemaVersion = 0;
};

// "O programu": the program's version and build, the database in use and the
// licences of the libraries it is built on.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    AboutDialog(const AboutInfo& info, QWidget* parent);

    static QString version();
    static QString text(const AboutInfo& info);
};

} // namespace console
