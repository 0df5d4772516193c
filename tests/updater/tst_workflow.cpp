/*
 * Runs the updater's Workflow end to end inside a per-test temporary directory and checks what it
 * leaves behind. Each test lays out an installed application, a configuration and a local update
 * server offering an installer script. It then runs the sequence once and compares four things:
 * the boxes the ScriptedPrompter recorded, the server's request log, the stored installer and
 * "current" block of the configuration, and the updater's log file. init builds a fresh directory,
 * server and prompter for each test function, and cleanup tears them down with the Workflow first.
 * A few static helpers of Workflow (argument parsing, delay, version comparison) are checked with
 * data tables before the full runs.
 */
#include "Workflow.h"

#include "FakeUpdateServer.h"
#include "LocalData.h"
#include "ScriptedPrompter.h"
#include "UpdaterConfig.h"
#include "UpdaterFixture.h"
#include "UpdaterStartup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

using namespace UpdaterFixture;

/**
 * Whole runs of the update sequence against the local update server, with the shell scripts in
 * place of the maintenance tool and the installer and every box answered by the scripted prompter.
 */
class TestWorkflow : public QObject
{
    Q_OBJECT

private:
    // Every path helper resolves under m_dir, so each test function starts from its own empty
    // tree.
    QString updaterDir() const { return m_dir->filePath(QStringLiteral("updater")); }
    QString appDir() const { return m_dir->filePath(QStringLiteral("app")); }
    QString recordDir() const { return m_dir->filePath(QStringLiteral("record")); }
    QString confPath() const { return updaterDir() + QStringLiteral("/VorelUpdater.conf"); }
    // Where the Workflow keeps a downloaded installer; tests write to it to stand for a download
    // that an earlier run left behind.
    QString storedInstaller() const { return updaterDir() + QStringLiteral("/Storage/") + kInstallerName; }
    QStringList logLines() const;
    // A configuration without a "current" key gives an empty object here, so a field read from it
    // with toInt() comes back as 0.
    QJsonObject current() const { return readJson(confPath()).value(QStringLiteral("current")).toObject(); }
    /** Installed "1.0", the server offering "1.1" with a working installer, a configuration without "current". */
    void prepare(
        const QString &localVersion = QStringLiteral("1.0"), const QString &serverVersion = QStringLiteral("1.1"));
    // Writes a configuration that already has a "current" block, as an earlier run would leave it.
    // The installer name and attempt count are always set. Size and MD5 come from m_installer only
    // when withCheck is set; otherwise they are 0 and an empty string, which the Workflow treats
    // as an installer without saved checks.
    void writeConfig(const QString &installer, int attempts, bool withCheck = true);
    /** Runs the sequence once; records whether a progress dialog was open while a box was shown. */
    bool runOnce(bool service);

    // Replaced in init for every test function; destroying it removes the whole tree.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeUpdateServer> m_server;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // Holds a raw pointer to m_prompter, so it must be destroyed before the prompter is.
    std::unique_ptr<Workflow> m_workflow;
    // The installer bytes prepare placed on the server; downloads and stored files are compared
    // against these.
    QByteArray m_installer;
    // One entry per box shown during runOnce: true when the Workflow had a progress dialog at that
    // moment.
    QList<bool> m_dialogOpenAtBox;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void isServiceArguments_cases_data();
    void isServiceArguments_cases();
    void delay_waitsWallClockAndProcessesEvents();
    void isLaterVersion_cases_data();
    void isLaterVersion_cases();

    void run_freshUpdateInServiceMode();
    void run_freshUpdateInDialogMode();
    void run_updatesFromTheAddressAsWritten_data();
    void run_updatesFromTheAddressAsWritten();
    void run_resumeInstallsWithoutAnyRequest();
    void run_resumeWithUnverifiedInstallerFetchesAnew_data();
    void run_resumeWithUnverifiedInstallerFetchesAnew();
    void run_removedVersionSurvivesAFailedDownload();
    void run_refusesAfterElevenDownloads();
    void run_validInstallerIsNotFetchedAgainAndNoKeepsIt();
    void run_newInstallerNameStartsNewSeries();
    void run_cancelDuringDownload();
    void run_cancelWhileServerIsSilent();
    void run_silentServerEndsTheRun();
    void run_drippingServerEndsTheRun();
    void run_errorBoxes_data();
    void run_errorBoxes();
    void run_serviceModeLogsInsteadOfBoxes();
};

void TestWorkflow::initTestCase()
{
    // The Workflow opens and closes dialogs and boxes; without this Qt would quit the application
    // as soon as the last of those windows closed, ending the test run early.
    qApp->setQuitOnLastWindowClosed(false);
}

void TestWorkflow::init()
{
    // A new temporary directory per test function, so no stored installer or log carries over.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Only the updater and record folders are made here; the application folder is filled by
    // prepare, and tests that need the updater folder gone remove it afterwards.
    QDir().mkpath(updaterDir());
    QDir().mkpath(recordDir());
    m_server = std::make_unique<FakeUpdateServer>();
    // The server must be listening before prepare reads its baseUrl into the configuration.
    QVERIFY(m_server->start());
    m_prompter = std::make_unique<ScriptedPrompter>();
    // Entries from the previous test would otherwise shift every index the checks read.
    m_dialogOpenAtBox.clear();
}

void TestWorkflow::cleanup()
{
    // The Workflow goes first because it points at the prompter that is destroyed below.
    m_workflow.reset();
    // Repeated here so that a test leaving early through a failed QVERIFY, before its own
    // uninstall call, does not leave the handler installed for the next test.
    uninstallUpdaterMessageHandler();
    m_server.reset();
    m_prompter.reset();
}

