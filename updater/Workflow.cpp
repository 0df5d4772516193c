/*
 * Drives one updater run from start to end. run calls the steps in a fixed order (folder check,
 * logging, folder lock, configuration, local check, server check, version compare, download,
 * uninstall, install) and stops at the first one that returns false. The steps share m_config,
 * m_localData and m_serverUpdates, which are created in that order and must exist before any later
 * step uses them. The attempts field of the configuration file carries state across restarts: 100
 * resumes straight into installing, and 200 starts the download record over. In service mode,
 * messages go to the log instead of boxes and no progress dialog is shown.
 */
#include "Workflow.h"

#include "LocalData.h"
#include "MessageBoxPrompter.h"
#include "ServerUpdates.h"
#include "UpdaterConfig.h"
#include "UpdaterStartup.h"
#include "voreldebug.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLockFile>
#include <QProgressDialog>
#include <QTimer>

namespace {

const QString kLogTag = QStringLiteral("MAIN");
const QString kBanner = QStringLiteral("VorelUpdater 0.2.4 2026-02-25");
const QString kCancelCaption = QStringLiteral("Прервать");
const QString kCancelled = QStringLiteral("Прервано пользователем");

// An empty part is refused here as well, though isLaterVersion already handles empty parts before
// it gets this far.
bool isNumberPart(const QString &part)
{
    for (const QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return !part.isEmpty();
}

// Digits of any length compared by value, without overflow: leading zeros off, then the longer is
// the larger, then digit by digit.
int compareNumberParts(const QString &a, const QString &b)
{
    // Zeros are stripped only while more than one character remains, so "000" becomes "0" and
    // never an empty string.
    const auto significant = [](const QString &part) {
        qsizetype first = 0;
        while (first + 1 < part.size() && part.at(first) == QLatin1Char('0'))
            ++first;
        return part.mid(first);
    };
    const QString x = significant(a);
    const QString y = significant(b);
    // Example: "10" against "09" becomes "10" against "9"; sizes 2 and 1 give 1. For parts of
    // equal size, comparing the text matches numeric order.
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return QString::compare(x, y);
}

// Keeps each log entry on one line; only \n is replaced, so a \r stays in the text.
QString oneLine(const QString &text)
{
    QString result = text;
    result.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return result;
}

} // namespace

Workflow::Workflow(bool serviceMode, const QString &updaterFolder, Prompter *prompter)
    : m_service(serviceMode)
    , m_title(QStringLiteral("VorelUpdater"))
    , m_updaterFolder(updaterFolder)
    , m_prompter(prompter)
{
    // Without a given prompter the workflow creates and owns a message-box prompter; a given one
    // is not owned and must outlive the workflow.
    if (!m_prompter) {
        m_ownPrompter = std::make_unique<MessageBoxPrompter>();
        m_prompter = m_ownPrompter.get();
    }
}

Workflow::~Workflow()
{
    // The dialog has no parent, so it is deleted here; after closeProgressDialog the pointer is
    // null, and deleting null does nothing.
    delete m_progressDialog.data();
}

QProgressDialog *Workflow::progressDialog() const
{
    return m_progressDialog.data();
}

bool Workflow::isServiceArguments(const QStringList &arguments)
{
    // Service mode requires exactly one argument after the program name, and it must be --service;
    // anything else means interactive mode.
    return arguments.size() == 2 && arguments.at(1) == QLatin1String("--service");
}

bool Workflow::isLaterVersion(const QString &candidate, const QString &installed)
{
    if (candidate == installed)
        return false;
    const QStringList later = candidate.split(QLatin1Char('.'));
    const QStringList earlier = installed.split(QLatin1Char('.'));
    // An empty part, as in "1..2" or an empty string, makes the candidate count as later, so a
    // malformed version never blocks an update.
    if (later.contains(QString()) || earlier.contains(QString()))
        return true;
    // Missing parts count as "0": "1.2" against "1.2.0" finds no difference and returns false,
    // while "1.2.1" is later.
    const qsizetype count = qMax(later.size(), earlier.size());
    for (qsizetype i = 0; i < count; ++i) {
        const QString a = later.value(i, QStringLiteral("0"));
        const QString b = earlier.value(i, QStringLiteral("0"));
        // A part with a non-digit is compared as text, so "1.b" is later than "1.a", but "10a"
        // sorts before "9a".
        const int order = isNumberPart(a) && isNumberPart(b) ? compareNumberParts(a, b) : QString::compare(a, b);
        if (order != 0)
            return order > 0;
    }
    return false;
}

// The elapsed time is checked after each slice, so the total wait follows the clock even if a
// timer fires early or late. The 100 ms slices keep events flowing, so the dialog stays responsive
// and its cancel button works.
void Workflow::delay(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    qint64 remaining = milliseconds;
    while (remaining > 0) {
        QEventLoop loop;
        QTimer::singleShot(int(qMin<qint64>(100, remaining)), &loop, &QEventLoop::quit);
        loop.exec();
        remaining = milliseconds - timer.elapsed();
    }
}

bool Workflow::checkUpdaterFolder()
{
    QString error;
    if (checkDirWritable(m_updaterFolder, error))
        return true;
    showError(error);
    return false;
}

bool Workflow::startLogging()
{
    // initUpdaterLog takes the base folder as a prefix, so the slash is added here.
    initUpdaterLog(m_updaterFolder + QLatin1Char('/'));
    installUpdaterMessageHandler();
    logInfo(kLogTag, nullptr, QString(78, QLatin1Char('-')));
    logInfo(kLogTag, nullptr, m_service ? kBanner + QStringLiteral(" in SERVICE mode") : kBanner);
    logInfo(kLogTag, nullptr,
        QStringLiteral("Application started from %1")
            .arg(QDir::toNativeSeparators(QCoreApplication::applicationFilePath())));
    // Always true: a log file that cannot be opened only costs log lines.
    return true;
}

bool Workflow::lockUpdaterFolder()
{
    const QString path = QDir(m_updaterFolder).absoluteFilePath(QStringLiteral("VorelUpdater.lock"));
    m_lock = std::make_unique<QLockFile>(path);
    // Only a lock whose process is gone is stale: an update may well run for longer than any fixed age.
    m_lock->setStaleLockTime(0);
    // tryLock(0) returns at once, so a second updater in the same folder ends instead of waiting;
    // the lock is held in m_lock for as long as the workflow exists.
    if (m_lock->tryLock(0))
        return true;
    qint64 pid = 0;
    QString host;
    QString application;
    m_lock->getLockInfo(&pid, &host, &application);
    logWarning(kLogTag, nullptr,
        QStringLiteral("Another updater works in this folder (lock file %1, process %2, error %3): this start ends")
            .arg(QDir::toNativeSeparators(path), QString::number(pid), QString::number(int(m_lock->error()))));
    // Dropped, so m_lock stays empty for a run that did not get the lock.
    m_lock.reset();
    return false;
}

void Workflow::cancelFromUI()
{
    // The flag is kept even while no ServerUpdates exists yet; checkServer passes it on when it
    // creates one.
    m_cancelled = true;
    if (m_serverUpdates)
        m_serverUpdates->sltCancelledFromUI();
}

bool Workflow::goOnUnlessCancelled()
{
    if (!m_cancelled)
        return true;
    showError(kCancelled);
    return false;
}

void Workflow::showBox(bool critical, const QString &text)
{
    if (critical)
        m_prompter->critical(m_title, text);
    else
        m_prompter->information(m_title, text);
}

// In interactive mode the text is shown but not logged here; the progress dialog is closed first,
// so only the box remains.
void Workflow::showError(const QString &text)
{
    if (m_service) {
        logCritical(kLogTag, nullptr, oneLine(text));
        return;
    }
    closeProgressDialog();
    showBox(true, text);
}

// For failures while the old version is being removed or the new one installed: logged, and shown
// in a box even in service mode, as one line.
void Workflow::showErrorAlways(const QString &text)
{
    closeProgressDialog();
    const QString line = oneLine(text);
    logCritical(kLogTag, nullptr, line);
    showBox(true, line);
}

void Workflow::showInfo(const QString &text)
{
    if (m_service) {
        logInfo(kLogTag, nullptr, oneLine(text));
        return;
    }
    closeProgressDialog();
    showBox(false, text);
}

void Workflow::showCheckDialog()
{
    showProgressDialog(QString());
}

void Workflow::showProgressDialog(const QString &text)
{
    if (m_service)
        return;
    // The label uses the application name, so this needs m_config and is called only after
    // readConfig.
    const QString label = text.isEmpty() ? QStringLiteral("Проверка обновлений ") + m_config->m_applicationName
                                         : m_config->m_applicationName + QLatin1Char(' ') + text;
    auto *dialog = new QProgressDialog(label, kCancelCaption, 0, 100);
    dialog->setWindowTitle(m_title);
    // The run sets every value itself; the dialog must neither reset nor hide at 100.
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    // A minimum duration of 0 shows the dialog at once, instead of after the default delay.
    dialog->setMinimumDuration(0);
    dialog->setValue(0);
    // The cancel button leads to cancelFromUI, which ends any request under way.
    connect(dialog, &QProgressDialog::canceled, this, &Workflow::cancelFromUI);
    dialog->show();
    m_progressDialog = dialog;
}

void Workflow::setProgress(int value)
{
    if (m_service) {
        logInfo(kLogTag, nullptr, QStringLiteral("Progress is %1 %").arg(value));
        return;
    }
    if (m_progressDialog)
        m_progressDialog->setValue(value);
}

void Workflow::closeProgressDialog()
{
    if (m_service || !m_progressDialog)
        return;
    // Closing emits the dialog's cancel signal too; that is no cancel by the user.
    m_progressDialog->disconnect(this);
    m_progressDialog->close();
    // Deleted at once rather than later, so a following showProgressDialog never leaves two
    // dialogs open.
    delete m_progressDialog.data();
    m_progressDialog.clear();
}

bool Workflow::readConfig()
{
    m_config = std::make_unique<UpdaterConfig>(m_updaterFolder);
    if (!m_config->read() || !m_config->checkRequired()) {
        showError(m_config->m_error);
        return false;
    }
    m_config->readCurrent();
    // The title gains the application name only here; errors while reading the file appear under
    // the bare title.
    m_title = m_title + QStringLiteral(" - ") + m_config->m_applicationName;
    return true;
}

bool Workflow::checkLocal()
{
    m_localData = std::make_unique<LocalData>(m_config.get());
    // Once the installed version is removed there is nothing local to check: what is left is to
    // install a new one.
    m_previousRemoved = m_config->m_attempts == 100 || m_config->m_previousRemoved;
    // run sets attempts to 100 once the old version is removed and the installer is checked, so a
    // restart resumes straight into installing it.
    if (m_config->m_attempts == 100) {
        m_resume = true;
        return true;
    }
    if (m_previousRemoved) {
        logInfo(kLogTag, nullptr, QStringLiteral("checkLocal - the previous version is removed, the update goes on"));
        return true;
    }
    if (!m_localData->checkLocal()) {
        showError(m_localData->getError());
        return false;
    }
    return true;
}

bool Workflow::checkServer()
{
    // Needs m_localData from checkLocal, which creates it even on the paths where it returns
    // early.
    m_serverUpdates = std::make_unique<ServerUpdates>(m_config.get(), m_localData.get());
    // A limit of 0 or less keeps the default of ServerUpdates.
    if (m_silenceLimitMs > 0)
        m_serverUpdates->setSilenceLimit(m_silenceLimitMs);
    if (m_checkLimitMs > 0)
        m_serverUpdates->setCheckLimit(m_checkLimitMs);
    // A cancel pressed before this point is passed on, so the server request fails at once.
    if (m_cancelled)
        m_serverUpdates->sltCancelledFromUI();
    if (!m_serverUpdates->checkServer()) {
        showError(m_serverUpdates->getError());
        return false;
    }
    return true;
}

bool Workflow::compareVersions()
{
    const QString local = m_localData->localVersion();
    const QString server = m_config->m_serverVersion;
    // A server version that is equal or earlier ends the run with a message, and run treats this
    // as success.
    if (!isLaterVersion(server, local)) {
        showInfo(QStringLiteral("Результат проверки обновлений\n\nЛокальная версия: [%1]\nВерсия на сервере: "
                                "[%2]\n\nОбновление не требуется")
                     .arg(local, server));
        return false;
    }
    return true;
}

bool Workflow::downloadWithAttempts()
{
    // Download progress goes to the dialog directly; in service mode there is no dialog, so
    // nothing is connected.
    if (m_progressDialog)
        connect(m_serverUpdates.get(), &ServerUpdates::sgnSetProgress, m_progressDialog, &QProgressDialog::setValue);

    UpdaterConfig *config = m_config.get();
    // A new file name from the server, or the value 200, starts a fresh record: count 0 and no
    // remembered size or MD5, saved before anything is downloaded.
    if (config->m_currentInstaller != config->m_serverFileName || config->m_attempts == 200) {
        config->m_attempts = 0;
        config->m_currentInstaller = config->m_serverFileName;
        config->m_currentInstallerSize = 0;
        config->m_currentInstallerMd5.clear();
        if (!config->write()) {
            showError(config->m_error);
            return false;
        }
    }

    // Keeps the size and MD5 the installer was accepted with, so that it can be checked again
    // right before it is run, in this run or after a restart.
    const auto rememberValidInstaller = [this, config]() {
        // Writes only when something changed, so finding the same valid installer again costs no
        // file write.
        if (config->m_currentInstallerSize == config->m_serverFileSize
            && config->m_currentInstallerMd5 == config->m_serverMd5)
            return true;
        config->m_currentInstallerSize = config->m_serverFileSize;
        config->m_currentInstallerMd5 = config->m_serverMd5;
        if (!config->write()) {
            showError(config->m_error);
            return false;
        }
        return true;
    };

    // A valid file already in Storage ends the step without a download.
    if (!m_localData->CheckLocalDownloaded(true)) {
        showError(m_localData->getError());
        return false;
    }
    if (m_localData->isValid())
        return rememberValidInstaller();

    // The count is raised before each download, so counts 0 through 10 pass this check: at most
    // eleven downloads per installer name, and the twelfth try is refused.
    if (config->m_attempts > 10) {
        showError(QStringLiteral("Превышено число попыток загрузки обновления ") + config->m_serverFileName);
        return false;
    }

    // Raised and saved before the download, so a download cut short by a crash still counts as an
    // attempt.
    config->m_attempts += 1;
    if (!config->write()) {
        showError(config->m_error);
        return false;
    }

    if (!m_serverUpdates->downloadInstaller()) {
        showError(m_serverUpdates->getError());
        return false;
    }

    if (!m_localData->CheckLocalDownloaded(false)) {
        showError(m_localData->getError());
        return false;
    }
    // A file that is still invalid after the download ends the run with no message shown from this
    // method.
    if (!m_localData->isValid())
        return false;
    return rememberValidInstaller();
}

bool Workflow::askInstall()
{
    const QString text = QStringLiteral("Было загружено обновление %1 версии %2.\nПроизвести его установку?\nДля "
                                        "этого предыдущая версия %3 будет деинсталирована,\nпосле чего будет "
                                        "инсталирована новая версия.")
                             .arg(m_config->m_applicationName, m_config->m_serverVersion, m_localData->localVersion());
    // No ends the run before uninstallPrevious is called, so the installed version is left alone.
    if (!m_prompter->question(m_title, text)) {
        logInfo(kLogTag, nullptr, QStringLiteral("askInstall - answered No"));
        return false;
    }
    logInfo(kLogTag, nullptr, QStringLiteral("askInstall - answered Yes"));
    if (!m_localData->uninstallPrevious()) {
        showErrorAlways(m_localData->getError());
        return false;
    }
    return true;
}

bool Workflow::install()
{
    const bool ok = m_localData->installNew();
    if (!ok)
        showErrorAlways(m_localData->getError());
    return ok;
}

bool Workflow::checkStoredInstaller()
{
    // Reached only on a resume: the stored installer must still match the size and MD5 remembered
    // for it.
    if (m_localData->checkCurrentInstaller())
        return true;
    // Refused, but not left in the way: the removal is done, so the update must go on from the server.
    const bool removed = m_localData->removeCurrentInstaller();
    const QString text
        = QStringLiteral("%1\n\n%2Предыдущая версия уже удалена: обновление будет загружено с сервера заново и "
                         "установлено")
              .arg(m_localData->getError(), removed ? QStringLiteral("Файл инсталлятора удален. ") : QString());
    // The record starts over and is marked removed, so both this run and any restart download
    // again and install without asking.
    m_resume = false;
    UpdaterConfig *config = m_config.get();
    config->m_attempts = 0;
    config->m_currentInstaller.clear();
    config->m_currentInstallerSize = 0;
    config->m_currentInstallerMd5.clear();
    config->m_previousRemoved = true;
    logWarning(kLogTag, nullptr, oneLine(text));
    if (!config->write()) {
        showError(config->m_error);
        return false;
    }
    // The box is shown only in interactive mode; the dialog is closed for it and then reopened, so
    // the server check runs with a dialog on screen.
    if (!m_service) {
        closeProgressDialog();
        showBox(false, text);
        showCheckDialog();
    }
    return true;
}

bool Workflow::run()
{
    // Checked before the log file exists, so this error can reach only a box, or the previous
    // message handler in service mode.
    if (!checkUpdaterFolder())
        return false;
    startLogging();
    // Locked after logging starts, so a refusal is written to the log file.
    if (!lockUpdaterFolder())
        return false;
    if (!readConfig())
        return false;
    showCheckDialog();
    if (!checkLocal())
        return false;
    if (m_resume && !checkStoredInstaller())
        return false;

    if (m_resume) {
        closeProgressDialog();
        showBox(false,
            QStringLiteral("Ранее был загружен инсталлятор\n%1\n\nБудет произведена его установка")
                .arg(m_config->m_currentInstaller));
    } else {
        if (!checkServer())
            return false;
        // With the installed version gone there is nothing to compare with and nothing left to remove.
        if (!m_previousRemoved && !compareVersions())
            return true;
        if (!downloadWithAttempts())
            return false;

        // 20, 35, 50, 60 and 100 are fixed steps shown between phases; during the download the
        // dialog is moved by the signal connected in downloadWithAttempts.
        setProgress(20);
        // The pauses leave time to see each state and press cancel, which goOnUnlessCancelled then
        // checks.
        delay(1000);
        if (!goOnUnlessCancelled())
            return false;
        if (m_previousRemoved) {
            // From here a restart installs the checked installer at once.
            m_config->m_attempts = 100;
            if (!m_config->write()) {
                showError(m_config->m_error);
                return false;
            }
        } else {
            // The check dialog is replaced by one labelled for the uninstall before the question
            // is asked.
            closeProgressDialog();
            showProgressDialog(QStringLiteral("Производится деинсталяция..."));
            setProgress(35);

            // A No, or a failed uninstall, ends the run here.
            if (!askInstall())
                return false;
            setProgress(50);
            showBox(false,
                QStringLiteral("Была деинсталирована версия\n%1 %2\nНажмите ОК для установки обновления")
                    .arg(m_config->m_applicationName, m_localData->localVersion()));
        }
    }

    closeProgressDialog();
    showProgressDialog(QStringLiteral("Производится инсталляция..."));
    setProgress(60);
    delay(500);
    if (!goOnUnlessCancelled())
        return false;

    if (!install())
        return false;

    setProgress(100);
    delay(2000);
    closeProgressDialog();
    // After a resume the server was not asked; the installed version.txt names what was installed.
    QString newVersion = m_config->m_serverVersion;
    // Falls back to the version file of the new installation, and when that cannot be read, to the
    // installer's file name.
    if (newVersion.isEmpty())
        newVersion = m_localData->readLocalVersion() ? m_localData->localVersion() : m_config->m_currentInstaller;
    showBox(false,
        QStringLiteral("Была успешно установлена новая версия\n%1 %2").arg(m_config->m_applicationName, newVersion));
    return true;
}
