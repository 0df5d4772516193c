/*
 * Handles the local side of an update around a shared UpdaterConfig: reading the installed version
 * and finding the maintenance tool in the application folder, trimming the Storage folder down to
 * the server's installer, and checking that installer's size and MD5. Both the removal and
 * installation tools go through runTool, which blocks until the process ends. uninstallPrevious
 * and installNew write their outcome into the configuration and save it, so a later start can tell
 * whether the old version was already removed. Most failures return false with a message in
 * m_error, which callers read through getError.
 */
#include "LocalData.h"

#include "UpdaterConfig.h"
#include "Workflow.h"
#include "voreldebug.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

const QString kLogTag = QStringLiteral("LOCALDATA");
// runTool splits these strings on single spaces, so no argument here may itself contain a space.
const QString kUninstallArguments = QStringLiteral("--platform minimal purge --default-answer --confirm-command");
const QString kInstallArguments
    = QStringLiteral("--platform minimal install --accept-licenses --default-answer --confirm-command");
// Only the start of a tool is bounded by this; once started, a tool is waited for without limit.
constexpr int kStartTimeoutMs = 30000;
constexpr int kAfterUninstallDelayMs = 4000;

// Joins a name onto a folder and converts the result to the platform's separators;
// QDir::absoluteFilePath returns a name that is already absolute unchanged.
QString nativeAbsolute(const QDir &dir, const QString &name)
{
    return QDir::toNativeSeparators(dir.absoluteFilePath(name));
}

} // namespace

// The Storage folder is the updater folder plus "/Storage", and m_storagePath is its absolute
// native form, used in messages and logs.
LocalData::LocalData(UpdaterConfig *config)
    : m_config(config)
    , m_applicationPath(config->m_applicationPath)
    , m_storageDir(config->m_updaterFolder + QStringLiteral("/Storage"))
    , m_storagePath(QDir::toNativeSeparators(m_storageDir.absolutePath()))
{
}

QString LocalData::uninstallToolName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("maintenancetool.exe");
#else
    return QStringLiteral("maintenancetool");
#endif
}

QString LocalData::installerPath() const
{
    return nativeAbsolute(m_storageDir, m_config->m_serverFileName);
}

// Clears the previous error and stops at the first failing step, so the tool is looked for only
// after a non-empty version was read.
bool LocalData::checkLocal()
{
    m_error.clear();
    return readLocalVersion() && findUninstallTool();
}

bool LocalData::readLocalVersion()
{
    const QString path = nativeAbsolute(QDir(m_applicationPath), QStringLiteral("version.txt"));
    QFile file(path);
    if (!file.exists()) {
        m_error = QStringLiteral("Не найден локальный файл информации о версии - %1").arg(path);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_error = QStringLiteral("Ошибка чтения файла %1 %2").arg(path, file.errorString());
        return false;
    }
    // Trimmed before decoding, so a file holding only spaces or line breaks counts as empty.
    m_localVersion = QString::fromUtf8(file.readAll().trimmed());
    file.close();
    if (m_localVersion.isEmpty()) {
        m_error = QStringLiteral("Пустой файл информацици о версии- %1").arg(path);
        return false;
    }
    logInfo(kLogTag, nullptr, QStringLiteral("Local file version content: [%1]").arg(m_localVersion));
    return true;
}

bool LocalData::findUninstallTool()
{
    m_error.clear();
    m_uninstallToolPath = nativeAbsolute(QDir(m_applicationPath), uninstallToolName());
    if (QFileInfo::exists(m_uninstallToolPath)) {
        logInfo(kLogTag, nullptr, QStringLiteral("Found local uninstall tool: [%1]").arg(m_uninstallToolPath));
        return true;
    }
    m_error = QStringLiteral("Не найден инструмент для деинсталяции - %1").arg(m_uninstallToolPath);
    return false;
}

bool LocalData::prepareStorage()
{
    m_error.clear();
    // mkpath also creates any missing parent folders; an existing folder skips creation entirely.
    if (!m_storageDir.exists() && !QDir().mkpath(m_storageDir.absolutePath())) {
        m_error = QStringLiteral("Ошибка создания локальной папки скачивания обновлений\n\n%1").arg(m_storagePath);
        return false;
    }
    // Only plain files are listed, so subfolders and their contents stay in place.
    const QStringList files = m_storageDir.entryList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QString &name : files) {
        // The server's installer is kept for CheckLocalDownloaded to judge.
        if (name == m_config->m_serverFileName)
            continue;
        // A failed removal is only logged, with 0 as its flag, and does not fail the preparation.
        const bool removed = QFile::remove(m_storageDir.absoluteFilePath(name));
        logInfo(
            kLogTag, nullptr, QStringLiteral("Removed old file from storage: %1 %2").arg(name).arg(removed ? 1 : 0));
    }
    logInfo(kLogTag, nullptr, QStringLiteral("Local storage is prepared, path is [%1]").arg(m_storagePath));
    return true;
}

