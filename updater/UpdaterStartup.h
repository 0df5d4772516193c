#pragma once

#include <QString>

/** True when the folder exists and a file can be created in it; otherwise the Russian reason in errorText. */
bool checkDirWritable(const QString &folder, QString &errorText);

/**
 * Opens "<baseFolder>logs/vorelupdater.log" (rotated first) as the updater's only log file, at the
 * Info level. Calling it again switches the file.
 */
void initUpdaterLog(const QString &baseFolder);
/** Routes every Qt message of the process into the updater's log file. */
void installUpdaterMessageHandler();
/** Puts back the handler that was in force before installUpdaterMessageHandler and closes the log file. */
void uninstallUpdaterMessageHandler();
