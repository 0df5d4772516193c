/*
 * Builds the files and texts the updater tests put on disk: file helpers that create missing
 * parent folders and stop the whole test process when a write fails, configuration objects, shell
 * scripts for the maintenance tool and the installer, and the server's version answer.
 * installerScript embeds maintenanceToolScript, so an installed application gets a tool that
 * behaves like the one installApplication writes. MD5 values are upper-case hex throughout.
 */
#include "UpdaterFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace UpdaterFixture {

QString toolName()
{
    return QStringLiteral("maintenancetool");
}

// Parent folders are created first, so nested paths such as "Storage/sub/inner.txt" work. Only
// owner and user execute bits are added when executable is set.
void writeFile(const QString &path, const QByteArray &content, bool executable)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

// A file that cannot be opened yields an empty array, just like an empty file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Returns true on every path; a failed write has already ended the process through qFatal in
// writeFile.
bool writeJson(const QString &path, const QJsonObject &object)
{
    writeFile(path, QJsonDocument(object).toJson());
    return true;
}

QJsonObject readJson(const QString &path)
{
    return QJsonDocument::fromJson(readFile(path)).object();
}

QJsonObject config(const QString &appPath, const QString &serverAddr, const QString &appName)
{
    return QJsonObject {{QStringLiteral("ApplicationName"), appName}, {QStringLiteral("ApplicationPath"), appPath},
        {QStringLiteral("UpdateServerAddr"), serverAddr}};
}

// filesize and md5sum are added only when md5 is not empty, so a default call records just the
// installer name and the attempts count.
QJsonObject withCurrent(QJsonObject config, const QString &installer, int attempts, qint64 size, const QString &md5)
{
    QJsonObject current {{QStringLiteral("installer"), installer}, {QStringLiteral("attempts"), attempts}};
    if (!md5.isEmpty()) {
        current.insert(QStringLiteral("filesize"), double(size));
        current.insert(QStringLiteral("md5sum"), md5);
    }
    config.insert(QStringLiteral("current"), current);
    return config;
}

// %1 is the record folder and %2 the application folder. The script writes each argument on its
// own line to maint-args.txt, and it deletes the application folder unless the maint-stays marker
// exists.
QByteArray maintenanceToolScript(const QString &appDir, const QString &recordDir)
{
    return QStringLiteral("#!/bin/sh\n"
                          "printf '%s\\n' \"$@\" > '%1/maint-args.txt'\n"
                          "if [ -e '%1/maint-stays' ]; then exit 0; fi\n"
                          "rm -rf '%2'\n"
                          "exit 0\n")
        .arg(recordDir, appDir)
        .toUtf8();
}

void installApplication(const QString &appDir, const QString &recordDir, const QString &version)
{
    QDir().mkpath(recordDir);
    writeFile(appDir + QStringLiteral("/version.txt"), version.toUtf8() + "\n");
    writeFile(appDir + QLatin1Char('/') + toolName(), maintenanceToolScript(appDir, recordDir), true);
}

QByteArray installerScript(const QString &appDir, const QString &recordDir, const QString &newVersion, qint64 size)
{
    // The heredoc delimiter is quoted, so "$@" in the embedded tool script is written out
    // literally rather than expanded when the installer runs.
    QByteArray script = QStringLiteral("#!/bin/sh\n"
                                       "printf '%s\\n' \"$@\" > '%1/installer-args.txt'\n"
                                       "if [ -e '%1/installer-fail' ]; then exit 3; fi\n"
                                       "if [ -e '%1/installer-nofolder' ]; then exit 0; fi\n"
                                       "mkdir -p '%2'\n"
                                       "printf '%3\\n' > '%2/version.txt'\n"
                                       "cat > '%2/maintenancetool' <<'EOS'\n")
                            .arg(recordDir, appDir, newVersion)
                            .toUtf8();
    script += maintenanceToolScript(appDir, recordDir);
    script += "EOS\nchmod +x '" + appDir.toUtf8() + "/maintenancetool'\nexit 0\n";
    // The shell stops reading at "exit", so the rest only brings the file to the announced size.
    const qint64 padding = size - script.size();
    if (padding > 0) {
        QByteArray filler(padding, '#');
        for (qint64 i = 79; i < padding; i += 80)
            filler[i] = '\n';
        filler[padding - 1] = '\n';
        script += filler;
    }
    return script;
}

QString md5Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

QByteArray versionAnswer(const QString &version, const QString &fileName, qint64 size, const QString &md5)
{
    return QJsonDocument(QJsonObject {{QStringLiteral("version"), version}, {QStringLiteral("filename"), fileName},
                             {QStringLiteral("filesize"), double(size)}, {QStringLiteral("md5sum"), md5}})
        .toJson(QJsonDocument::Compact);
}

} // namespace UpdaterFixture
