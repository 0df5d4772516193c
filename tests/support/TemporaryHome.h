#pragma once

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>

/**
 * Points HOME and XDG_CONFIG_HOME at home, so that what a test writes into the Documents folder
 * stays inside it, whoever runs the test. The Documents folder, or "" when it is not inside home.
 */
inline QString useTemporaryHome(const QString &home)
{
    QDir().mkpath(home);
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.startsWith(home) ? documents : QString();
}