// Returns an empty string on any open or read failure; a readable file always gives a non-empty
// result, since an MD5 digest is 16 bytes, written as 32 hex characters.
QString LocalData::fileMd5(const QString &path, QString *errorText)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (errorText)
            *errorText = file.errorString();
        return {};
    }
    // Read in pieces: an installer of up to 200 MB is never held in memory at once.
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file)) {
        if (errorText)
            *errorText = file.errorString();
        return {};
    }
    return QString::fromLatin1(hash.result().toHex().toUpper());
}

// Outcomes: no file returns true with m_valid false; matching size and MD5 returns true with
// m_valid true; a read error returns false; a mismatch with removeBad deletes the file and returns
// true, otherwise returns false with a message.
bool LocalData::CheckLocalDownloaded(bool removeBad)
{
    m_error.clear();
    m_valid = false;
    const QString path = installerPath();
    QFileInfo info(path);
    if (!info.exists()) {
        logInfo(kLogTag, nullptr, QStringLiteral("CheckLocalDownloaded - file not found %1").arg(path));
        return true;
    }

    bool sizeMismatch = false;
    // The MD5 is computed only when the size matches, so a file of the wrong size is never hashed.
    if (info.size() != m_config->m_serverFileSize) {
        sizeMismatch = true;
        logInfo(kLogTag, nullptr,
            QStringLiteral("CheckLocalDownloaded - downloaded file size mismatch %1 vs %2")
                .arg(info.size())
                .arg(m_config->m_serverFileSize));
    } else {
        logInfo(kLogTag, nullptr, QStringLiteral("CheckLocalDownloaded - file size OK %1").arg(info.size()));
        QString readError;
        const QString md5 = fileMd5(path, &readError);
        if (md5.isEmpty()) {
            m_error = QStringLiteral("Ошибка открытия файла %1 %2").arg(path, readError);
            return false;
        }
        // Compared as exact text against the upper-case hex that fileMd5 produces.
        if (md5 == m_config->m_serverMd5) {
            logInfo(kLogTag, nullptr, QStringLiteral("CheckLocalDownloaded - file MD5 check OK %1").arg(md5));
            m_valid = true;
            return true;
        }
        logInfo(kLogTag, nullptr,
            QStringLiteral("CheckLocalDownloaded - downloaded file MD5 mismatch %1 vs %2")
                .arg(md5, m_config->m_serverMd5));
    }

    // After a successful removal m_valid stays false, so the caller gets success but no usable
    // installer.
    if (removeBad) {
        QFile file(path);
        if (file.remove()) {
            logInfo(kLogTag, nullptr, QStringLiteral("CheckLocalDownloaded - partial downloaded file success removed"));
            return true;
        }
        m_error = QStringLiteral("Невозможно удалить частично скачанный локальный файл\n%1\n%2")
                      .arg(path, file.errorString());
        return false;
    }
    // The message names whichever check failed, size or MD5.
    m_error = sizeMismatch
        ? QStringLiteral("Объем загруженного файла не соответвтует заявленному на сервере обновлений")
        : QStringLiteral("MD5 загруженного файла не соответвтует заявленной на сервере обновлений");
    return false;
}

// exitCode must point to writable storage and is set only after a normal exit; QString::split
// keeps empty parts, so two spaces in a row would pass an empty argument.
bool LocalData::runTool(const QString &program, const QString &arguments, int *exitCode)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments.split(QLatin1Char(' ')));
    process.start();
    if (!process.waitForStarted(kStartTimeoutMs)) {
        m_error = process.errorString();
        logInfo(kLogTag, nullptr, QStringLiteral("Tool did not start: %1 %2").arg(program, m_error));
        return false;
    }
    // -1 means no timeout: the thread blocks until the tool exits.
    process.waitForFinished(-1);
    // A crash counts as failure; any exit code from a normal exit is handed to the caller to
    // judge.
    if (process.exitStatus() != QProcess::NormalExit) {
        m_error = process.errorString();
        logInfo(kLogTag, nullptr, QStringLiteral("Tool crashed: %1 %2").arg(program, m_error));
        return false;
    }
    *exitCode = process.exitCode();
    logInfo(kLogTag, nullptr, QStringLiteral("Tool %1 exit code %2").arg(program).arg(*exitCode));
    return true;
}

