/*
 * Loads the updater's JSON configuration file from the updater folder, takes the three required
 * settings and the "current" record of the installer in progress from it, writes that record back,
 * and checks the update server's JSON answer. read must succeed first, since checkRequired and
 * readCurrent only look into the object it stores. write puts "current" back into that same
 * object, so every other key of the file survives. A failing step leaves a Russian text in m_error
 * and returns false. Numbers taken from JSON pass through the two helpers below, so a bad value
 * becomes 0 instead of overflowing.
 */
#include "UpdaterConfig.h"

#include "AddressTexts.h"
#include "voreldebug.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSaveFile>

#include <cmath>
#include <limits>

namespace {

const QString kLogTag = QStringLiteral("CONFIG");

// An integral JSON number inside the 32-bit range; anything else (strings, fractions, huge values) is 0.
qint32 integralValue(const QJsonValue &value)
{
    // JSON keeps every number as a double, so a missing key, a string, a boolean or null all come
    // out as 0 here.
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // Infinity would pass the floor test, because floor of infinity is itself, so it is refused
    // first; a fraction such as 3.5 fails because floor gives 3.
    if (!std::isfinite(number) || std::floor(number) != number)
        return 0;
    // Example: 3000000000 is integral but above 2147483647, so it yields 0 instead of a wrapped
    // negative number.
    if (number < double(std::numeric_limits<qint32>::min()) || number > double(std::numeric_limits<qint32>::max()))
        return 0;
    return qint32(number);
}

// The 64-bit form also refuses negatives and stays below 9.0e15, where a double still holds every
// integer exactly, so the cast loses no digits.
qint64 integralValue64(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::floor(number) != number || number < 0 || number > 9.0e15)
        return 0;
    return qint64(number);
}

} // namespace

UpdaterConfig::UpdaterConfig(const QString &updaterFolder)
    : m_updaterFolder(updaterFolder)
{
}

QString UpdaterConfig::filePath() const
{
    // Built anew on each call; a relative folder is resolved against the current directory at the
    // time of the call.
    return QDir::toNativeSeparators(QDir(m_updaterFolder).absoluteFilePath(QStringLiteral("VorelUpdater.conf")));
}

