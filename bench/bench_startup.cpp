// The program's start: VorelRetail run as it is shipped (every model registered before the login form),
// under the offscreen platform, in a home of this run's own. Times the process start to the login
// form's first setup, which the form writes to the debug log, against the splash's 400 ms.
// Then its quit with many forms open: this executable run again as the program driven through the end-to-end
// test's many-forms scenario against the demo server, timed from the answer to the exit question to the end
// of the process.
//
// Usage: vr_bench_startup <path of VorelRetail> [--smoke]. Prints one line per figure and fails when one
// misses its goal; "--smoke" starts and quits once, and only a run that fails fails it.

#include "DemoServer.h"
#include "ScenarioRun.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr qint64 kSplashMs = 400;
constexpr qint64 kGoalBeyondSplashMs = 500;
constexpr int kFullRuns = 5;
constexpr int kSmokeRuns = 1;
constexpr int kTimeoutMs = 30000;
// The login form's first line: its setup, run as the form is created and shown.
const QString kLoginMark = QStringLiteral("FM_LOGIN");

void figure(const char *name, const QString &measured, const char *goal, bool pass)
{
    std::printf("%-22s %-78s goal %-10s %s\n", name, qPrintable(measured), goal, pass ? "PASS" : "FAIL");
}

/** The time of the log's first line holding the mark, in ms since the epoch; -1 while there is none. */
qint64 markTime(const QString &logPath)
{
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression stamp(QStringLiteral("^(\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d\\.\\d{3}) "));
    while (!log.atEnd()) {
        const QString line = QString::fromUtf8(log.readLine());
        if (!line.contains(kLoginMark))
            continue;
        const QRegularExpressionMatch match = stamp.match(line);
        if (!match.hasMatch())
            return -1;
        const QDateTime at = QDateTime::fromString(match.captured(1), QStringLiteral("dd-MM-yyyy HH:mm:ss.zzz"));
        return at.isValid() ? at.toMSecsSinceEpoch() : -1;
    }
    return -1;
}

/**
 * One start in the given home: ms from the process start to the login form, or -1 with why. The home's
 * cache keeps what the first start compiled of the forms, as a user's does.
 */
