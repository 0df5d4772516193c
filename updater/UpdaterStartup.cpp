/*
 * Checks that a folder accepts new files, opens the updater's own spdlog log file, and installs a
 * Qt message handler so that every Qt message of the process is written to that file. The globals
 * below are shared by these functions. installUpdaterMessageHandler remembers the handler it
 * replaced, initUpdaterLog puts a fresh logger in place, and uninstallUpdaterMessageHandler
 * restores the old handler and drops the logger.
 */
#include "UpdaterStartup.h"

#include "LogFormat.h"
#include "voreldebug.h"

#include <QDebug>
#include <QDir>
#include <QTemporaryFile>

#include <spdlog/details/log_msg.h>
#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>

#include <memory>

namespace {

// The updater writes one file with its own line shape, so it keeps its own logger instead of the
// three files the retail program opens.
std::shared_ptr<spdlog::logger> updaterLogger;
// Until initUpdaterLog has run, messages also reach the replaced handler, so text written before
// the file is open is not lost.
bool updaterLogsReady = false;
QtMessageHandler previousHandler = nullptr;
bool handlerInstalled = false;

void updaterMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // A message the shared filter rejects reaches neither the file nor the previous handler.
    if (isFilteredMessage(message))
        return;

    const spdlog::level::level_enum level = spdlogLevelOf(type);

    // A level that maps to off is kept out of the file, though it may still reach the previous
    // handler.
    if (updaterLogger && level != spdlog::level::off) {
        const QByteArray text = message.toUtf8();
        updaterLogger->log(level, spdlog::string_view_t(text.constData(), size_t(text.size())));
    }

    if (!updaterLogsReady && previousHandler)
        previousHandler(type, context, message);
}

} // namespace

bool checkDirWritable(const QString &folder, QString &errorText)
{
    const QString nativeFolder = QDir::toNativeSeparators(folder);
    if (!QDir(folder).exists()) {
        errorText = QStringLiteral("Директория [%1] не существует").arg(nativeFolder);
        return false;
    }
    // The XXXXXX suffix gives the probe a unique name, so it never overwrites an existing file; a
    // failed open is taken as a folder that refuses writes.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("temp_file.txt.XXXXXX")));
    if (probe.open()) {
        probe.close();
        probe.remove();
        return true;
    }
    errorText = QStringLiteral("Директория [%1] не является доступной для записи и не может быть использована "
                               "(смотрите документацию)")
                    .arg(nativeFolder);
    return false;
}

void initUpdaterLog(const QString &baseFolder)
{
    const QString logsFolder = prepareLogsFolder(baseFolder);
    // The old logger is released before the new file is opened.
    updaterLogger.reset();
    auto logger = std::make_shared<spdlog::logger>("vorelupdater");
    auto formatter = std::make_unique<spdlog::pattern_formatter>();
    formatter->add_flag<LevelLetterFlag>('*');
    formatter->set_pattern("%Y-%m-%d %H:%M:%S.%e [%*] %v");
    // Without the file, lines are lost from here on, but the update itself goes on.
    if (spdlog::sink_ptr sink
        = makeLogFileSink(logsFolder, QStringLiteral("vorelupdater.log"), std::move(formatter), spdlog::level::info))
        logger->sinks().push_back(sink);
    logger->set_level(spdlog::level::info);
    // Flushing at trace flushes after every line, so the file holds every message up to the last
    // one even if the process stops abruptly.
    logger->flush_on(spdlog::level::trace);
    updaterLogger = logger;
    updaterLogsReady = true;
}

void installUpdaterMessageHandler()
{
    // A second install would store this handler as the previous one, and the handler would then
    // call itself.
    if (handlerInstalled)
        return;
    previousHandler = qInstallMessageHandler(updaterMessageHandler);
    handlerInstalled = true;
}

void uninstallUpdaterMessageHandler()
{
    if (handlerInstalled) {
        qInstallMessageHandler(previousHandler);
        handlerInstalled = false;
    }
    previousHandler = nullptr;
    updaterLogger.reset();
    // With the flag cleared, a late message goes to the restored handler's path again instead of a
    // dropped logger.
    updaterLogsReady = false;
}
