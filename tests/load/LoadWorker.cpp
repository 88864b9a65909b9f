// One workstation of the load test and benchmark: on the database of its first
// argument, it makes sheets through the sheet commands, each with an item sold
// by area and one expanded into its materials, takes them over and makes their
// work orders. It says it is ready, waits for one line on stdin, and then
// reports on stdout, one line each: SHEET number, ERRAND sheet number,
// REFUSED command and what the user was told, and at the end DONE with the
// transactions its connection ran again because another workstation stood in
// the way.
#include "commands/SheetCommand.h"
#include "data/SalesheetDMUnit.h"
#include "data/GlobalConsole.h"
#include "support/FakeConsole.h"

#include <QApplication>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

struct Step {
    int code;
    QString out;
    QString err;
};

Step run(const QStringList& args)
{
    Step s;
    QTextStream out(&s.out), err(&s.err);
    s.code = runSheetCommand(args, out, err);
    out.flush();
    err.flush();
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 4) {
        std::fputs("usage: vindra-loadworker URL WORKER SHEETS\n", stderr);
        return 2;
    }
    const int worker = args[2].toInt();
    const int sheets = args[3].toInt();
    QTextStream report(stdout);
    try {
        const auto connection = db::Connection::open(args[1], qEnvironmentVariable("VINDRA_DB_PASSWORD"));
        const auto console = host::makeInterfaced<FakeConsole>();
        console->setConnection(connection.get());
        console->signIn({1, QStringLiteral("Mira"), QStringLiteral("Jovanović")});
        console->setDefaultPrivilege(true);
        console->setProduct(10, 0, {QStringLiteral("Staklo float 4 mm"), 20, 20, 10});
        console->setProduct(12, 0, {QStringLiteral("Profil braon"), 2, 20, 12});
        console->setProduct(20, 0, {QStringLiteral("Komarnik"), 0, 20, 20});
        TSalesheetDM dm;
        dm.SetZConnection(connection.get());
        SalesheetDM = &dm;
        GlobalConsole = host::ComPtr<host::IConsole>(console.get());

        report << "READY\n";
        report.flush();
        std::string go;
        std::getline(std::cin, go);

        const auto refused = [&](const QStringList& command, const Step& s) {
            report << "REFUSED\t" << command.join(u' ') << '\t' << s.err.trimmed().replace(u'\n', u' ') << '\n';
        };
        // In rounds, each step of every sheet before the next step of any: the
        // workers then number sheets together and make work orders together.
        QStringList numbers;
        for (int i = 0; i < sheets; ++i) {
            const QStringList make{QStringLiteral("new"), QStringLiteral("--partner"), QStringLiteral("1"),
                                   QStringLiteral("--comment"), QStringLiteral("radna stanica %1").arg(worker)};
            const Step made = run(make);
            if (made.code != 0) {
                refused(make, made);
                continue;
            }
            numbers << made.out.trimmed();
            report << "SHEET\t" << numbers.back() << '\n';
        }
        const QList<QStringList> steps = {
            {"item", "N", "--product", "10", "--width", QString::number(100 + worker), "--height", "50", "--quantity", "2"},
            {"item", "N", "--product", "20", "--width", "60", "--height", QString::number(40 + worker), "--materials", "--choose",
             "2=12"},
            {"take-over", "N"},
            {"make-errand", "N"},
        };
        QStringList going = numbers;
        for (QStringList step : steps) {
            QStringList next;
            for (const QString& number : std::as_const(going)) {
                step[1] = number;
                const Step s = run(step);
                if (s.code != 0) {
                    refused(step, s);
                    continue;
                }
                if (step.first() == QLatin1String("make-errand"))
                    report << "ERRAND\t" << number << '\t' << s.out.trimmed() << '\n';
                next << number;
            }
            going = next;
        }
        report.flush();
        report << "DONE\t" << connection->retryCount() << '\n';
        report.flush();
        GlobalConsole = nullptr;
        SalesheetDM = nullptr;
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
