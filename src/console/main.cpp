#include "console/Application.h"
#include "db/Error.h"
#include "host/MessageBox.h"
#include "host/SerbianLocale.h"

#include <QApplication>
#include <cstdio>

namespace {

// A command and a screenshot need no screen: without a platform chosen they get
// the offscreen one, so that they run on a server or over ssh as well.
void chooseHeadlessPlatform(int argc, char** argv)
{
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    const console::CommandLine cl = console::CommandLine::parse(words);
    if ((!cl.isGui() || !cl.screenshot.isEmpty() || cl.help) && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace

int main(int argc, char** argv)
{
    chooseHeadlessPlatform(argc, argv);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vindra"));
    QApplication::setApplicationName(QStringLiteral("vindra"));
    // Lets the desktop match the windows to the installed entry, its name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("rs.vindra.Vindra"));

    const console::CommandLine cl = console::CommandLine::parse(QApplication::arguments().mid(1));
    if (!cl.error.isEmpty()) {
        std::fprintf(stderr, "%s\n%s", cl.error.toUtf8().constData(), console::CommandLine::usage().toUtf8().constData());
        return 2;
    }
    if (cl.help) {
        std::fputs(console::CommandLine::usage().toUtf8().constData(), stdout);
        return 0;
    }
    const bool window = cl.isGui() && cl.screenshot.isEmpty();
    // Dates, month names and the toolkit's own buttons and dialogs in Serbian;
    // the commands' output stays as scripts read it.
    if (cl.isGui())
        host::UseSerbian();
    try {
        return console::Application(cl).run();
    } catch (const db::Error& e) {
        if (window)
            host::ShowError(e.message());
        else
            std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
}
