#include "console/help/HelpSystem.h"

#include "console/help/HelpWindow.h"
#include "host/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace console {

HelpSystem& HelpSystem::instance()
{
    static HelpSystem* help = new HelpSystem;
    return *help;
}

HelpSystem::HelpSystem()
    : QObject(qApp), m_dir(helpDirectory())
{
    loadContexts();
    // The manual's own window has no parent: it goes while the application still runs.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { delete m_window; });
}

QString HelpSystem::helpDirectory()
{
    const QDir bin(QCoreApplication::applicationDirPath());
    for (const QString& rel : {QStringLiteral("../help"), QStringLiteral(VINDRA_INSTALLED_HELP_REL)}) {
        const QString dir = QDir::cleanPath(bin.filePath(rel));
        if (QFileInfo::exists(dir + QStringLiteral("/vindra.qch")))
            return dir;
    }
    return {};
}

void HelpSystem::loadContexts()
{
    QFile f(m_dir + QStringLiteral("/contexts.txt"));
    if (m_dir.isEmpty() || !f.open(QIODevice::ReadOnly))
        return;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList parts = line.simplified().split(QLatin1Char(' '));
        bool ok = false;
        const int context = parts.value(0).toInt(&ok);
        if (ok && parts.size() == 2)
            m_pages.insert(context, parts[1]);
    }
}

QString HelpSystem::pageFor(int context) const
{
    return m_pages.value(context, contentsPage());
}

HelpWindow* HelpSystem::showContext(int context)
{
    if (m_dir.isEmpty()) {
        host::ShowError(QStringLiteral("Uputstvo nije instalirano: nema datoteke vindra.qch pored programa."));
        return nullptr;
    }
    HelpWindow* window = nullptr;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        window = new HelpWindow(m_dir, modal);
    } else {
        if (!m_window) {
            m_window = new HelpWindow(m_dir, nullptr);
            m_window->setAttribute(Qt::WA_DeleteOnClose);
        }
        window = m_window;
    }
    window->showPage(pageFor(context));
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace console