bool UpdaterConfig::isPlainFileName(const QString &name)
{
    // Joined to a folder, an empty name, "." or ".." would name the folder itself or its parent
    // instead of a file in it.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // ':' would name a drive or a stream on Windows; control characters make no file name.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

bool UpdaterConfig::read()
{
    // Cleared first, so an error from an earlier call is never reported after a later success.
    m_error.clear();
    const QString path = filePath();
    logInfo(kLogTag, nullptr, QStringLiteral("Configuration file %1").arg(path));

    QFile file(path);
    // A missing file gets its own message, distinct from a file that exists but cannot be opened.
    if (!file.exists()) {
        m_error = QStringLiteral("Файл конфигурации\n%1\nне найден").arg(path);
        logCritical(kLogTag, nullptr, m_error);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_error = QStringLiteral("Ошибка чтения файла\n%1\n%2").arg(path, file.errorString());
        logCritical(kLogTag, nullptr, m_error);
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    file.close();
    // Only the syntax is checked: a top-level array parses without error, object() then gives an
    // empty object, and checkRequired reports ApplicationName as missing.
    if (parseError.error != QJsonParseError::NoError) {
        m_error = QStringLiteral("Ошибка разбора файла\n%1\n%2").arg(path, parseError.errorString());
        logCritical(kLogTag, nullptr, m_error);
        return false;
    }
    // The whole object is kept, including keys the updater never reads, so write puts them back
    // unchanged.
    m_config = document.object();
    return true;
}

bool UpdaterConfig::checkRequired()
{
    m_error.clear();
    // Each entry pairs a key with the field it fills and the message for its absence; the order of
    // the table is the order of the checks.
    const struct
    {
        const char *key;
        QString *field;
        const char *message;
    } required[] = {
        {"ApplicationName", &m_applicationName, "Конфигурация: не указано название приложения - ApplicationName"},
        {"ApplicationPath", &m_applicationPath, "Конфигурация: не указана папка приложения - ApplicationPath"},
        {"UpdateServerAddr", &m_serverAddr, "Конфигурация: не указан адрес сервера обновлений - UpdateServerAddr"},
    };
    for (const auto &item : required) {
        const QString key = QString::fromLatin1(item.key);
        *item.field = m_config.value(key).toString();
        // toString gives an empty string for a missing key or a non-string value, which the empty
        // check below rejects; only the address is trimmed, while the name and path are taken with
        // any blanks they have.
        const bool isAddress = item.field == &m_serverAddr;
        // A blank or a line break left around the address by hand editing is no part of it (the program
        // takes its server addresses the same way); the file keeps it as written.
        if (isAddress)
            *item.field = item.field->trimmed();
        // The brackets make leading or trailing blanks in the name or path visible in the log; the
        // address is logged in the form displayAddress gives.
        logInfo(kLogTag, nullptr,
            QStringLiteral("%1: [%2]").arg(key, isAddress ? Vorel::displayAddress(*item.field) : *item.field));
        if (item.field->isEmpty()) {
            m_error = QString::fromUtf8(item.message);
            logCritical(kLogTag, nullptr, m_error);
            return false;
        }
    }
    return true;
}

void UpdaterConfig::readCurrent()
{
    // A missing or non-object "current" gives an empty object, so each field below falls back to
    // empty, 0 or false.
    const QJsonObject current = m_config.value(QStringLiteral("current")).toObject();
    m_currentInstaller = current.value(QStringLiteral("installer")).toString();
    // Besides a count, attempts carries the values 100 and 200 that Workflow acts on; a fractional
    // or out-of-range value reads as 0.
    m_attempts = integralValue(current.value(QStringLiteral("attempts")));
    m_currentInstallerSize = integralValue64(current.value(QStringLiteral("filesize")));
    m_currentInstallerMd5 = current.value(QStringLiteral("md5sum")).toString();
    m_previousRemoved = current.value(QStringLiteral("removed")).toBool();
    logInfo(kLogTag, nullptr,
        QStringLiteral("Current data installer:[%1] attempts[%2]").arg(m_currentInstaller).arg(m_attempts));
}

bool UpdaterConfig::write()
{
    m_error.clear();
    // A new object replaces the stored "current" as a whole, so a key left out below (filesize,
    // md5sum, removed) also disappears from the file.
    QJsonObject current;
    current.insert(QStringLiteral("installer"), m_currentInstaller);
    current.insert(QStringLiteral("attempts"), m_attempts);
    // Size and MD5 are written together, and only once an MD5 is known; readCurrent then reads the
    // missing filesize as 0.
    if (!m_currentInstallerMd5.isEmpty()) {
        // Written as a double, the form integralValue64 expects when the file is read back.
        current.insert(QStringLiteral("filesize"), double(m_currentInstallerSize));
        current.insert(QStringLiteral("md5sum"), m_currentInstallerMd5);
    }
    // Written only when set, so a cleared flag leaves no key at all.
    if (m_previousRemoved)
        current.insert(QStringLiteral("removed"), true);
    m_config.insert(QStringLiteral("current"), current);

    const QString path = filePath();
    // Written beside the old file and renamed over it, so a broken write never leaves half a file
    // for the next start to trip over.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        m_error = QStringLiteral("Ошибка открытия файла для записи\n%1\n%2").arg(path, file.errorString());
        logCritical(kLogTag, nullptr, m_error);
        return false;
    }
    const QByteArray content = QJsonDocument(m_config).toJson(QJsonDocument::Indented);
    const qint64 written = file.write(content);
    // A short write counts as a failure just like a failed commit; cancelWriting drops the
    // temporary file and the old file stays in place.
    if (written != content.size() || !file.commit()) {
        m_error = QStringLiteral("Ошибка записи в файл\n%1\n%2").arg(path, file.errorString());
        logCritical(kLogTag, nullptr, m_error);
        file.cancelWriting();
        return false;
    }
    return true;
}

bool UpdaterConfig::parseServerAnswer(const QString &answer)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(answer.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        m_error = QStringLiteral("Ошибка разбора серверной версии\n%1").arg(parseError.errorString());
        return false;
    }
    // A non-object answer gives an empty object, which then fails on the missing version.
    const QJsonObject object = document.object();

    m_serverVersion = object.value(QStringLiteral("version")).toString();
    if (m_serverVersion.isEmpty()) {
        m_error = QStringLiteral("Информация сервера обновлений: неверно задана версия обновления");
        return false;
    }
    logInfo(kLogTag, nullptr, QStringLiteral("Interpreted server installer version: [%1]").arg(m_serverVersion));

    m_serverFileName = object.value(QStringLiteral("filename")).toString();
    // The name becomes a path in the Storage folder: anything that could reach outside it is refused.
    if (!isPlainFileName(m_serverFileName)) {
        m_error = QStringLiteral("Информация сервера обновлений: неверно задан файл инсталтяора");
        return false;
    }
    logInfo(kLogTag, nullptr, QStringLiteral("Interpreted server installer filename: [%1]").arg(m_serverFileName));

    // A missing, fractional or string size becomes 0 and fails the lower bound; example: 40000000
    // is refused and 40000001 passes.
    m_serverFileSize = integralValue(object.value(QStringLiteral("filesize")));
    if (m_serverFileSize < kMinFileSize || m_serverFileSize > kMaxFileSize) {
        m_error = QStringLiteral("Информация сервера обновлений: неверно задан объем инсталтяора");
        return false;
    }
    logInfo(kLogTag, nullptr, QStringLiteral("Interpreted server installer size: [%1] bytes").arg(m_serverFileSize));

    // The MD5 only has to be non-empty here; its form is not checked.
    m_serverMd5 = object.value(QStringLiteral("md5sum")).toString();
    if (m_serverMd5.isEmpty()) {
        m_error = QStringLiteral("Информация сервера обновлений: неверно задана контрольная сумма инсталтяора");
        return false;
    }
    logInfo(kLogTag, nullptr, QStringLiteral("Interpreted server installer md5 checksum: [%1]").arg(m_serverMd5));
    return true;
}
