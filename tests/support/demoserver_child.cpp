// Usage: demoserver_child [stopped]
// Starts a demo server as a test does (and with "stopped" stops it again, as a test does before starting it
// anew), names it in one line of standard output ({"pid", "port", "dataDir"}) and waits to be killed, so that
// a test can see what a killed test leaves behind.
#include "DemoServer.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    DemoServer server;
    if (!server.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.errorString()));
        return 1;
    }
    const QJsonObject named {{"pid", server.processId()}, {"port", int(server.port())}, {"dataDir", server.dataDir()}};
    if (app.arguments().contains(QStringLiteral("stopped")))
        server.stop();
    std::printf("%s\n", QJsonDocument(named).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    return app.exec();
}
