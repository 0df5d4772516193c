#pragma once

#include "voreldebug.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QtGlobal>

// Header only: the program's log files come from the helpers library, which the test links through what it tests.

/**
 * The program's three log files ("debug.log" at the Debug level, "info.log", "error.log"), opened once a process
 * under folder. While a ProgramLogs lives, every message goes into them as in the program (and so past the test's
 * own handler: ignoreMessage and failOnWarning see none of them); text() reads them back.
 */
class ProgramLogs
{
public:
    /** Opens the files under folder + "logs/" (folder ends with '/'); once a process, before any ProgramLogs. */
    static void open(const QString &folder)
    {
        initLogs(folder);
        setDebugLevel(true);
        s_folder = folder + QStringLiteral("logs/");
    }

    ProgramLogs()
    {
        for (const QString &name : kNames)
            m_starts.append(QFile(s_folder + name).size());
        m_previous = qInstallMessageHandler(debugMessagesHandler);
    }
    ~ProgramLogs() { qInstallMessageHandler(m_previous); }
    ProgramLogs(const ProgramLogs &) = delete;
    ProgramLogs &operator=(const ProgramLogs &) = delete;

    /** What the three files got since this ProgramLogs began, one after another. */
    QString text() const
    {
        QString all;
        for (qsizetype i = 0; i < kNames.size(); ++i) {
            QFile file(s_folder + kNames.at(i));
            if (file.open(QIODevice::ReadOnly) && file.seek(m_starts.at(i)))
                all += QString::fromUtf8(file.readAll());
        }
        return all;
    }

private:
    static inline const QList<QString> kNames {
        QStringLiteral("debug.log"), QStringLiteral("info.log"), QStringLiteral("error.log")};
    QList<qint64> m_starts;
    QtMessageHandler m_previous = nullptr;
    static inline QString s_folder;
};
