#pragma once

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The vindra executable run as a user runs it. Header only: VINDRA_BIN_DIR is
// the test executable's own.

struct Run {
    int code = -1;
    QString out;
    QString err;
};

// Runs the vindra executable at `program` with a home of its own, so that the
// embedded database and the settings of the user who runs the tests are never
// touched. An extra variable given as a null text is taken out of the environment.
inline Run runVindraAt(const QString& program, const QTemporaryDir& home, const QStringList& args,
                       const QByteArray& input = {}, const QMap<QString, QString>& extraEnv = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("VINDRA_USER"));
    env.remove(QStringLiteral("VINDRA_PASSWORD"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Set, even when empty: the server's password is never asked for in a test.
    env.insert(QStringLiteral("VINDRA_DB_PASSWORD"), qEnvironmentVariable("VINDRA_DB_PASSWORD"));
    for (auto it = extraEnv.cbegin(); it != extraEnv.cend(); ++it) {
        if (it.value().isNull())
            env.remove(it.key());
        else
            env.insert(it.key(), it.value());
    }
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return {-1, {}, p.errorString()};
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return {-1, {}, QStringLiteral("timed out")};
    }
    Run r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The vindra of this build.
inline Run runVindra(const QTemporaryDir& home, const QStringList& args, const QByteArray& input = {},
                     const QMap<QString, QString>& extraEnv = {})
{
    return runVindraAt(QStringLiteral(VINDRA_BIN_DIR "/vindra"), home, args, input, extraEnv);
}

inline QString describe(const Run& r)
{
    return QStringLiteral("exit %1\nstdout:\n%2\nstderr:\n%3").arg(r.code).arg(r.out, r.err);
}
