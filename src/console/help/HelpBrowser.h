#pragma once

#include <QTextBrowser>

class QHelpEngineCore;

namespace console {

// A text browser that reads the manual's pages and pictures out of the compressed help.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    HelpBrowser(QHelpEngineCore* engine, QWidget* parent);
    QVariant loadResource(int type, const QUrl& url) override;

private:
    QHelpEngineCore* m_engine;
};

} // namespace console
