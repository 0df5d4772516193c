#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

/**
 * Gives the offscreen platform one screen of the given size, for a test's own main() before its
 * application is made: the platform takes its screens from a file named in the platform option.
 * The file lives in dir, which must outlive the application. False when the file cannot be written.
 */
inline bool useOffscreenScreen(const QTemporaryDir &dir, const char *name, int width, int height)
{
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral(R"({"screens": [{"name": "%1", "x": 0, "y": 0, "width": %2, "height": %3,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(QString::fromLatin1(name))
                   .arg(width)
                   .arg(height)
                   .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.toLocal8Bit());
    return true;
}
