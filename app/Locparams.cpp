/*
 * Opens the INI file localsettings.conf in the data folder once per process, through one instance
 * made on first call and never freed.
 */
#include "Locparams.h"

#include "vorelutils.h"

#include <QDebug>

Locparams *Locparams::instance()
{
    static Locparams *params = new Locparams();
    return params;
}

Locparams::Locparams()
    : m_filePath(Vorel::getDataFolder() + QStringLiteral("localsettings.conf"))
    , m_settings(new QSettings(m_filePath, QSettings::IniFormat))
{
    // An unwritable file is only logged; the instance is still made and handed out.
    if (!m_settings->isWritable())
        qCritical() << "Locparams"
                    << "Locparams/localSettings is not writable! " << m_settings;
    m_settings->sync();
}
