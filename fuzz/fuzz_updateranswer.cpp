// The update server's answer about its installer, fetched as the updater fetches it (from a file: URL
// standing for the server) and parsed; then the size of the installer it names, from the same place.
//
// Properties: the answer arrives as sent; a refused answer says why; an accepted one names a version,
// a plain file name, a size in range and a checksum, and the installer URL built from the name reaches
// exactly that file.

#include "FuzzSupport.h"
#include "LocalData.h"
#include "ServerUpdates.h"
#include "UpdaterConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    VrFuzz::init();
    static const QString versionFile = VrFuzz::writeInput(QStringLiteral("server/version"), QByteArray());
    static const QString folder = QFileInfo(versionFile).path();
    const QByteArray answer = VrFuzz::bytes(data, size);
    VrFuzz::writeInput(QStringLiteral("server/version"), answer);

    UpdaterConfig config(folder);
    config.m_serverAddr = QUrl::fromLocalFile(folder).toString() + QLatin1Char('/');
    LocalData local(&config);
    ServerUpdates server(&config, &local);
    if (!server.getServerVersion())
        VrFuzz::fail("the answer could not be fetched", server.getError());
    if (server.versionAnswer() != QString::fromUtf8(answer))
        VrFuzz::fail("the answer did not arrive as sent", server.versionAnswer());

    if (!config.parseServerAnswer(server.versionAnswer())) {
        if (config.m_error.isEmpty())
            VrFuzz::fail("a refused answer without an error", QString());
        return 0;
    }
    if (config.m_serverVersion.isEmpty() || !UpdaterConfig::isPlainFileName(config.m_serverFileName)
        || config.m_serverFileSize < UpdaterConfig::kMinFileSize
        || config.m_serverFileSize > UpdaterConfig::kMaxFileSize || config.m_serverMd5.isEmpty())
        VrFuzz::fail("an accepted answer breaks the answer rules", config.m_serverFileName);

    // The named installer, a few bytes long, where the server keeps its files.
    const QString installer = QDir(folder).filePath(config.m_serverFileName);
    const bool isVersion = config.m_serverFileName == QLatin1String("version");
    const QByteArray content("MZ-installer");
    if (!isVersion) {
        QFile file(installer);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0; // a name this file system cannot hold
        file.write(content);
    }
    const bool sized = server.getServerContentSize();
    if (!isVersion)
        QFile::remove(installer);
    if (!sized)
        VrFuzz::fail("the installer URL does not reach the named file",
            config.m_serverFileName + QLatin1Char('\n') + server.getError());
    if (server.serverContentSize() != (isVersion ? answer.size() : content.size()))
        VrFuzz::fail("the installer URL reaches another file", config.m_serverFileName);
    return 0;
}
