#include "support/LoadRun.h"

#include "db/Connection.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <algorithm>
#include <memory>
#include <vector>

void SeedMaterialProduct(db::Connection& c)
{
    db::Connection::Transaction t(c);
    c.exec(QStringLiteral("INSERT INTO product (productid, name, price, tax) VALUES (12, 'Profil braon', 2, 20), (20, 'Komarnik', 0, 20)"));
    c.exec(QStringLiteral("INSERT INTO salesheetitemconstraint (productid, area) VALUES (20, 0.5)"));
    c.exec(QStringLiteral("INSERT INTO salesheetitemmaterial (salesheetitemmaterialid, parentid, productid, formula, ask, comment) "
                          "VALUES (1, 20, 11, '2*({ŠIRINA}+{VISINA})*{KOLICINA}', 0, NULL), "
                          "(2, 20, NULL, '{POVRŠINA}*1.1', 1, 'Izaberite mrežicu.')"));
    t.commit();
}

void SeedLoadDatabase(db::Connection& c)
{
    {
        db::Connection::Transaction t(c);
        c.exec(QStringLiteral("INSERT INTO user (userid, username, firstname, lastname) VALUES (1, 'mira', 'Mira', 'Jovanović')"));
        c.exec(QStringLiteral("INSERT INTO partner (partnerid, name) VALUES (1, 'Staklorez d.o.o.')"));
        c.exec(QStringLiteral("INSERT INTO product (productid, name, price, tax) VALUES (10, 'Staklo float 4 mm', 20, 20), "
                              "(11, 'Aluminijumski profil', 4.1, 20)"));
        t.commit();
    }
    SeedMaterialProduct(c);
}

namespace {

// The URL with its servers turned so that the one at index first leads.
QString StartingOn(const QString& url, int first)
{
    db::ConnectionUrl u = db::ConnectionUrl::parse(url);
    QVector<db::ServerAddress> servers = u.servers();
    if (servers.size() < 2)
        return url;
    std::rotate(servers.begin(), servers.begin() + first % servers.size(), servers.end());
    u.host = servers.first().host;
    u.port = servers.first().port;
    u.alternates = servers.mid(1);
    return u.toString();
}

} // namespace

QStringList ServerUrls(const QString& url)
{
    const db::ConnectionUrl u = db::ConnectionUrl::parse(url);
    QStringList out;
    for (const db::ServerAddress& a : u.servers()) {
        db::ConnectionUrl one = u;
        one.host = a.host;
        one.port = a.port;
        one.alternates.clear();
        out << one.toString();
    }
    return out;
}

namespace {

// A digest of every row of the tables the load writes, as one server has
// them, after that server has applied all the cluster has committed.
QString RowsDigest(const QString& url)
{
    const auto c = db::Connection::open(url, qEnvironmentVariable("VINDRA_DB_PASSWORD"));
    if (c->isClusterMember())
        c->exec(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const char* table : {"salesheet", "salesheetitem", "salesheetsubitem", "errand", "erranditem", "salesheeterrand", "product"}) {
        QSqlQuery q = c->exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table)));
        int rows = 0;
        while (q.next()) {
            ++rows;
            for (int i = 0; i < q.record().count(); ++i)
                hash.addData((q.value(i).toString() + u'\x1f').toUtf8());
        }
        hash.addData(QStringLiteral("%1:%2\n").arg(QLatin1String(table)).arg(rows).toUtf8());
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

QStringList WaitForServersToAgree(const QString& url)
{
    const QStringList servers = ServerUrls(url);
    QStringList differences;
    const QDeadlineTimer deadline(60000);
    do {
        differences.clear();
        QString first;
        for (const QString& server : servers) {
            try {
                const QString digest = RowsDigest(server);
                if (first.isNull())
                    first = digest;
                else if (digest != first)
                    differences << QStringLiteral("%1 has other rows than %2").arg(server, servers.first());
            } catch (const db::Error& e) {
                differences << QStringLiteral("%1: %2").arg(server, e.message());
            }
        }
        if (differences.isEmpty())
            break;
        QThread::msleep(200);
    } while (!deadline.hasExpired());
    return differences;
}

