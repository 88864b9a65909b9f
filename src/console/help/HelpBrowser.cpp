#include "console/help/HelpBrowser.h"

#include <QDesktopServices>
#include <QHelpEngineCore>

namespace console {

HelpBrowser::HelpBrowser(QHelpEngineCore* engine, QWidget* parent)
    : QTextBrowser(parent), m_engine(engine)
{
    setOpenLinks(true);
    setOpenExternalLinks(true);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& url)
{
    if (url.scheme() == QLatin1String("qthelp"))
        return m_engine->fileData(url);
    return QTextBrowser::loadResource(type, url);
}

} // namespace console
