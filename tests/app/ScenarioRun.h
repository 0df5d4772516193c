#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

/**
 * The real program, start to finish, against a server: one scenario runs in a child process (the program's
 * start-up is once per process), where a driver works the forms through the QML object tree and prints what it
 * saw as one JSON object. The end-to-end test and the quit benchmark run their own executable as that child.
 */
class ScenarioRun
{
public:
    struct Options
    {
        /** The address of the one server the program knows, "http://127.0.0.1:<port>/". */
        QString serverUrl;
        QString login;
        QString password;
        /** Where the driver saves its screenshots, one subfolder per scenario; none when empty. */
        QString shotsFolder;
        /** The form file made to fail to load ("forms/FmLogin.qml"); none when empty. */
        QString brokenForm;
        /** The platform's credential store, with no password service to reach, instead of one in memory. */
        bool platformStore = false;
    };

    /** The scenario this process is to run as the child; empty in the parent. */
    static QString childScenario();
    /** The child's side, with the QGuiApplication made: runs the program through the scenario. */
    static int runChild(const QString &scenario);
    /**
     * Runs program (whose main calls runChild when childScenario names one) through the scenario in a home of
     * its own, with debugging on. The result is the driver's, with "exitStatus" once the program ended by itself
     * and "quitMs", from the answer "Да" to the exit question to the end of the process, when it was given;
     * logText gets the debug log, and logs (when given) every log file by name.
     */
    static QJsonObject run(const QString &program, const QString &scenario, const Options &options, QString *logText,
        QHash<QString, QString> *logs = nullptr);
};
