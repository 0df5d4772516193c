#pragma once

class CoreApplication;
class MainHelper;
class QGuiApplication;
class QmlBase;

/**
 * The program from the splash to the end of shutdown: start-up, the login loop, the main window.
 * Returns the exit status: 0, or 1 when a form could not be loaded.
 */
int runProgram(QGuiApplication &application, QmlBase &qmlBase, MainHelper &mainHelper, CoreApplication &core);