qint64 startOnce(const QString &program, const QTemporaryDir &home, QString *why)
{
    const QString data = home.path() + QStringLiteral("/data");
    const QString dataFolder = data + QStringLiteral("/.VorelRetail");
    // The debug log carries the form's lines only with debugging on.
    QDir().mkpath(dataFolder);
    QFile settings(dataFolder + QStringLiteral("/VorelRetail.conf"));
    if (!settings.open(QIODevice::WriteOnly) || settings.write("{\"Debug\": true}\n") < 0) {
        *why = QStringLiteral("cannot write the settings in %1").arg(dataFolder);
        return -1;
    }
    settings.close();
    // Each start reads its own lines only.
    const QString logPath = dataFolder + QStringLiteral("/logs/debug.log");
    QFile::remove(logPath);
    const QString runtime = home.path() + QStringLiteral("/run");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    if (environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProgram(program);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    process.start();
    if (!process.waitForStarted(kTimeoutMs)) {
        *why = QStringLiteral("%1 did not start: %2").arg(program, process.errorString());
        return -1;
    }
    QElapsedTimer waited;
    waited.start();
    qint64 shown = -1;
    while (shown < 0 && waited.elapsed() < kTimeoutMs && process.state() == QProcess::Running) {
        QThread::msleep(10);
        shown = markTime(logPath);
    }
    if (shown < 0)
        shown = markTime(logPath);
    process.kill();
    process.waitForFinished(5000);
    if (shown < 0) {
        *why = QStringLiteral("no login form in %1 s").arg(kTimeoutMs / 1000);
        return -1;
    }
    return shown - started;
}

const char *const kQuitName = "quit with many forms";
const char *const kQuitGoal = "<= 1 s";
constexpr qint64 kQuitGoalMs = 1000;
constexpr int kQuitFullRuns = 3;
constexpr int kQuitSmokeRuns = 1;
// Every screen, the new-record forms and a few document views, as the end-to-end test opens them.
constexpr int kQuitLeastForms = 40;

/** Why a run of the many-forms scenario gives no quit time; empty when it does. */
QString quitNotMeasured(const QJsonObject &result)
{
    if (result.isEmpty())
        return QStringLiteral("the program printed no result");
    if (result.contains(QStringLiteral("timeout")))
        return QStringLiteral("the scenario got stuck at step %1").arg(result.value(QStringLiteral("timeout")).toInt());
    if (result.value(QStringLiteral("exitStatus")).toInt(-1) != 0)
        return QStringLiteral("the program ended with status %1")
            .arg(result.value(QStringLiteral("exitStatus")).toInt(-1));
    if (result.value(QStringLiteral("formsOpened")).toInt() < kQuitLeastForms)
        return QStringLiteral("%1 forms opened").arg(result.value(QStringLiteral("formsOpened")).toInt());
    if (!result.contains(QStringLiteral("quitMs")))
        return QStringLiteral("no answer to the exit question");
    return QString();
}

/** The quit figure's line; true when it meets the goal, or in a short run when it was measured at all. */
bool quitFigure(bool smoke)
{
    DemoServer server;
    if (!server.start({QStringLiteral("--kind"), QStringLiteral("retail")})) {
        figure(kQuitName, QStringLiteral("not measured: %1").arg(server.errorString()), kQuitGoal, false);
        return false;
    }
    const ScenarioRun::Options signIn {server.url(), QStringLiteral("admin"), QStringLiteral("admin123"), {}, {}};
    std::vector<qint64> times;
    int forms = 0;
    for (int run = 0; run < (smoke ? kQuitSmokeRuns : kQuitFullRuns); ++run) {
        QString log;
        const QJsonObject result
            = ScenarioRun::run(QCoreApplication::applicationFilePath(), QStringLiteral("manyForms"), signIn, &log);
        const QString why = quitNotMeasured(result);
        if (!why.isEmpty()) {
            figure(kQuitName, QStringLiteral("not measured: %1").arg(why), kQuitGoal, false);
            return false;
        }
        times.push_back(qint64(result.value(QStringLiteral("quitMs")).toDouble()));
        forms = result.value(QStringLiteral("formsOpened")).toInt();
    }
    std::sort(times.begin(), times.end());
    const qint64 median = times.at(times.size() / 2);
    const bool pass = median <= kQuitGoalMs;
    figure(kQuitName,
        QStringLiteral("%1 s from the answer to quit to the process's end, %2 forms opened (median of %3 quits, "
                       "fastest %4 ms)")
            .arg(double(median) / 1000.0, 0, 'f', 3)
            .arg(forms)
            .arg(times.size())
            .arg(times.front()),
        kQuitGoal, pass);
    return pass || smoke;
}

} // namespace

int main(int argc, char **argv)
{
    // Run again as the program driven through the scenario (see quitFigure).
    const QString scenario = ScenarioRun::childScenario();
    if (!scenario.isEmpty()) {
        QGuiApplication application(argc, argv);
        return ScenarioRun::runChild(scenario);
    }
    QCoreApplication app(argc, argv);
    bool smoke = false;
    QString program;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0)
            smoke = true;
        else
            program = QString::fromLocal8Bit(argv[i]);
    }
    if (program.isEmpty()) {
        std::fprintf(stderr, "usage: vr_bench_startup <path of VorelRetail> [--smoke]\n");
        return 2;
    }

    // The first start in a new home compiles the forms into the home's cache; the later ones are the
    // program's ordinary start, the figure.
    QTemporaryDir home;
    qint64 first = -1;
    std::vector<qint64> times;
    for (int run = 0; run < 1 + (smoke ? kSmokeRuns : kFullRuns); ++run) {
        QString why;
        const qint64 ms = startOnce(program, home, &why);
        if (ms < 0) {
            figure("start-up", QStringLiteral("not measured: %1").arg(why), "<= +0.5 s", false);
            return 1;
        }
        if (run == 0)
            first = ms;
        else
            times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    const qint64 median = times.at(times.size() / 2);
    const qint64 beyond = median - kSplashMs;
    const bool pass = beyond <= kGoalBeyondSplashMs;
    figure("start-up",
        QStringLiteral("+%1 s beyond the %2 ms splash (median of %3 starts: %4 ms to the login form, fastest %5 ms; "
                       "first start in a new home %6 ms)")
            .arg(double(beyond) / 1000.0, 0, 'f', 3)
            .arg(kSplashMs)
            .arg(times.size())
            .arg(median)
            .arg(times.front())
            .arg(first),
        "<= +0.5 s", pass);
    // The short run only shows that the program starts: its time says nothing against the goal.
    const bool quitPassed = quitFigure(smoke);
    return (pass || smoke) && quitPassed ? 0 : 1;
}