LoadOutcome RunLoad(const QString& url, int workers, int sheetsPerWorker, const std::function<void()>& during)
{
    LoadOutcome outcome;
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/vindra-loadworker");
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int w = 0; w < workers; ++w) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(program, {StartingOn(url, w), QString::number(w), QString::number(sheetsPerWorker)});
        if (!p->waitForStarted(10000))
            outcome.failures << QStringLiteral("worker %1: %2").arg(w).arg(p->errorString());
        processes.push_back(std::move(p));
    }
    // Each worker has connected and waits for this line: they start together.
    for (auto& p : processes)
        for (int tries = 0; tries < 600 && !p->canReadLine() && p->state() == QProcess::Running; ++tries)
            p->waitForReadyRead(100);
    QElapsedTimer clock;
    clock.start();
    for (auto& p : processes) {
        p->readLine();
        p->write("go\n");
        // Sent now, not when an event loop next runs: during may hold none.
        p->waitForBytesWritten(10000);
        p->closeWriteChannel();
    }
    if (during)
        during();
    for (size_t w = 0; w < processes.size(); ++w) {
        QProcess& p = *processes[w];
        if (!p.waitForFinished(300000)) {
            p.kill();
            p.waitForFinished();
            outcome.failures << QStringLiteral("worker %1 timed out").arg(w);
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            outcome.failures << QStringLiteral("worker %1 ended with %2: %3")
                                    .arg(w)
                                    .arg(p.exitCode())
                                    .arg(QString::fromUtf8(p.readAllStandardError()));
        bool done = false;
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            const QStringList f = line.split(u'\t');
            if (f.value(0) == QLatin1String("SHEET"))
                ++outcome.sheetsMade;
            else if (f.value(0) == QLatin1String("ERRAND"))
                ++outcome.errandsMade;
            else if (f.value(0) == QLatin1String("REFUSED"))
                outcome.refusals << f.mid(1).join(QStringLiteral(": "));
            else if (f.value(0) == QLatin1String("DONE")) {
                outcome.retries += f.value(1).toLongLong();
                done = true;
            }
        }
        if (!done)
            outcome.failures << QStringLiteral("worker %1 did not finish").arg(w);
    }
    outcome.seconds = double(clock.nsecsElapsed()) / 1e9;
    return outcome;
}

namespace {

QStringList rows(db::Connection& c, const QString& what, const QString& sql)
{
    QStringList found;
    QSqlQuery q = c.exec(sql);
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i).toString();
        found << what + QStringLiteral(": ") + values.join(QStringLiteral(", "));
    }
    return found;
}

} // namespace

QStringList CheckLoadDatabase(db::Connection& c)
{
    const QString errandOfSheet = QStringLiteral("e.comment = CONCAT('Zaključnica-otpremnica ', s.docname)");
    QStringList problems;
    problems << rows(c, QStringLiteral("duplicate sheet number"),
                     QStringLiteral("SELECT docname, COUNT(*) FROM salesheet GROUP BY docname HAVING COUNT(*) > 1"));
    problems << rows(c, QStringLiteral("duplicate errand number"),
                     QStringLiteral("SELECT errandtype, number, COUNT(*) FROM errand GROUP BY errandtype, number HAVING COUNT(*) > 1"));
    problems << rows(c, QStringLiteral("closed sheet without exactly one work order"),
                     QStringLiteral("SELECT s.docname, COUNT(e.errandid) FROM salesheet AS s LEFT JOIN errand AS e ON ")
                         + errandOfSheet
                         + QStringLiteral(" WHERE s.status = '2' GROUP BY s.salesheetid, s.docname HAVING COUNT(e.errandid) <> 1"));
    problems << rows(c, QStringLiteral("work order of a sheet that is not closed"),
                     QStringLiteral("SELECT e.number, e.comment FROM errand AS e LEFT JOIN salesheet AS s ON ") + errandOfSheet
                         + QStringLiteral(" WHERE s.salesheetid IS NULL OR s.status <> '2'"));
    problems << rows(c, QStringLiteral("work order without lines"),
                     QStringLiteral("SELECT e.number FROM errand AS e WHERE NOT EXISTS "
                                    "(SELECT 1 FROM erranditem AS i WHERE i.errandid = e.errandid)"));
    problems << rows(c, QStringLiteral("item without its sheet"),
                     QStringLiteral("SELECT i.salesheetitemid FROM salesheetitem AS i LEFT JOIN salesheet AS s "
                                    "ON s.salesheetid = i.salesheetid WHERE s.salesheetid IS NULL"));
    problems << rows(c, QStringLiteral("sub-item without its item, or of another sheet"),
                     QStringLiteral("SELECT ss.salesheetsubitemid FROM salesheetsubitem AS ss LEFT JOIN salesheetitem AS i "
                                    "ON i.salesheetitemid = ss.parentid WHERE i.salesheetitemid IS NULL "
                                    "OR i.salesheetid <> ss.salesheetid"));
    problems << rows(c, QStringLiteral("errand line without its errand"),
                     QStringLiteral("SELECT i.erranditemid FROM erranditem AS i LEFT JOIN errand AS e "
                                    "ON e.errandid = i.errandid WHERE e.errandid IS NULL"));
    return problems;
}

bool IsRawEngineText(const QString& message)
{
    static const QRegularExpression engine(
        QStringLiteral("database is locked|deadlock|lock wait|duplicate entry|constraint failed|unable to|"
                       "QMYSQL|QSQLITE|MariaDB|SQLite|server has gone|lost connection|^\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return engine.match(message).hasMatch();
}
