#include "CoreApplication.h"
#include "MainHelper.h"
#include "ModelServers.h"
#include "QmlBase.h"

#include <QDebug>
#include <QDir>
#include <QGuiApplication>

namespace {
// The two application objects live for the whole process, built before main() runs.
MainHelper mainHelper;
CoreApplication coreApplication;

int finishWith(int status)
{
    coreApplication.finish();
    return status;
}
} // namespace

int main(int argc, char *argv[])
{
    qDebug() << "init";
#ifdef Q_OS_WIN
    qputenv("QT_QPA_PLATFORM", "windows:darkmode=0");
#endif

    QGuiApplication application(argc, argv);
    QmlBase qmlBase;
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    mainHelper.bind(&application, &qmlBase);
    if (!mainHelper.showSplash())
        return 1;
    coreApplication.init(&qmlBase, &mainHelper);
    mainHelper.setSettings(coreApplication.settings());
    coreApplication.registerContextProperties();
    coreApplication.connectSignals();
    if (!coreApplication.startScanner())
        mainHelper.showError(coreApplication.errorText());
    mainHelper.closeSplash();

    ModelServers *servers = coreApplication.modelServers();
    for (;;) {
        if (!mainHelper.showLogin())
            return finishWith(1);
        if (!servers->isSelected()) {
            // Closed without a choice: the end. A choice the list refused is said, then asked again.
            if (servers->refusalText().isEmpty())
                break;
            mainHelper.showError(servers->refusalText());
            continue;
        }
        if (coreApplication.login()) {
            coreApplication.afterLogin();
            if (!mainHelper.showApplication())
                return finishWith(1);
            break;
        }
        mainHelper.showError(coreApplication.errorText());
    }
    return finishWith(0);
}