QStringList TestWorkflow::logLines() const
{
    // Reads the whole log and drops empty lines. A message with line breaks therefore spans
    // several entries, which is why the service-mode test joins them back before searching.
    return QString::fromUtf8(readFile(updaterDir() + QStringLiteral("/logs/vorelupdater.log")))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestWorkflow::prepare(const QString &localVersion, const QString &serverVersion)
{
    // recordDir is where the scripts leave traces such as maint-args.txt and look for switch files
    // such as maint-stays and installer-fail.
    installApplication(appDir(), recordDir(), localVersion);
    // The installer is a script of kInstallerSize bytes that installs serverVersion when run.
    m_installer = installerScript(appDir(), recordDir(), serverVersion, kInstallerSize);
    m_server->setInstaller(kInstallerName, m_installer);
    // The version answer carries the installer's name, size and MD5, the values the Workflow
    // verifies the download against.
    m_server->setVersionAnswer(versionAnswer(serverVersion, kInstallerName, m_installer.size(), md5Hex(m_installer)));
    // No "current" block, so the run behaves as a first update.
    writeJson(confPath(), config(appDir(), m_server->baseUrl()));
}

void TestWorkflow::writeConfig(const QString &installer, int attempts, bool withCheck)
{
    writeJson(confPath(),
        withCurrent(config(appDir(), m_server->baseUrl()), installer, attempts, withCheck ? m_installer.size() : 0,
            withCheck ? md5Hex(m_installer) : QString()));
}

bool TestWorkflow::runOnce(bool service)
{
    // A new Workflow for each run; the onShown lambda below reads m_workflow, so it has to exist
    // before any box can appear.
    m_workflow = std::make_unique<Workflow>(service, updaterDir(), m_prompter.get());
    // Each shown box appends whether a progress dialog exists at that moment; run_errorBoxes uses
    // this to see that only the question is asked over a dialog.
    m_prompter->onShown = [this](const ScriptedPrompter::Shown &) {
        m_dialogOpenAtBox.append(m_workflow->progressDialog() != nullptr);
    };
    const bool result = m_workflow->run();
    // Uninstalled after every run, so a second run in the same test and the next test both start
    // without it.
    uninstallUpdaterMessageHandler();
    return result;
}

void TestWorkflow::isServiceArguments_cases_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("service");
    // Service mode needs exactly one extra argument spelled in lower case; upper case or a further
    // argument both fall back to dialog mode.
    QTest::newRow("no argument") << QStringList {QStringLiteral("VorelUpdater")} << false;
    QTest::newRow("--service") << QStringList {QStringLiteral("VorelUpdater"), QStringLiteral("--service")} << true;
    QTest::newRow("other letter case") << QStringList {QStringLiteral("VorelUpdater"), QStringLiteral("--SERVICE")}
                                       << false;
    QTest::newRow("two arguments") << QStringList {QStringLiteral("VorelUpdater"), QStringLiteral("--service"),
        QStringLiteral("x")} << false;
}

void TestWorkflow::isServiceArguments_cases()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, service);
    QCOMPARE(Workflow::isServiceArguments(arguments), service);
}

void TestWorkflow::delay_waitsWallClockAndProcessesEvents()
{
    bool fired = false;
    // A 300 ms timer must fire during a 1000 ms delay, so the delay runs the event loop rather
    // than sleeping, and the elapsed time must still reach the whole 1000 ms.
    QTimer::singleShot(300, this, [&fired]() { fired = true; });
    QElapsedTimer timer;
    timer.start();
    Workflow::delay(1000);
    QVERIFY(timer.elapsed() >= 1000);
    QVERIFY(fired);

    // The clock counts, not the turns of the loop: work that takes the whole delay ends it at the next
    // turn, before a timer started when that work ends fires at half the delay. A delay that counted its
    // turns would wait them all out first.
    QObject context;
    // Pending timers are tied to context, so any that has not fired by the end of this function is
    // dropped with it instead of writing to a local that no longer exists.
    bool laterFired = false;
    // Timeline: this callback starts at about 0 ms and blocks until about 2100 ms, then arms a
    // timer due near 3100 ms. A 2000 ms delay is already over at 2100 ms, so it must return before
    // 3100 ms.
    QTimer::singleShot(0, &context, [&context, &laterFired]() {
        QThread::msleep(2100);
        QTimer::singleShot(1000, &context, [&laterFired]() { laterFired = true; });
    });
    Workflow::delay(2000);
    QVERIFY(!laterFired);

    // No delay returns at once, without a turn of the event loop.
    bool posted = false;
    // Queued with zero delay, it would run at the first turn of the event loop; it must still be
    // unset after delay(0).
    QTimer::singleShot(0, &context, [&posted]() { posted = true; });
    Workflow::delay(0);
    QVERIFY(!posted);
}

