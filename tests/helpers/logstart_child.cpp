// Usage: logstart_child <folder/> <debug 0|1> [filter...]
// Sets up logging as the program does at start-up, writes one message of each level and a few
// special ones, and shuts logging down again.
#include "voreldebug.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;

    initLogs(args.at(1));
    installMessageHandler();
    setDebugLevel(args.at(2) == QLatin1String("1"));
    if (args.size() > 3)
        installDebugMessagesFilter(args.mid(3));
    registerThreadName(QThread::currentThread(), QStringLiteral("main"));

    logDebug(QStringLiteral("Child"), nullptr, QStringLiteral("debug line"));
    logInfo(QStringLiteral("Child"), nullptr, QStringLiteral("info line"));
    logWarning(QStringLiteral("Child"), &app, QStringLiteral("warning line"));
    logCritical(QStringLiteral("Child"), nullptr, QStringLiteral("critical line %1"));
    qInfo() << "plain info";
    qWarning("filtered Secret warning");

    uninstallMessageHandler();
    return 0;
}
