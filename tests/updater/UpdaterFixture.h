#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

/**
 * Files the updater meets in the field, made in test folders: the configuration, an installed
 * application with its "version.txt" and a maintenance tool, and an installer. The maintenance tool
 * and the installer are shell scripts standing in for the installer framework's programs; both
 * record their arguments in the record folder.
 *
 * Markers in the record folder change their behaviour: "maint-stays" keeps the maintenance tool in
 * place, "installer-fail" makes the installer exit with 3 before it installs, "installer-nofolder"
 * makes it exit with 0 without installing.
 */
namespace UpdaterFixture {

/** The installer the local update server offers in the whole-run tests; its size is above the smallest allowed. */
inline const QString kInstallerName = QStringLiteral("Vorel-setup-1.1.run");
constexpr qint64 kInstallerSize = 40000100;

QString toolName();
void writeFile(const QString &path, const QByteArray &content, bool executable = false);
QByteArray readFile(const QString &path);
bool writeJson(const QString &path, const QJsonObject &object);
QJsonObject readJson(const QString &path);

/** A configuration object for the three required keys. */
QJsonObject config(const QString &appPath, const QString &serverAddr, const QString &appName = QStringLiteral("Vorel"));
QJsonObject withCurrent(
    QJsonObject config, const QString &installer, int attempts, qint64 size = 0, const QString &md5 = QString());

/** Creates appDir with "version.txt" and a maintenance tool that removes the whole folder. */
void installApplication(const QString &appDir, const QString &recordDir, const QString &version);
QByteArray maintenanceToolScript(const QString &appDir, const QString &recordDir);
/** An installer script of exactly size bytes that installs newVersion into appDir. */
QByteArray installerScript(const QString &appDir, const QString &recordDir, const QString &newVersion, qint64 size);
QString md5Hex(const QByteArray &bytes);
/** The server answer of an installer. */
QByteArray versionAnswer(const QString &version, const QString &fileName, qint64 size, const QString &md5);

} // namespace UpdaterFixture