void TestWorkflow::isLaterVersion_cases_data()
{
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<bool>("later");
    // Parts are compared as numbers: 10 beats 9 in the second part although "1" sorts before "9"
    // as text.
    QTest::newRow("1.10 after 1.9") << QStringLiteral("1.10") << QStringLiteral("1.9") << true;
    QTest::newRow("1.9 not after 1.10") << QStringLiteral("1.9") << QStringLiteral("1.10") << false;
    QTest::newRow("equal texts") << QStringLiteral("2.4.1") << QStringLiteral("2.4.1") << false;
    QTest::newRow("2.0 after 1.99.99") << QStringLiteral("2.0") << QStringLiteral("1.99.99") << true;
    QTest::newRow("a further part") << QStringLiteral("1.2.1") << QStringLiteral("1.2") << true;
    QTest::newRow("a missing part counts as 0") << QStringLiteral("1.2.0") << QStringLiteral("1.2") << false;
    // 010 reads as the number 10, which beats 9.
    QTest::newRow("leading zeros do not count") << QStringLiteral("1.010") << QStringLiteral("1.9") << true;
    // Parts too long for a 64-bit integer still compare by numeric value, so the larger number
    // wins.
    QTest::newRow("numbers beyond 64 bits")
        << QStringLiteral("1.100000000000000000001") << QStringLiteral("1.99999999999999999999") << true;
    // A part that is not all digits is compared as text, so 2b comes after 2a.
    QTest::newRow("a part that is not a number as text") << QStringLiteral("1.2b") << QStringLiteral("1.2a") << true;
    QTest::newRow("text part before a greater text") << QStringLiteral("1.2a") << QStringLiteral("1.2b") << false;
    // An empty part makes a version unreadable. Then any difference counts as later, so 1..2 is
    // offered over 1.3 and 1.0 over "2.", while identical unreadable texts are not later.
    QTest::newRow("an empty part: unreadable, different") << QStringLiteral("1..2") << QStringLiteral("1.3") << true;
    QTest::newRow("installed unreadable, different") << QStringLiteral("1.0") << QStringLiteral("2.") << true;
    QTest::newRow("unreadable but equal") << QStringLiteral("1..2") << QStringLiteral("1..2") << false;
}

void TestWorkflow::isLaterVersion_cases()
{
    QFETCH(QString, candidate);
    QFETCH(QString, installed);
    QFETCH(bool, later);
    QCOMPARE(Workflow::isLaterVersion(candidate, installed), later);
}

void TestWorkflow::run_freshUpdateInServiceMode()
{
    prepare();
    // One Yes queued for the single question about installing the downloaded update.
    m_prompter->addAnswer(true);
    QVERIFY(runOnce(true));

    const auto shown = m_prompter->shown();
    // The question, then an information box after 1.0 is removed, then one after 1.1 is installed;
    // service mode still shows all three.
    QCOMPARE(m_prompter->kinds(),
        (QStringList {QStringLiteral("question"), QStringLiteral("information"), QStringLiteral("information")}));
    QCOMPARE(shown.at(0).title, QStringLiteral("VorelUpdater - Vorel"));
    QCOMPARE(shown.at(0).text,
        QStringLiteral("Было загружено обновление Vorel версии 1.1.\nПроизвести его установку?\n"
                       "Для этого предыдущая версия 1.0 будет деинсталирована,\nпосле чего "
                       "будет инсталирована новая версия."));
    QCOMPARE(shown.at(1).text,
        QStringLiteral("Была деинсталирована версия\nVorel 1.0\nНажмите ОК для установки обновления"));
    QCOMPARE(shown.at(2).text, QStringLiteral("Была успешно установлена новая версия\nVorel 1.1"));
    // Service mode opens no progress dialog, so no box appears over one.
    QCOMPARE(m_dialogOpenAtBox, (QList<bool> {false, false, false}));

    QCOMPARE(readFile(appDir() + QStringLiteral("/version.txt")).trimmed(), QByteArray("1.1"));
    QVERIFY(QFileInfo(appDir() + QLatin1Char('/') + toolName()).isExecutable());
    // A finished install leaves attempts at 200, as every successful run in this file does.
    QCOMPARE(current().value(QStringLiteral("attempts")).toInt(), 200);
    QCOMPARE(current().value(QStringLiteral("installer")).toString(), kInstallerName);
    QCOMPARE(readFile(storedInstaller()), m_installer);
    // Three requests reach the server but only one counts as a download of the installer; the
    // address test shows the first is the version request and the last the installer's path.
    QCOMPARE(m_server->requests().size(), 3);
    QCOMPARE(m_server->downloadRequestCount(), 1);

    const QStringList lines = logLines();
    // The first line of a run ends in a separator of 78 dashes and carries the info level of the
    // MAIN category.
    QVERIFY(lines.value(0).endsWith(QString(78, QLatin1Char('-'))));
    QVERIFY(lines.value(0).contains(QStringLiteral("[I] MAIN")));
    // The second line names the updater and, in service mode only, ends with the mode; dialog mode
    // omits the suffix.
    QVERIFY(lines.value(1).endsWith(QStringLiteral("VorelUpdater 0.2.4 2026-02-25 in SERVICE mode")));
    // Service mode logs progress instead of drawing a dialog; only the text from "Progress is" on
    // is kept, so timestamps do not matter.
    QStringList progress;
    for (const QString &line : lines) {
        const int at = line.indexOf(QStringLiteral("Progress is "));
        if (at >= 0)
            progress.append(line.mid(at));
    }
    QCOMPARE(progress,
        (QStringList {QStringLiteral("Progress is 20 %"), QStringLiteral("Progress is 35 %"),
            QStringLiteral("Progress is 50 %"), QStringLiteral("Progress is 60 %"),
            QStringLiteral("Progress is 100 %")}));
    QVERIFY(lines.filter(QStringLiteral("askInstall - answered Yes")).size() == 1);
    // Two processes end with code 0, matching the two scripts run: the maintenance tool and the
    // installer.
    QVERIFY(lines.filter(QStringLiteral("exit code 0")).size() == 2);
}

