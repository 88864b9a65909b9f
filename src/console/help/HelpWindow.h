#pragma once

#include <QUrl>
#include <QWidget>

class QHelpEngine;
class QTabWidget;

namespace console {

class HelpBrowser;

// The manual's window: its contents, index and search on the left, the page on the right.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // helpDir holds vindra.qch; parent: a modal dialog that the window belongs to, or none.
    // The window deletes itself when it is closed.
    HelpWindow(const QString& helpDir, QWidget* parent);

    void showPage(const QString& page);
    QUrl currentUrl() const;
    QHelpEngine* engine() const { return m_engine; }

private:
    QHelpEngine* m_engine;
    HelpBrowser* m_browser;
    QTabWidget* m_tabs;
};

} // namespace console
