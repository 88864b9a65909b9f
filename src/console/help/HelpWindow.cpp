#include "console/help/HelpWindow.h"

#include "console/help/HelpBrowser.h"

#include <QDir>
#include <QFile>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QLineEdit>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

namespace console {

namespace {

const QString helpNamespace = QStringLiteral("rs.vindra.zakljucnice");

// The collection lives in the user's cache: the installed one may not be
// writable, and the search keeps its index beside the collection.
QString collectionFile()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/help");
    QDir().mkpath(dir);
    return dir + QStringLiteral("/vindra.qhc");
}

bool attach(QHelpEngine& engine, const QString& qch)
{
    engine.setReadOnly(false);
    if (!engine.setupData())
        return false;
    if (engine.documentationFileName(helpNamespace) == qch)
        return true;
    engine.unregisterDocumentation(helpNamespace);
    return engine.registerDocumentation(qch);
}

// The user's collection, with the manual beside the program registered in it.
// A collection that cannot take it (left broken by an earlier run) is made anew.
QHelpEngine* openEngine(const QString& helpDir, QObject* parent)
{
    const QString qch = QDir(helpDir).filePath(QStringLiteral("vindra.qch"));
    const QString collection = collectionFile();
    auto* engine = new QHelpEngine(collection, parent);
    if (attach(*engine, qch))
        return engine;
    delete engine;
    QFile::remove(collection);
    engine = new QHelpEngine(collection, parent);
    attach(*engine, qch);
    return engine;
}

} // namespace

HelpWindow::HelpWindow(const QString& helpDir, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_engine(openEngine(helpDir, this)),
      m_browser(new HelpBrowser(m_engine, this)),
      m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(QStringLiteral("Vindra — Pomoć"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));


    auto* index = new QWidget(m_tabs);
    auto* indexLayout = new QVBoxLayout(index);
    auto* indexFilter = new QLineEdit(index);
    indexFilter->setObjectName(QStringLiteral("helpIndexFilter"));
    indexFilter->setPlaceholderText(QStringLiteral("Traži pojam..."));
    indexLayout->addWidget(indexFilter);
    indexLayout->addWidget(m_engine->indexWidget());
    connect(indexFilter, &QLineEdit::textChanged, m_engine->indexWidget(),
            [this](const QString& text) { m_engine->indexWidget()->filterIndices(text); });
    connect(indexFilter, &QLineEdit::returnPressed, m_engine->indexWidget(), &QHelpIndexWidget::activateCurrentItem);

    auto* search = new QWidget(m_tabs);
    auto* searchLayout = new QVBoxLayout(search);
    QHelpSearchEngine* searchEngine = m_engine->searchEngine();
    searchLayout->addWidget(searchEngine->queryWidget());
    searchLayout->addWidget(searchEngine->resultWidget());
    connect(searchEngine->queryWidget(), &QHelpSearchQueryWidget::search, searchEngine,
            [searchEngine] { searchEngine->search(searchEngine->queryWidget()->searchInput()); });
    searchEngine->reindexDocumentation();

    m_tabs->addTab(m_engine->contentWidget(), QStringLiteral("Sadržaj"));
    m_tabs->addTab(index, QStringLiteral("Indeks"));
    m_tabs->addTab(search, QStringLiteral("Pretraga"));

    connect(m_engine->contentModel(), &QHelpContentModel::contentsCreated, m_engine->contentWidget(),
            [this] { m_engine->contentWidget()->expandAll(); });
    connect(m_engine->contentWidget(), &QHelpContentWidget::linkActivated, m_browser,
            [this](const QUrl& url) { m_browser->setSource(url); });
    connect(m_engine->indexWidget(), &QHelpIndexWidget::documentActivated, m_browser,
            [this](const QHelpLink& link, const QString&) { m_browser->setSource(link.url); });
    connect(searchEngine->resultWidget(), &QHelpSearchResultWidget::requestShowLink, m_browser,
            [this](const QUrl& url) { m_browser->setSource(url); });

    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_tabs);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 640});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    resize(960, 680);
}

void HelpWindow::showPage(const QString& page)
{
    m_browser->setSource(QUrl(QStringLiteral("qthelp://%1/doc/%2.html").arg(helpNamespace, page)));
}

QUrl HelpWindow::currentUrl() const
{
    return m_browser->source();
}

} // namespace console