void TestWorkflow::run_freshUpdateInDialogMode()
{
    prepare();
    m_prompter->addAnswer(true);
    QStringList dialogs; // label and value of the progress dialog each time a box comes up
    QList<int> checkValues;
    // Built by hand rather than through runOnce because onShown must record the dialog's label and
    // value, not just its presence.
    m_workflow.reset();
    m_workflow = std::make_unique<Workflow>(false, updaterDir(), m_prompter.get());
    QString checkLabel;
    // When the request typed application/octet-stream arrives, the check dialog is still open; its
    // label is saved and every later value of its bar is recorded.
    connect(m_server.get(), &FakeUpdateServer::requestReceived, this, [&](const QByteArray &, const QByteArray &type) {
        QProgressDialog *dialog = m_workflow->progressDialog();
        if (type != "application/octet-stream" || !dialog)
            return;
        checkLabel = dialog->labelText();
        // The bar is a child of the dialog; the connection ends when the bar is destroyed.
        if (auto *bar = dialog->findChild<QProgressBar *>())
            connect(bar, &QProgressBar::valueChanged, this, [&](int value) { checkValues.append(value); });
    });
    m_prompter->onShown = [&](const ScriptedPrompter::Shown &) {
        QProgressDialog *dialog = m_workflow->progressDialog();
        dialogs.append(
            dialog ? QStringLiteral("%1 %2").arg(dialog->labelText()).arg(dialog->value()) : QStringLiteral("none"));
    };
    const bool result = m_workflow->run();
    uninstallUpdaterMessageHandler();
    QVERIFY(result);
    QCOMPARE(m_prompter->kinds(),
        (QStringList {QStringLiteral("question"), QStringLiteral("information"), QStringLiteral("information")}));
    // The question and the first information box both appear over the removal dialog, at 35 and
    // 50; the final box comes after the dialog is gone.
    QCOMPARE(dialogs,
        (QStringList {QStringLiteral("Vorel Производится деинсталяция... 35"),
            QStringLiteral("Vorel Производится деинсталяция... 50"), QStringLiteral("none")}));
    QCOMPARE(current().value(QStringLiteral("attempts")).toInt(), 200);
    QCOMPARE(readFile(appDir() + QStringLiteral("/version.txt")).trimmed(), QByteArray("1.1"));
    // Dialog mode writes no progress lines.
    QVERIFY(logLines().filter(QStringLiteral("Progress is")).isEmpty());
    // Closing a progress dialog is no cancel.
    QVERIFY(logLines().filter(QStringLiteral("Interrupt from UI")).isEmpty());
    QVERIFY(logLines().value(1).endsWith(QStringLiteral("VorelUpdater 0.2.4 2026-02-25")));
    // The check dialog follows the download, then shows 20.
    QCOMPARE(checkLabel, QStringLiteral("Проверка обновлений Vorel"));
    // At least three values show the bar moved during the download; it reaches 100 as the download
    // ends and then drops back to 20.
    QVERIFY(checkValues.size() >= 3);
    QCOMPARE(checkValues.value(checkValues.size() - 2), 100);
    QCOMPARE(checkValues.last(), 20);
}

void TestWorkflow::run_updatesFromTheAddressAsWritten_data()
{
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // Blanks, tabs and line breaks around the address must not reach the requests; only the
    // address between them is used.
    QTest::newRow("blanks and a line break around the address") << QByteArray("/upd/") << "  "
                                                                << " \r\n";
    QTest::newRow("a tab before and a line break after the address") << QByteArray("/upd/") << "\t"
                                                                     << "\n";
    // A bare '@' in the path may end a password with a '/' in it: written as a code it is the path's.
    QTest::newRow("an '@' beginning a segment of the path") << QByteArray("/upd/%40x/") << ""
                                                            << "";
    // The encoded '@' stays in the path, so the requests go to the prefix exactly as written.
    QTest::newRow("an '@' inside a later segment of the path") << QByteArray("/upd/v/a%40b/") << ""
                                                               << "";
}

// An address written by hand is used as a person reads it: the whole update runs from the server it names.
void TestWorkflow::run_updatesFromTheAddressAsWritten()
{
    QFETCH(QByteArray, prefix);
    QFETCH(QString, before);
    QFETCH(QString, after);
    // Set before prepare so that baseUrl, and so the configuration, already include the prefix.
    m_server->setPrefix(prefix);
    prepare();
    const QString address = before + m_server->baseUrl() + after;
    // Replaces prepare's configuration with the padded address.
    writeJson(confPath(), config(appDir(), address));
    m_prompter->addAnswer(true);
    QVERIFY(runOnce(true));

    QCOMPARE(readFile(appDir() + QStringLiteral("/version.txt")).trimmed(), QByteArray("1.1"));
    const auto requests = m_server->requests();
    QCOMPARE(requests.size(), 3);
    // The first request asks for the version, the third for the installer, both under the prefix.
    QCOMPARE(requests.at(0).path, prefix + "version");
    QCOMPARE(requests.at(2).path, prefix + kInstallerName.toUtf8());
    // The file keeps the address as it was written.
    QCOMPARE(readJson(confPath()).value(QStringLiteral("UpdateServerAddr")).toString(), address);
    const QStringList lines = logLines();
    // The log shows the address once, trimmed of the blanks and breaks around it.
    QVERIFY2(lines.filter(QStringLiteral("UpdateServerAddr: [%1]").arg(m_server->baseUrl())).size() == 1,
        qPrintable(lines.join(QLatin1Char('\n'))));
}

void TestWorkflow::run_resumeInstallsWithoutAnyRequest()
{
    prepare();
    // The previous run removed the application and stopped before installing.
    QVERIFY(QDir(appDir()).removeRecursively());
    writeFile(storedInstaller(), m_installer);
    writeConfig(kInstallerName, 100);

    QVERIFY(runOnce(false));
    // No request at all: neither the version check nor a download.
    QVERIFY(m_server->requests().isEmpty());
    // No question, since the removal is already done; one box announces the stored installer and
    // one the result.
    QCOMPARE(m_prompter->kinds(), (QStringList {QStringLiteral("information"), QStringLiteral("information")}));
    QCOMPARE(m_prompter->shown().at(0).text,
        QStringLiteral("Ранее был загружен инсталлятор\n%1\n\nБудет произведена его установка").arg(kInstallerName));
    QCOMPARE(m_prompter->shown().at(1).text, QStringLiteral("Была успешно установлена новая версия\nVorel 1.1"));
    QCOMPARE(m_dialogOpenAtBox, (QList<bool> {false, false}));
    QCOMPARE(current().value(QStringLiteral("attempts")).toInt(), 200);
    QCOMPARE(readFile(appDir() + QStringLiteral("/version.txt")).trimmed(), QByteArray("1.1"));
}

