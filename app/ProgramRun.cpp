#include "ProgramRun.h"

#include "CoreApplication.h"
#include "MainHelper.h"
#include "ModelServers.h"
#include "QmlBase.h"
#include "WindowFit.h"

#include <QGuiApplication>
#include <QTimer>

namespace {

int finishWith(CoreApplication &core, int status)
{
    core.finish();
    return status;
}

} // namespace

int runProgram(QGuiApplication &application, QmlBase &qmlBase, MainHelper &mainHelper, CoreApplication &core)
{
    mainHelper.bind(&application, &qmlBase);
    WindowFit::watchApplication();
    if (!mainHelper.showSplash())
        return 1;
    core.init(&qmlBase, &mainHelper);
    mainHelper.setSettings(core.settings());
    core.registerContextProperties();
    core.connectSignals();
    if (!core.startScanner())
        mainHelper.showError(core.errorText());
    mainHelper.closeSplash();

    ModelServers *servers = core.modelServers();
    for (;;) {
        if (!mainHelper.showLogin())
            return finishWith(core, 1);
        if (!servers->isSelected()) {
            // Closed without a choice: the end. A choice the list refused is said, then asked again.
            if (servers->refusalText().isEmpty())
                break;
            mainHelper.showError(servers->refusalText());
            continue;
        }
        if (core.login()) {
            // A user's record the server did not give leaves the program without the user's rights: said in
            // front of the main window, once it runs.
            if (!core.afterLogin())
                QTimer::singleShot(
                    0, &mainHelper, [&mainHelper, text = core.errorText()] { mainHelper.showError(text); });
            if (!mainHelper.showApplication())
                return finishWith(core, 1);
            break;
        }
        mainHelper.showError(core.errorText());
    }
    return finishWith(core, 0);
}
