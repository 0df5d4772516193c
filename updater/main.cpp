#include "Workflow.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // The run has no main event loop: closing the last dialog must not end the waits it nests.
    application.setQuitOnLastWindowClosed(false);
    const QString updaterFolder = QCoreApplication::applicationDirPath();
    QDir::setCurrent(updaterFolder);

    Workflow workflow(Workflow::isServiceArguments(QCoreApplication::arguments()), updaterFolder);
    return workflow.run() ? 0 : 1;
}