void TestWorkflow::run_resumeWithUnverifiedInstallerFetchesAnew_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("service");
    QTest::addColumn<QString>("reason");
    const QString missing = QStringLiteral("Инсталлятор\n%1\nне найден");
    const QString altered = QStringLiteral("Инсталлятор\n%1\nне совпадает с проверенным ранее (объем или MD5)");
    const QString unchecked = QStringLiteral("Для инсталлятора\n%1\nне сохранены объем и контрольная сумма");
    // Three faults in both modes make six rows.
    for (const bool service : {false, true}) {
        const char *mode = service ? ", service mode" : ", dialog mode";
        QTest::addRow("missing%s", mode) << QStringLiteral("missing") << service << missing;
        QTest::addRow("altered%s", mode) << QStringLiteral("altered") << service << altered;
        QTest::addRow("without saved size and checksum%s", mode) << QStringLiteral("unchecked") << service << unchecked;
    }
}

void TestWorkflow::run_resumeWithUnverifiedInstallerFetchesAnew()
{
    QFETCH(QString, fault);
    QFETCH(bool, service);
    QFETCH(QString, reason);
    prepare();
    // The previous run removed the application and stopped before installing.
    QVERIFY(QDir(appDir()).removeRecursively());
    QByteArray stored = m_installer;
    // Changing one byte near the end keeps the size the same but changes the MD5.
    if (fault == QLatin1String("altered"))
        stored[stored.size() - 2] = '!';
    // "missing" writes no file; "unchecked" writes the correct bytes but a configuration without
    // size and MD5.
    if (fault != QLatin1String("missing"))
        writeFile(storedInstaller(), stored);
    writeConfig(kInstallerName, 100, fault != QLatin1String("unchecked"));

    QVERIFY(runOnce(service));
    // Refused, removed, fetched again and installed without the question: the removal is done.
    const QString path = QDir::toNativeSeparators(storedInstaller());
    // The expected text: the reason with the native path, a note that the file was removed (left
    // out when no file existed), then that the update will be fetched and installed.
    const QString text = reason.arg(path) + QStringLiteral("\n\n")
        + (fault == QLatin1String("missing") ? QString() : QStringLiteral("Файл инсталлятора удален. "))
        + QStringLiteral("Предыдущая версия уже удалена: обновление будет загружено с сервера заново и установлено");
    QStringList expectedKinds {QStringLiteral("information"), QStringLiteral("information")};
    // Service mode shows no box for this warning, only the final success box; dialog mode shows
    // the warning first.
    if (service)
        expectedKinds.removeFirst();
    else
        QCOMPARE(m_prompter->shown().at(0).text, text);
    QCOMPARE(m_prompter->kinds(), expectedKinds);
    QCOMPARE(m_prompter->shown().last().text, QStringLiteral("Была успешно установлена новая версия\nVorel 1.1"));
    QString line = text;
    // The log carries the same text at warning level, with line breaks turned into spaces.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QCOMPARE(logLines().filter(QStringLiteral("[W] MAIN                ") + line).size(), 1);

    QCOMPARE(m_server->downloadRequestCount(), 1);
    QCOMPARE(readFile(storedInstaller()), m_installer);
    QCOMPARE(readFile(appDir() + QStringLiteral("/version.txt")).trimmed(), QByteArray("1.1"));
    // No maint-args.txt, so the maintenance tool did not run again.
    QVERIFY(!QFileInfo::exists(recordDir() + QStringLiteral("/maint-args.txt")));
    QCOMPARE(current().value(QStringLiteral("attempts")).toInt(), 200);
    // The removed flag is cleared once the install succeeds.
    QVERIFY(!current().contains(QStringLiteral("removed")));
}

void TestWorkflow::run_removedVersionSurvivesAFailedDownload()
{
    prepare();
    QVERIFY(QDir(appDir()).removeRecursively());
    // Application gone, installer missing and the server delivering altered bytes, so the new
    // download fails its MD5 check.
    writeConfig(kInstallerName, 100); // the installer itself is gone
    m_server->setInstallerMode(FakeUpdateServer::InstallerMode::Altered);

    QVERIFY(!runOnce(true));
    // The fresh fetch counts as attempt 1, and removed is saved so the next start knows the old
    // version is gone.
    QCOMPARE(current().value(QStringLiteral("attempts")).toInt(), 1);
    QCOMPARE(current().value(QStringLiteral("removed")).toBool(), true);
    QVERIFY(logLines().last().contains(QStringLiteral("MD5 загруженного файла")));

    // The next start knows the old version is gone: no local check, no version comparison, no question.
    m_server->setInstallerMode(FakeUpdateServer::InstallerMode::Normal);
    // A fresh prompter with no answers queued; the second run must finish without asking.
    m_prompter = std::make_unique<ScriptedPrompter>();
    QVERIFY(runOnce(false));
    QCOMPARE(m_prompter->kinds(), QStringList {QStringLiteral("information")});
    QCOMPARE(m_prompter->shown().at(0).text, QStringLiteral("Была успешно установлена новая версия\nVorel 1.1"));
    // Two downloads in total, the failed one included.
    QCOMPARE(m_server->downloadRequestCount(), 2);
    QCOMPARE(readFile(appDir() + QStringLiteral("/version.txt")).trimmed(), QByteArray("1.1"));
    QCOMPARE(current().value(QStringLiteral("attempts")).toInt(), 200);
    QVERIFY(!current().contains(QStringLiteral("removed")));
}

