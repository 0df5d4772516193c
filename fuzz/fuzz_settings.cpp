// The configuration file "VorelRetail.conf" of the data folder, read as at start-up: the loader,
// the sections the program asks for, and the storage settings built from the "Storage" section.
//
// Property: load() either succeeds with an error text left empty, or fails with one.

#include "FuzzSupport.h"
#include "SettingsManager.h"
#include "Storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    VrFuzz::init();
    static const QString path = [] {
        const QString file = SettingsManager::filePath();
        QDir().mkpath(QFileInfo(file).absolutePath());
        return file;
    }();

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        VrFuzz::fail("cannot write the configuration file", path);
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();

    SettingsManager settings;
    const bool loaded = settings.load();
    if (loaded != settings.errorText.isEmpty())
        VrFuzz::fail("load() and its error text disagree", settings.errorText);

    const QJsonObject root = settings.getSection(QString());
    root.value(QStringLiteral("Debug")).toBool(false);
    root.value(QStringLiteral("WarnFilter")).toBool(true);
    root.value(QStringLiteral("FontSize")).toInt();
    settings.getSection(QStringLiteral("Scaner"));
    Storage storage(settings.getSection(QStringLiteral("Storage")));
    return 0;
}
