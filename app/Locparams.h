#pragma once

#include <QSettings>
#include <QString>

/** The local settings file "localsettings.conf" in the data folder, opened once per process. */
class Locparams
{
public:
    static Locparams *instance();

    QSettings *settings() const { return m_settings; }
    QString filePath() const { return m_filePath; }

private:
    Locparams();

    QString m_filePath;
    QSettings *m_settings = nullptr; // never freed: it lives as long as the process
};
