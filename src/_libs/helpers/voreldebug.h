#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Tagged log lines: every class logs under its own tag through these four functions. The line is
// "<TAG padded/cut to 10> <object address, 8 wide, or 8 blanks> <message>".
void logDebug(const QString &tag, const void *object, const QString &message);
void logInfo(const QString &tag, const void *object, const QString &message);
void logWarning(const QString &tag, const void *object, const QString &message);
void logCritical(const QString &tag, const void *object, const QString &message);

/** The three-column line the logging functions write; the message goes in last and untouched. */
QString formatTaggedLine(const QString &tag, const void *object, const QString &message);

/** Creates <folder>logs, rotates old log files and opens "debug.log", "info.log" and "error.log". */
void initLogs(const QString &folder);
void installMessageHandler();
void uninstallMessageHandler();
/** Switches "debug.log" between the Debug (on) and Info (off) levels; needs initLogs first. */
void setDebugLevel(bool on);
/** Messages containing any of these texts (case-sensitive) are dropped by the handler. */
void installDebugMessagesFilter(const QStringList &items);
/** Names a thread in the handler's fallback output; needs installMessageHandler first. */
void registerThreadName(const void *threadIdentity, const QString &name);

void debugMessagesHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
/** A registered name of the thread, or its identity in hexadecimal, at least 8 wide. */
QString threadLabel(const void *threadIdentity);
bool isFilteredMessage(const QString &message);
/** Shifts <file>.1 .. <file>.4 up by one and the file itself to <file>.1 once it reaches 2000000 bytes. */
void rotateLogFile(const QString &filePath);
