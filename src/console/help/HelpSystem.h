#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

namespace console {

class HelpWindow;

// The program's manual: where its compressed help lies, which page belongs to
// which help context, and the window that shows it.
class HelpSystem : public QObject {
    Q_OBJECT
public:
    static HelpSystem& instance();

    // The folder holding vindra.qch, vindra.qhc and contexts.txt: beside the
    // build's executable, or the installed share folder; empty when neither has it.
    static QString helpDirectory();
    // Page name (without ".html") for a help context; the contents page for 0 or an unknown one.
    QString pageFor(int context) const;
    bool maps(int context) const { return m_pages.contains(context); }

    // Shows the page of a context. Inside a modal dialog the manual opens in a
    // window of that dialog's, since a modal dialog blocks every other window.
    HelpWindow* showContext(int context);
    HelpWindow* showContents() { return showContext(0); }

    static QString contentsPage() { return QStringLiteral("index"); }

private:
    HelpSystem();
    void loadContexts();

    QString m_dir;
    QHash<int, QString> m_pages;
    QPointer<HelpWindow> m_window;
};

} // namespace console
