#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

/** The configuration file "VorelRetail.conf" of the data folder, read once at start-up. */
class SettingsManager : public QObject
{
    Q_OBJECT

public:
    explicit SettingsManager(QObject *parent = nullptr);

    /** Reads and parses the file; on failure the reason is in errorText and the sections read empty. */
    bool load();
    /** One section as an object; an empty name gives the whole root object. */
    QJsonObject getSection(const QString &name) const;
    /** The absolute path of the configuration file, with native separators. */
    static QString filePath();

    QJsonObject config;
    QString errorText;
};
