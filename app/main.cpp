#include "CoreApplication.h"
#include "MainHelper.h"
#include "ProgramRun.h"
#include "QmlBase.h"
#include "vorelutils.h"

#include <QDebug>
#include <QDir>
#include <QGuiApplication>

namespace {
// The two application objects live for the whole process, built before main() runs.
MainHelper mainHelper;
CoreApplication coreApplication;
} // namespace

int main(int argc, char *argv[])
{
    readTimeZoneOnce();
    qDebug() << "init";
#ifdef Q_OS_WIN
    qputenv("QT_QPA_PLATFORM", "windows:darkmode=0");
#endif

    QGuiApplication application(argc, argv);
    QmlBase qmlBase;
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    return runProgram(application, qmlBase, mainHelper, coreApplication);
}