// The exit code is not judged here; success means the tool's own file is gone after the wait.
bool LocalData::uninstallPrevious()
{
    m_error.clear();
    int exitCode = 0;
    if (!runTool(m_uninstallToolPath, kUninstallArguments, &exitCode))
        return false;
    logInfo(kLogTag, nullptr, QStringLiteral("Uninstall tool exited ok"));
    // Waits 4000 ms before looking for the tool's file.
    Workflow::delay(kAfterUninstallDelayMs);
    // The tool deletes itself last, so its file still being there means the old version is not gone.
    if (QFileInfo::exists(m_uninstallToolPath)) {
        m_error = QStringLiteral(
            "Не удалось выполнить удаление предыдущей версии программы. Закройте программу и повторите попытку.");
        return false;
    }
    // Records the removal in the configuration and saves it; installNew resets m_previousRemoved
    // to false after a good install.
    m_config->m_attempts = 100;
    m_config->m_previousRemoved = true;
    m_config->write();
    return true;
}

bool LocalData::checkCurrentInstaller()
{
    m_error.clear();
    // The name comes from the configuration file here, which anyone may have edited since.
    if (!UpdaterConfig::isPlainFileName(m_config->m_currentInstaller)) {
        m_error = QStringLiteral("Неверно задан файл инсталлятора: [%1]").arg(m_config->m_currentInstaller);
        return false;
    }
    const QString program = currentInstallerPath();
    if (!QFileInfo::exists(program)) {
        m_error = QStringLiteral("Инсталлятор\n%1\nне найден").arg(program);
        return false;
    }
    // Whatever lies in the Storage folder is run with administrator rights: it must still be the
    // file that was checked against the server's size and MD5.
    if (m_config->m_currentInstallerMd5.isEmpty()) {
        m_error = QStringLiteral("Для инсталлятора\n%1\nне сохранены объем и контрольная сумма").arg(program);
        return false;
    }
    QString readError;
    // Size and MD5 must both equal the stored values; either one differing refuses the installer.
    const qint64 size = QFileInfo(program).size();
    const QString md5 = fileMd5(program, &readError);
    if (md5.isEmpty()) {
        m_error = QStringLiteral("Ошибка открытия файла %1 %2").arg(program, readError);
        return false;
    }
    if (size != m_config->m_currentInstallerSize || md5 != m_config->m_currentInstallerMd5) {
        logInfo(kLogTag, nullptr,
            QStringLiteral("checkCurrentInstaller - size %1 vs %2, MD5 %3 vs %4")
                .arg(QString::number(size), QString::number(m_config->m_currentInstallerSize), md5,
                    m_config->m_currentInstallerMd5));
        m_error = QStringLiteral("Инсталлятор\n%1\nне совпадает с проверенным ранее (объем или MD5)").arg(program);
        return false;
    }
    return true;
}

bool LocalData::removeCurrentInstaller()
{
    // Returns false, with no message, for a name that is not plain or a file that is not there.
    if (!UpdaterConfig::isPlainFileName(m_config->m_currentInstaller))
        return false;
    QFile file(currentInstallerPath());
    if (!file.exists())
        return false;
    const bool removed = file.remove();
    logInfo(kLogTag, nullptr,
        QStringLiteral("removeCurrentInstaller %1 %2").arg(file.fileName(), removed ? QString() : file.errorString()));
    return removed;
}

QString LocalData::currentInstallerPath() const
{
    return nativeAbsolute(m_storageDir, m_config->m_currentInstaller);
}

bool LocalData::installNew()
{
    // The message from the failed check gets a suffix saying no installation takes place.
    if (!checkCurrentInstaller()) {
        m_error += QStringLiteral(". Установка не производится");
        return false;
    }
    const QString program = currentInstallerPath();
#ifndef Q_OS_WIN
    // A downloaded file carries no execute permission here.
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
#endif

    int exitCode = 0;
    if (!runTool(program, kInstallArguments, &exitCode))
        return false;
    if (exitCode != 0) {
        m_error = QStringLiteral("Инсталлятор завершился с кодом %1. Инсталляция новой версии не была проведена "
                                 "полностью. Попробуйте повторить попытку позже")
                      .arg(exitCode);
        return false;
    }
    // Besides exit code 0, the application folder must still exist after the installer ran.
    if (!QFileInfo::exists(m_applicationPath)) {
        m_error = QStringLiteral(
            "Инсталляция новой версии не была проведена полностью. Попробуйте повторить попытку позже");
        return false;
    }
    logInfo(kLogTag, nullptr, QStringLiteral("Installer exited ok"));
    // Saves the outcome in the configuration, clearing the flag set by uninstallPrevious.
    m_config->m_attempts = 200;
    m_config->m_previousRemoved = false;
    m_config->write();
    return true;
}
