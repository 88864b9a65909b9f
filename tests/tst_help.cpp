#include "console/help/AboutDialog.h"
#include "console/help/HelpKeyFilter.h"
#include "console/help/HelpSystem.h"
#include "console/help/HelpWindow.h"
#include "host/HelpContext.h"
#include "support/ModuleFixture.h"
#include "ui/SalesheetColorPresetUnit.h"
#include "ui/SalesheetConstraintUnit.h"
#include "ui/SalesheetDetailUnit.h"
#include "ui/SalesheetMaterialEditorUnit.h"
#include "ui/SalesheetMaterialFormulaUnit.h"
#include "ui/SalesheetNavigatorUnit.h"
#include "ui/SalesheetOptionsUnit.h"
#include "ui/SalesheetViewerUnit.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHelpEngineCore>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QtTest>

using namespace console;

namespace {

QString manualDir()
{
    return QStringLiteral(VINDRA_MANUAL_DIR);
}

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QUrl pageUrl(const QString& page)
{
    return QUrl(QStringLiteral("qthelp://rs.vindra.zakljucnice/doc/%1.html").arg(page));
}

HelpWindow* visibleHelpWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* h = qobject_cast<HelpWindow*>(w); h && h->isVisible())
            return h;
    return nullptr;
}

QStringList manualPages()
{
    QStringList pages = QDir(manualDir()).entryList({QStringLiteral("*.md")}, QDir::Files);
    for (QString& p : pages)
        p.chop(3);
    return pages;
}

} // namespace

class TestHelp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyContextHasItsOwnPage();
    void everyPageIsInTheContentsAndInTheHelp();
    void everyPictureExists();
    void f1OpensThePageOfTheFocusedWindow_data();
    void f1OpensThePageOfTheFocusedWindow();
    void moduleWindowsCarryTheirContexts();
    void f1OnTheDetailForm();
    void aboutTellsVersionDatabaseAndLibraries();
    void cleanup();

private:
    std::unique_ptr<QHelpEngineCore> m_built;
};

void TestHelp::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY2(!HelpSystem::helpDirectory().isEmpty(), "the build has no compressed help beside its programs");
    m_built = std::make_unique<QHelpEngineCore>(HelpSystem::helpDirectory() + QStringLiteral("/vindra.qhc"));
    m_built->setReadOnly(true);
    QVERIFY(m_built->setupData());
}

void TestHelp::everyContextHasItsOwnPage()
{
    for (const host::help::Context c : host::help::allContexts) {
        const QString page = HelpSystem::instance().pageFor(c);
        QVERIFY2(HelpSystem::instance().maps(c), qPrintable(QStringLiteral("context %1 has no page").arg(c)));
        QVERIFY2(QFile::exists(manualDir() + QLatin1Char('/') + page + QStringLiteral(".md")), qPrintable(page));
        QVERIFY2(!m_built->fileData(pageUrl(page)).isEmpty(), qPrintable(page));
    }
    QVERIFY(!HelpSystem::instance().maps(0));
    QCOMPARE(HelpSystem::instance().pageFor(0), HelpSystem::contentsPage());
    QCOMPARE(HelpSystem::instance().pageFor(host::help::SalesheetDetail), QStringLiteral("zakljucnica"));
}

void TestHelp::everyPageIsInTheContentsAndInTheHelp()
{
    const QString contents = readText(manualDir() + QStringLiteral("/sadrzaj.txt"));
    for (const QString& page : manualPages()) {
        QVERIFY2(contents.contains(page + QStringLiteral(".md")), qPrintable(page + " is not in the contents"));
        const QString html = QString::fromUtf8(m_built->fileData(pageUrl(page)));
        const QString title = readText(manualDir() + QLatin1Char('/') + page + QStringLiteral(".md"))
                                  .section(QLatin1Char('\n'), 0, 0).mid(2);
        QVERIFY2(html.contains(title.toHtmlEscaped()), qPrintable(page));
    }
}

void TestHelp::everyPictureExists()
{
    static const QRegularExpression image(QStringLiteral("!\\[[^\\]]*\\]\\(([^)\\s]+)\\)"));
    int pictures = 0;
    for (const QString& page : manualPages()) {
        const QString md = readText(manualDir() + QLatin1Char('/') + page + QStringLiteral(".md"));
        for (auto it = image.globalMatch(md); it.hasNext();) {
            const QString file = it.next().captured(1);
            QVERIFY2(QFile::exists(manualDir() + QLatin1Char('/') + file), qPrintable(page + ": " + file));
            QVERIFY2(!m_built->fileData(pageUrl(QStringLiteral("x")).resolved(QUrl(file))).isEmpty(),
                     qPrintable(file + " is not in the compressed help"));
            ++pictures;
        }
    }
    QVERIFY(pictures > 0);
}