void TestWorkflow::run_refusesAfterElevenDownloads()
{
    prepare();
    // attempts is already 11 with no saved checks, so the run refuses before downloading.
    writeConfig(kInstallerName, 11, false);

    QVERIFY(!runOnce(false));
    QCOMPARE(m_prompter->kinds(), QStringList {QStringLiteral("critical")});
    QCOMPARE(m_prompter->shown().at(0).title, QStringLiteral("VorelUpdater - Vorel"));
    QCOMPARE(m_prompter->shown().at(0).text,
        QStringLiteral("Превышено число попыток загрузки обновления ") + kInstallerName);
    QCOMPARE(m_dialogOpenAtBox, QList<bool> {false});
    // The refused run does not raise the count.
    QCOMPARE(current().value(QStringLiteral("attempts")).toInt(), 11);
    QCOMPARE(m_server->downloadRequestCount(), 0);
    QVERIFY(!QFileInfo::exists(recordDir() + QStringLiteral("/maint-args.txt")));
}

void TestWorkflow::run_validInstallerIsNotFetchedAgainAndNoKeepsIt()
{
    prepare();
    // A stored installer that matches the server's size and MD5, but a configuration without saved
    // checks; the queued No declines the install.
    writeFile(storedInstaller(), m_installer);
    writeConfig(kInstallerName, 3, false);
    m_prompter->addAnswer(false);

    QVERIFY(!runOnce(false));
    QCOMPARE(m_prompter->kinds(), QStringList {QStringLiteral("question")});
    QCOMPARE(m_server->downloadRequestCount(), 0);
    // attempts stays 3 and the MD5 is now saved, so the stored file was checked against the
    // server's answer instead of being fetched again.
    QCOMPARE(current().value(QStringLiteral("attempts")).toInt(), 3);
    QCOMPARE(current().value(QStringLiteral("md5sum")).toString(), md5Hex(m_installer));
    QCOMPARE(readFile(storedInstaller()), m_installer);
    QVERIFY(!QFileInfo::exists(recordDir() + QStringLiteral("/maint-args.txt")));
    QCOMPARE(logLines().filter(QStringLiteral("askInstall - answered No")).size(), 1);

    // The next start asks again without downloading.
    m_prompter = std::make_unique<ScriptedPrompter>();
    QVERIFY(!runOnce(false));
    QCOMPARE(m_prompter->kinds(), QStringList {QStringLiteral("question")});
    QCOMPARE(m_server->downloadRequestCount(), 0);
}

void TestWorkflow::run_newInstallerNameStartsNewSeries()
{
    prepare();
    // An older installer under another name with its count already at 11; the new name on the
    // server starts a new count.
    writeFile(updaterDir() + QStringLiteral("/Storage/Vorel-setup-1.0.run"), "old installer");
    writeConfig(QStringLiteral("Vorel-setup-1.0.run"), 11, false);
    m_prompter->addAnswer(false);

    QVERIFY(!runOnce(false));
    QCOMPARE(m_prompter->kinds(), QStringList {QStringLiteral("question")});
    // Downloaded once despite the old count of 11.
    QCOMPARE(m_server->downloadRequestCount(), 1);
    QCOMPARE(current().value(QStringLiteral("installer")).toString(), kInstallerName);
    QCOMPARE(current().value(QStringLiteral("attempts")).toInt(), 1);
    // The old installer is removed from Storage, leaving only the new one.
    QCOMPARE(QDir(updaterDir() + QStringLiteral("/Storage")).entryList(QDir::Files), QStringList {kInstallerName});
}

void TestWorkflow::run_cancelDuringDownload()
{
    prepare();
    // The download is throttled so it is still under way when the click comes 300 ms after the
    // request.
    m_server->setThrottle(256 * 1024, 10);
    bool clicked = false;
    connect(m_server.get(), &FakeUpdateServer::requestReceived, this, [&](const QByteArray &, const QByteArray &type) {
        if (type != "application/octet-stream")
            return;
        // Clicked from a timer while run() is still inside its own event loop.
        QTimer::singleShot(300, this, [&]() {
            QProgressDialog *dialog = m_workflow->progressDialog();
            QVERIFY(dialog);
            QVERIFY(dialog->isVisible());
            QPushButton *button = dialog->findChild<QPushButton *>();
            QVERIFY(button);
            QCOMPARE(button->text(), QStringLiteral("Прервать"));
            button->click();
            clicked = true;
        });
    });

    QVERIFY(!runOnce(false));
    QVERIFY(clicked);
    QCOMPARE(m_prompter->kinds(), QStringList {QStringLiteral("critical")});
    QCOMPARE(m_prompter->shown().at(0).text, QStringLiteral("Прервано пользователем"));
    QCOMPARE(m_dialogOpenAtBox, QList<bool> {false});
    // The attempt is counted, and the partial file stays behind, shorter than the full installer.
    QCOMPARE(current().value(QStringLiteral("attempts")).toInt(), 1);
    QVERIFY(QFileInfo(storedInstaller()).size() < m_installer.size());
    QVERIFY(!QFileInfo::exists(recordDir() + QStringLiteral("/maint-args.txt")));
    QCOMPARE(logLines().filter(QStringLiteral("Interrupt from UI")).size(), 1);
}

