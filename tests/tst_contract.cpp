// The plug-in contract's versions: which plug-in a host accepts, and the
// build's guard, run on a copy of the contract's headers: any change to them
// needs a new version, and contract-bump makes one.

#include "host/PluginApi.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Result {
    int code = -1;
    QString output;
};

Result runScript(const QString& root, const QString& mode, const QString& stamp = {})
{
    QStringList args{QStringLiteral("-DVINDRA_SOURCE_DIR=") + root, QStringLiteral("-DMODE=") + mode};
    if (!stamp.isEmpty())
        args << QStringLiteral("-DSTAMP=") + stamp;
    args << QStringLiteral("-P") << QStringLiteral(VINDRA_SOURCE_DIR "/cmake/ContractChecksum.cmake");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(VINDRA_CMAKE_COMMAND), args);
    if (!p.waitForFinished(60000))
        return {-1, QStringLiteral("cmake did not finish: %1").arg(p.errorString())};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

bool copyTree(const QString& from, const QString& to, const QStringList& filters)
{
    if (!QDir().mkpath(to))
        return false;
    const QDir dir(from);
    for (const QString& name : dir.entryList(filters, QDir::Files))
        if (!QFile::copy(dir.filePath(name), to + QLatin1Char('/') + name))
            return false;
    return true;
}

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool writeAll(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

int declared(const QString& header, const char* name)
{
    const QRegularExpression re(QStringLiteral("inline constexpr int %1 = (\\d+);").arg(QLatin1String(name)));
    const auto m = re.match(readAll(header));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The contract's headers of the source tree with their record, in a folder of their own.
bool copyContract(const QTemporaryDir& root)
{
    for (const char* lib : {"db", "host", "widgets"}) {
        const QString rel = QStringLiteral("src/") + QLatin1String(lib);
        if (!copyTree(QStringLiteral(VINDRA_SOURCE_DIR "/") + rel, root.filePath(rel), {QStringLiteral("*.h")}))
            return false;
    }
    return QFile::copy(QStringLiteral(VINDRA_SOURCE_DIR "/src/host/ContractChecksum.txt"),
                       root.filePath(QStringLiteral("src/host/ContractChecksum.txt")));
}

} // namespace

class TestContract : public QObject {
    Q_OBJECT

private slots:
    void versionsFit_data();
    void versionsFit();
    void checkAndBump_data();
    void checkAndBump();
};

void TestContract::versionsFit_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("compat");
    QTest::addColumn<bool>("fits");
    const int v = host::ContractVersion, c = host::ContractCompatVersion;
    QTest::newRow("built with this contract") << v << c << true;
    QTest::newRow("older than the host accepts") << c - 1 << c - 1 << false;
    QTest::newRow("newer, needing a newer host") << v + 1 << v + 1 << false;
    QTest::newRow("newer, working with this host") << v + 1 << v << true;
    QTest::newRow("no version") << 0 << 0 << false;
}

void TestContract::versionsFit()
{
    QFETCH(int, version);
    QFETCH(int, compat);
    QFETCH(bool, fits);
    QCOMPARE(host::contractFits(version, compat), fits);
}

enum class Change { None, EditHeader, AddHeader, RemoveHeader, AddOtherFile, RaiseByHand };

void TestContract::checkAndBump_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("refused");
    // What contract-bump leaves in the header: version and compatible version.
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("compat");

    const int v = host::ContractVersion, c = host::ContractCompatVersion;
    QTest::newRow("as recorded") << int(Change::None) << false << v << c;
    QTest::newRow("a header edited") << int(Change::EditHeader) << true << v + 1 << v + 1;
    QTest::newRow("a header added") << int(Change::AddHeader) << true << v + 1 << v + 1;
    QTest::newRow("a header removed") << int(Change::RemoveHeader) << true << v + 1 << v + 1;
    QTest::newRow("another file beside them") << int(Change::AddOtherFile) << false << v << c;
    // A compatible change: raised by hand, older plug-ins still accepted.
    QTest::newRow("version raised by hand") << int(Change::RaiseByHand) << true << v + 5 << c;
}

void TestContract::checkAndBump()
{
    QFETCH(int, change);
    QFETCH(bool, refused);
    QFETCH(int, version);
    QFETCH(int, compat);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(copyContract(root));
    const QString header = root.filePath(QStringLiteral("src/host/PluginApi.h"));

    // The source tree's own headers fit their record.
    const QString stamp = root.filePath(QStringLiteral("checked.stamp"));
    const Result before = runScript(root.path(), QStringLiteral("check"), stamp);
    QVERIFY2(before.code == 0, qPrintable(before.output));
    QVERIFY(QFile::exists(stamp));
    QVERIFY(QFile::remove(stamp));

    switch (Change(change)) {
    case Change::None:
        break;
    case Change::EditHeader: {
        const QString file = root.filePath(QStringLiteral("src/db/Connection.h"));
        QVERIFY(writeAll(file, readAll(file) + QStringLiteral("// one more line\n")));
        break;
    }
    case Change::AddHeader:
        QVERIFY(writeAll(root.filePath(QStringLiteral("src/widgets/DbSpinBox.h")), QStringLiteral("#pragma once\n")));
        break;
    case Change::RemoveHeader:
        QVERIFY(QFile::remove(root.filePath(QStringLiteral("src/host/CsvText.h"))));
        break;
    case Change::AddOtherFile:
        QVERIFY(writeAll(root.filePath(QStringLiteral("src/host/notes.txt")), QStringLiteral("not a header\n")));
        break;
    case Change::RaiseByHand: {
        QString text = readAll(header);
        text.replace(QStringLiteral("inline constexpr int ContractVersion = %1;").arg(host::ContractVersion),
                     QStringLiteral("inline constexpr int ContractVersion = %1;").arg(host::ContractVersion + 5));
        QVERIFY(writeAll(header, text));
        break;
    }
    }

    const Result check = runScript(root.path(), QStringLiteral("check"), stamp);
    QCOMPARE(check.code != 0, refused);
    QCOMPARE(QFile::exists(stamp), !refused);
    if (refused)
        QVERIFY2(check.output.contains(QLatin1String("cmake --build build --target contract-bump")), qPrintable(check.output));

    const Result bump = runScript(root.path(), QStringLiteral("bump"));
    QVERIFY2(bump.code == 0, qPrintable(bump.output));
    QCOMPARE(declared(header, "ContractVersion"), version);
    QCOMPARE(declared(header, "ContractCompatVersion"), compat);
    const Result after = runScript(root.path(), QStringLiteral("check"));
    QVERIFY2(after.code == 0, qPrintable(after.output));
    // A second bump finds nothing to do.
    QVERIFY(runScript(root.path(), QStringLiteral("bump")).code == 0);
    QCOMPARE(declared(header, "ContractVersion"), version);
}

QTEST_MAIN(TestContract)
#include "tst_contract.moc"
