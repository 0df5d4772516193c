/*
 * Finds the configuration file in the data folder and reads it into one JSON root object, whose
 * sections callers then fetch by name. load must run before getSection gives anything. A failed
 * load leaves config as it was and puts the reason for the operator in errorText; a successful one
 * clears errorText.
 */
#include "SettingsManager.h"

#include "voreldebug.h"
#include "vorelutils.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {
const QString kLogTag = QStringLiteral("SettingsMgr");
}

SettingsManager::SettingsManager(QObject *parent)
    : QObject(parent)
{
}

QString SettingsManager::filePath()
{
    return QDir::toNativeSeparators(QDir(Vorel::getDataFolder()).absoluteFilePath(QStringLiteral("VorelRetail.conf")));
}

bool SettingsManager::load()
{
    const QString path = filePath();
    logInfo(kLogTag, this, QStringLiteral("Configuration file %1").arg(path));

    // The file is optional and a fresh installation has none: its absence is information, not an
    // error, while a file that is there but unusable is one.
    if (!QFile::exists(path)) {
        errorText = QStringLiteral("Файл конфигурации\n%1\nне найден").arg(path);
        logInfo(kLogTag, this, errorText);
        return false;
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        errorText = QStringLiteral("Ошибка чтения файла\n%1\n%2").arg(path, file.errorString());
        logCritical(kLogTag, this, errorText);
        return false;
    }
    const QByteArray content = file.readAll();
    file.close();

    QJsonParseError parseError;
    // A file that parses but whose root is an array or a scalar still counts as success:
    // document.object() then yields an empty object.
    const QJsonDocument document = QJsonDocument::fromJson(content, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        errorText = QStringLiteral("Ошибка разбора файла\n%1\n%2").arg(path, parseError.errorString());
        logCritical(kLogTag, this, errorText);
        return false;
    }

    config = document.object();
    errorText.clear();
    return true;
}

QJsonObject SettingsManager::getSection(const QString &name) const
{
    if (name.isEmpty())
        return config;
    // A section that is absent or is not an object reads as an empty object through toObject.
    return config.value(name).toObject();
}