void TestWorkflow::run_cancelWhileServerIsSilent()
{
    prepare();
    // The server never answers the version request.
    m_server->setSilent("version");
    connect(m_server.get(), &FakeUpdateServer::requestReceived, this, [&]() {
        QTimer::singleShot(300, this, [&]() {
            QProgressDialog *dialog = m_workflow->progressDialog();
            QVERIFY(dialog);
            QCOMPARE(dialog->labelText(), QStringLiteral("Проверка обновлений Vorel"));
            QPushButton *button = dialog->findChild<QPushButton *>();
            QVERIFY(button);
            button->click();
        });
    });
    // The cancel ended the wait for the silent server, as its text says, not the silence limit.
    QVERIFY(!runOnce(false));
    QCOMPARE(m_prompter->kinds(), QStringList {QStringLiteral("critical")});
    QCOMPARE(m_prompter->shown().at(0).text, QStringLiteral("Прервано пользователем"));
    QCOMPARE(m_dialogOpenAtBox, QList<bool> {false});
    QCOMPARE(logLines().filter(QStringLiteral("Interrupt from UI")).size(), 1);
    QCOMPARE(m_server->requests().size(), 1);
    // The connection the Workflow opened must close after the cancel; QTRY keeps polling until it
    // does.
    QTRY_COMPARE(m_server->openConnections(), 0);
}

void TestWorkflow::run_silentServerEndsTheRun()
{
    prepare();
    m_server->setSilent("version");
    m_workflow = std::make_unique<Workflow>(true, updaterDir(), m_prompter.get());
    // A 500 ms limit on silence, reported in the log as 0.5 s.
    m_workflow->setSilenceLimit(500);
    const bool result = m_workflow->run();
    uninstallUpdaterMessageHandler();
    // The silence limit ended the run, as the last line says.
    QVERIFY(!result);
    // Service mode shows no boxes; the error appears only in the log.
    QVERIFY(m_prompter->shown().isEmpty());
    QVERIFY2(logLines().last().endsWith(QStringLiteral("[E] MAIN                Ошибка получения версии с сервера  "
                                                       "Сервер не передал ни байта за 0.5 с, запрос прерван")),
        qPrintable(logLines().last()));
}

void TestWorkflow::run_drippingServerEndsTheRun()
{
    prepare();
    // The version answer is sent a little at a time, so the silence limit is never reached.
    m_server->setDrip("version", 50);
    m_workflow = std::make_unique<Workflow>(true, updaterDir(), m_prompter.get());
    // The 10 s silence limit stays out of reach; the 800 ms limit on the whole check ends the run,
    // logged as 0.8 s.
    m_workflow->setSilenceLimit(10000);
    m_workflow->setCheckLimit(800);
    // A run nothing ends loses its server after a while, and its last line fails the test.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, this, [this]() { m_server.reset(); });
    watchdog.start(30000);
    const bool result = m_workflow->run();
    uninstallUpdaterMessageHandler();
    // In service mode nobody is there to cancel: the limit on the whole check ended the run.
    QVERIFY(!result);
    QVERIFY(m_prompter->shown().isEmpty());
    QVERIFY2(logLines().last().endsWith(QStringLiteral("[E] MAIN                Ошибка получения версии с сервера  "
                                                       "Сервер не ответил целиком за 0.8 с, запрос прерван")),
        qPrintable(logLines().last()));
    // Still set, so the watchdog did not fire and the run ended on its own.
    QVERIFY(m_server);
    QVERIFY(m_server->drippedBytes() > 0);
}

void TestWorkflow::run_errorBoxes_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("lastText");
    QTest::addColumn<int>("attempts"); // -1: no "current" written

    // Boxes shown before the application name is read carry the plain title; later ones add the
    // name.
    const QString plain = QStringLiteral("VorelUpdater");
    const QString full = QStringLiteral("VorelUpdater - Vorel");
    const QStringList critical {QStringLiteral("critical")};
    const QStringList askThenCritical {QStringLiteral("question"), QStringLiteral("critical")};
    const QStringList askInfoCritical {
        QStringLiteral("question"), QStringLiteral("information"), QStringLiteral("critical")};

    QTest::newRow("a missing updater folder")
        << "nofolder" << false << false << critical << plain << QStringLiteral("Директория [") << -1;
    QTest::newRow("no configuration file")
        << "noconfig" << false << false << critical << plain << QStringLiteral("Файл конфигурации\n") << -1;
    QTest::newRow("no application name") << "noname" << false << false << critical << plain
                                         << QStringLiteral("Конфигурация: не указано название приложения") << -1;
    QTest::newRow("no version.txt") << "noversion" << false << false << critical << full
                                    << QStringLiteral("Не найден локальный файл информации о версии") << -1;
    QTest::newRow("server unreachable") << "unreachable" << false << false << critical << full
                                        << QStringLiteral("Ошибка получения версии с сервера\n\n") << -1;
    QTest::newRow("server names a path") << "badname" << false << false << critical << full
                                         << QStringLiteral("Информация сервера обновлений: неверно задан файл") << -1;
    // Equal versions: run returns true with one information box and writes no "current" block.
    QTest::newRow("same version needs no update")
        << "sameversion" << false << true << QStringList {QStringLiteral("information")} << full
        << QStringLiteral("Результат проверки обновлений\n\nЛокальная версия: "
                          "[1.1]\nВерсия на сервере: [1.1]\n\nОбновление не требуется")
        << -1;
    // 1.10 is newer than 1.9, so one download is made and the question is asked; with no Yes
    // queued, run returns false and attempts is 1.
    QTest::newRow("1.10 comes after 1.9")
        << "newer110" << false << false << QStringList {QStringLiteral("question")} << full
        << QStringLiteral("Было загружено обновление Vorel версии 1.10.") << 1;
    QTest::newRow("1.9 does not come after 1.10")
        << "older19" << false << true << QStringList {QStringLiteral("information")} << full
        << QStringLiteral("Результат проверки обновлений\n\nЛокальная версия: [1.10]\nВерсия на сервере: "
                          "[1.9]\n\nОбновление не требуется")
        << -1;
    QTest::newRow("an altered download") << "altered" << false << false << critical << full
                                         << QStringLiteral("MD5 загруженного файла") << 1;
    QTest::newRow("the installer answers 404") << "download404" << false << false << critical << full
                                               << QStringLiteral("Ошибка получения объема инсталятора") << -1;
    // Yes is given, but the maintenance tool script leaves the old version in place, so a critical
    // box follows the question.
    QTest::newRow("the maintenance tool stays")
        << "maintstays" << true << false << askThenCritical << full
        << QStringLiteral("Не удалось выполнить удаление предыдущей версии") << 1;
    // Removal works but the installer exits with code 3, leaving attempts at 100.
    QTest::newRow("the installer fails") << "installerfails" << true << false << askInfoCritical << full
                                         << QStringLiteral("Инсталлятор завершился с кодом 3") << 100;
}

