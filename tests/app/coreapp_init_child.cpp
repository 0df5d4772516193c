// Starts the application core as the program does (translations, log files, configuration, log
// filters), writes a few probe messages and prints the start-up error text on standard output.
#include "CoreApplication.h"
#include "MainHelper.h"
#include "QmlBase.h"
#include "voreldebug.h"

#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QmlBase qmlBase;
    MainHelper mainHelper;
    CoreApplication core;
    core.init(&qmlBase, &mainHelper);

    logDebug(QStringLiteral("PROBE"), nullptr, QStringLiteral("debug probe"));
    qWarning("QQuickItem probe warning");
    logInfo(QStringLiteral("PROBE"), nullptr, QStringLiteral("info probe"));

    QTextStream(stdout) << core.errorText();
    uninstallMessageHandler();
    return 0;
}