void TestHelp::f1OpensThePageOfTheFocusedWindow_data()
{
    QTest::addColumn<int>("context");
    QTest::addColumn<bool>("modal");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("title");
    QTest::newRow("detail form, modal") << int(host::help::SalesheetDetail) << true << QStringLiteral("zakljucnica")
                                        << QStringLiteral("Pisanje zaključnice");
    QTest::newRow("constraints, modal") << int(host::help::Constraints) << true << QStringLiteral("ogranicenja")
                                        << QStringLiteral("Ograničenja i materijali proizvoda");
    QTest::newRow("list, in the main window") << int(host::help::SalesheetList) << false << QStringLiteral("lista")
                                              << QStringLiteral("Lista zaključnica");
    QTest::newRow("no context: contents") << 0 << false << QStringLiteral("index")
                                          << QStringLiteral("Vindra — Zaključnice: uputstvo");
}

void TestHelp::f1OpensThePageOfTheFocusedWindow()
{
    QFETCH(int, context);
    QFETCH(bool, modal);
    QFETCH(QString, page);
    QFETCH(QString, title);

    HelpKeyFilter f1;
    qApp->installEventFilter(&f1);
    QDialog window;
    if (context)
        host::help::setContext(&window, static_cast<host::help::Context>(context));
    auto* frame = new QWidget(&window);
    auto* edit = new QLineEdit(frame);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(frame);
    if (modal)
        window.setWindowModality(Qt::ApplicationModal);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F1);

    HelpWindow* help = nullptr;
    QTRY_VERIFY((help = visibleHelpWindow()));
    QCOMPARE(help->parentWidget() == &window, modal);
    QCOMPARE(help->currentUrl().fileName(), page + QStringLiteral(".html"));
    QVERIFY2(help->findChild<QTextBrowser*>()->toPlainText().contains(title),
             qPrintable(help->findChild<QTextBrowser*>()->toPlainText().left(200)));
    help->close();
}

void TestHelp::moduleWindowsCarryTheirContexts()
{
    ModuleFixture f(QStringLiteral("sqlite"));
    TSalesheetViewerForm viewer(nullptr);
    TSalesheetNavigatorForm navigator(nullptr);
    TConstraintsFrm constraints(nullptr);
    TMaterialsEditorFrm materials(nullptr);
    TMaterialsFormulaFrm formula(nullptr);
    TOptionsForm options(nullptr);
    TSalesheetColorDlg colours(nullptr);
    const std::pair<QWidget*, host::help::Context> windows[] = {
        {&viewer, host::help::SalesheetList},    {&navigator, host::help::SalesheetSearch},
        {&constraints, host::help::Constraints}, {&materials, host::help::MaterialEditor},
        {&formula, host::help::MaterialFormula}, {&options, host::help::Options},
        {&colours, host::help::ColorPresets},
    };
    for (const auto& [window, context] : windows) {
        QCOMPARE(host::help::contextOf(window), int(context));
        for (QWidget* child : window->findChildren<QWidget*>())
            QCOMPARE(host::help::contextOf(child), int(context));
    }
}

void TestHelp::f1OnTheDetailForm()
{
    ModuleFixture f(QStringLiteral("sqlite"));
    db::Query& sheets = *f.dm->SalesheetZQ;
    sheets.setConnection(&f.connection());
    sheets.open();
    sheets.append();
    f.dm->LoadOptions();
    {
        HelpKeyFilter f1;
        qApp->installEventFilter(&f1);
        TSalesheetDetailForm form;
        form.setWindowModality(Qt::ApplicationModal);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(host::help::contextOf(&form), 14001);
        QWidget* name = form.findChild<QWidget*>(QStringLiteral("NameDBE"));
        QVERIFY(name);
        name->setFocus();
        QTest::keyClick(name, Qt::Key_F1);
        HelpWindow* help = nullptr;
        QTRY_VERIFY((help = visibleHelpWindow()));
        QCOMPARE(help->currentUrl().fileName(), QStringLiteral("zakljucnica.html"));
        help->close();
        form.ActionList->execute(form.CustomCancel);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f.dm->UnLoadOptions();
}

void TestHelp::aboutTellsVersionDatabaseAndLibraries()
{
    const QString text = AboutDialog::text({QStringLiteral("sqlite:vindra.db"), 7});
    QVERIFY(text.contains(QStringLiteral("Vindra ") + AboutDialog::version()));
    QVERIFY(!AboutDialog::version().isEmpty());
    QVERIFY(text.contains(QStringLiteral("Baza: sqlite:vindra.db")));
    QVERIFY(text.contains(QStringLiteral("Verzija šeme: 7")));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("Izgrađeno: \\d\\d\\.\\d\\d\\.\\d{4}\\."))));
    for (const char* lib : {"Qt", "SQLite", "MariaDB Connector/C", "muParser", "libsodium"})
        QVERIFY2(text.contains(QStringLiteral("<td>%1</td>").arg(QLatin1String(lib))), lib);
}

void TestHelp::cleanup()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<HelpWindow*>(w))
            delete w;
}

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