void TestWorkflow::run_errorBoxes()
{
    QFETCH(QString, setup);
    QFETCH(bool, answerYes);
    QFETCH(bool, result);
    QFETCH(QStringList, kinds);
    QFETCH(QString, title);
    QFETCH(QString, lastText);
    QFETCH(int, attempts);

    // Only three rows need other versions; all others pair installed 1.0 with server 1.1.
    const QHash<QString, QStringList> versions {{QStringLiteral("sameversion"), {"1.1", "1.1"}},
        {QStringLiteral("newer110"), {"1.9", "1.10"}}, {QStringLiteral("older19"), {"1.10", "1.9"}}};
    const QStringList localAndServer = versions.value(setup, {QStringLiteral("1.0"), QStringLiteral("1.1")});
    prepare(localAndServer.at(0), localAndServer.at(1));
    if (setup == QLatin1String("nofolder"))
        QVERIFY(QDir(updaterDir()).removeRecursively());
    if (setup == QLatin1String("noconfig"))
        QVERIFY(QFile::remove(confPath()));
    if (setup == QLatin1String("noname"))
        writeJson(confPath(), QJsonObject {{QStringLiteral("ApplicationPath"), appDir()}});
    if (setup == QLatin1String("noversion"))
        QVERIFY(QFile::remove(appDir() + QStringLiteral("/version.txt")));
    // The address is kept and the server destroyed, so nothing listens there.
    if (setup == QLatin1String("unreachable")) {
        const QString address = m_server->baseUrl();
        m_server.reset();
        writeJson(confPath(), config(appDir(), address));
    }
    if (setup == QLatin1String("badname"))
        m_server->setVersionAnswer(
            versionAnswer(QStringLiteral("1.1"), QStringLiteral("../x.run"), kInstallerSize, QStringLiteral("AB")));
    if (setup == QLatin1String("altered"))
        m_server->setInstallerMode(FakeUpdateServer::InstallerMode::Altered);
    if (setup == QLatin1String("download404"))
        m_server->setNotFound(kInstallerName.toUtf8());
    // Empty marker files in recordDir switch the scripts into failing.
    if (setup == QLatin1String("maintstays"))
        writeFile(recordDir() + QStringLiteral("/maint-stays"), "");
    if (setup == QLatin1String("installerfails"))
        writeFile(recordDir() + QStringLiteral("/installer-fail"), "");
    if (answerYes)
        m_prompter->addAnswer(true);

    QCOMPARE(runOnce(false), result);
    QCOMPARE(m_prompter->kinds(), kinds);
    const auto last = m_prompter->shown().last();
    QCOMPARE(last.title, title);
    QVERIFY2(last.text.startsWith(lastText), qPrintable(last.text));
    // Error and information boxes close the progress dialog first; the question is asked over the
    // dialog of the removal step.
    if (kinds.last() != QLatin1String("question"))
        QCOMPARE(m_dialogOpenAtBox.last(), false);
    if (kinds.first() == QLatin1String("question"))
        QCOMPARE(m_dialogOpenAtBox.first(), true);
    // -1 means no "current" block may exist, checked only if the configuration file is still
    // there.
    if (attempts >= 0)
        QCOMPARE(current().value(QStringLiteral("attempts")).toInt(), attempts);
    else if (QFileInfo::exists(confPath()))
        QVERIFY(!readJson(confPath()).contains(QStringLiteral("current")));
    // The Workflow must not create the missing updater folder, not even for its log.
    if (setup == QLatin1String("nofolder"))
        QVERIFY(!QFileInfo::exists(updaterDir()));
    if (setup == QLatin1String("installerfails")) {
        // Removal and installation failures also reach the log, on one line.
        QCOMPARE(logLines().filter(QStringLiteral("[E] MAIN")).size(), 1);
        QVERIFY(!last.text.contains(QLatin1Char('\n')));
    }
}

void TestWorkflow::run_serviceModeLogsInsteadOfBoxes()
{
    prepare();
    // With no configuration in service mode, the error is only logged, twice. The CONFIG line
    // keeps its line breaks, so the lines are joined before searching, and the MAIN line repeats
    // it on one line.
    QVERIFY(QFile::remove(confPath()));
    QVERIFY(!runOnce(true));
    QVERIFY(m_prompter->shown().isEmpty());
    const QString path = QDir::toNativeSeparators(confPath());
    const QString all = logLines().join(QLatin1Char('\n'));
    QVERIFY2(all.contains(QStringLiteral("[E] CONFIG              Файл конфигурации\n%1\nне найден").arg(path)),
        qPrintable(all));
    QVERIFY(all.contains(QStringLiteral("[E] MAIN                Файл конфигурации %1 не найден").arg(path)));
}

QTEST_MAIN(TestWorkflow)
#include "tst_workflow.moc"
