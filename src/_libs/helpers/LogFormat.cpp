/*
 * Links Qt's messages to spdlog files. It maps Qt message types to spdlog levels, supplies the
 * one-letter level flag for line patterns, builds a file sink and prepares the logs folder.
 * makeLogFileSink calls rotateLogFile before it opens the file, so an oversized log is moved aside
 * and a new file is started.
 */
#include "LogFormat.h"

#include "voreldebug.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include <spdlog/details/log_msg.h>
#include <spdlog/sinks/basic_file_sink.h>

// A type outside the five yields off, which debugMessagesHandler takes to mean that nothing is
// written to the files.
spdlog::level::level_enum spdlogLevelOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return spdlog::level::debug;
    case QtInfoMsg:
        return spdlog::level::info;
    case QtWarningMsg:
        return spdlog::level::warn;
    case QtCriticalMsg:
        return spdlog::level::err;
    case QtFatalMsg:
        return spdlog::level::critical;
    }
    return spdlog::level::off;
}

void LevelLetterFlag::format(const spdlog::details::log_msg &msg, const std::tm &, spdlog::memory_buf_t &dest)
{
    // Trace and any level not listed below are shown as 'T'.
    char letter = 'T';
    switch (msg.level) {
    case spdlog::level::debug:
        letter = 'D';
        break;
    case spdlog::level::info:
        letter = 'I';
        break;
    case spdlog::level::warn:
        letter = 'W';
        break;
    case spdlog::level::err:
        letter = 'E';
        break;
    case spdlog::level::critical:
        letter = 'F';
        break;
    default:
        break;
    }
    dest.push_back(letter);
}

std::unique_ptr<spdlog::custom_flag_formatter> LevelLetterFlag::clone() const
{
    // The flag keeps no state, so a fresh object serves as the copy the pattern formatter asks
    // for.
    return std::make_unique<LevelLetterFlag>();
}

spdlog::sink_ptr makeLogFileSink(const QString &logsFolder, const QString &fileName,
    std::unique_ptr<spdlog::formatter> formatter, spdlog::level::level_enum level)
{
    const QString path = QDir(logsFolder).absoluteFilePath(fileName);
    // Rotation must come first, because the sink opens the file, and keeps it open, when it is
    // constructed.
    rotateLogFile(path);
    spdlog::sink_ptr sink;
    try {
        // encodeName gives the path in the file system's encoding. If opening fails, a critical
        // message is logged and a null sink is returned, so callers must check the result.
        sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(QFile::encodeName(path).toStdString());
    } catch (const spdlog::spdlog_ex &e) {
        qCritical() << "Unable open log file" << path << e.what();
        return {};
    }
    sink->set_formatter(std::move(formatter));
    sink->set_level(level);
    return sink;
}

QString prepareLogsFolder(const QString &baseFolder)
{
    // The base folder's parent (~/.local/share) may not exist yet for a new user, so the whole
    // path is created.
    if (!QDir(baseFolder).exists() && !QDir().mkpath(baseFolder))
        qCritical() << "Unable create work dir base folder" << baseFolder;

    // The name is appended without a separator, so baseFolder must end with one:
    // "/home/u/.local/share/vorel/" gives "/home/u/.local/share/vorel/logs".
    const QString logsFolder = baseFolder + QStringLiteral("logs");
    qInfo() << "logs dir: " << QDir(logsFolder).absolutePath();
    if (!QDir(logsFolder).exists() && !QDir().mkpath(logsFolder))
        qCritical() << "Unable create log dir";
    return logsFolder;
}
