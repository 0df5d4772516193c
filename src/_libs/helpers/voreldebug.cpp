/*
 * Routes every Qt message through one spdlog logger into debug.log, info.log and error.log, and
 * gives tagged one-line log helpers. initLogs opens the files, rotating large ones, and sets
 * logsReady; installMessageHandler then makes debugMessagesHandler Qt's handler. The handler drops
 * messages that contain any registered filter text and passes the rest to the logger, where each
 * sink applies its own level. Until logsReady is set, messages also go to Qt's previous handler
 * with a timestamp and a thread label. Filters, thread names, the logger and the debug sink are
 * global state that these functions share.
 */
#include "voreldebug.h"

#include "LogFormat.h"
#include "vorelutils.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <spdlog/details/log_msg.h>
#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/sink.h>

#include <memory>

namespace {

// Taken before main() runs: installing a null handler puts Qt's default handler in force and
// returns it, so this is the handler messages fall back to until the log files are ready.
const QtMessageHandler previousHandler = qInstallMessageHandler(nullptr);

// A file larger than this (about 2 MB) is rotated when logging starts.
constexpr qint64 kRotateAboveBytes = 1999999;
constexpr int kGenerations = 5;
// A line of megabytes (a server's text, a dump of a huge answer) would fill the disk a few tries at a time.
constexpr qsizetype kMaxLineChars = qsizetype(1) << 20;

QStringList &messageFilters()
{
    static QStringList filters;
    return filters;
}

QHash<quint32, QString> &threadNames()
{
    static QHash<quint32, QString> names;
    return names;
}

// Set by initLogs. While it is false, each message is also echoed through previousHandler.
bool logsReady = false;

// Never freed: the handler may still run while static objects are torn down at exit.
spdlog::logger *fileLogger = nullptr;
// Kept apart so that setDebugLevel can change the level of debug.log alone.
spdlog::sink_ptr debugSink;

// A column of the line: cut to width without splitting a character made of two UTF-16 units, then padded.
QString fitted(const QString &text, qsizetype width)
{
    // The text is upper-cased, cut, then padded: "worker" at width 8 becomes "WORKER  ".
    return leftWholeUtf16(text.toUpper(), width).leftJustified(width, QLatin1Char(' '));
}

QString hexAddress(const void *address)
{
    // Lower-case hex right-aligned in 8 places: 0x1a2b gives "    1a2b". Longer addresses are not
    // cut.
    return QString::number(quintptr(address), 16).rightJustified(8, QLatin1Char(' '));
}

quint32 threadKey(const void *threadIdentity)
{
    // Only the low 32 bits form the key, and registerThreadName and threadLabel both go through
    // this function, so their keys match.
    return quint32(quintptr(threadIdentity) & 0xffffffffu);
}

// The id of the writing thread as Qt reports it.
class QtThreadIdFlag : public spdlog::custom_flag_formatter
{
public:
    void format(const spdlog::details::log_msg &, const std::tm &, spdlog::memory_buf_t &dest) override
    {
        // The id is taken from the thread that formats the line.
        const QByteArray id = "0x" + QByteArray::number(quintptr(QThread::currentThreadId()), 16);
        dest.append(id.constData(), id.constData() + id.size());
    }
    std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<QtThreadIdFlag>(); }
};

std::unique_ptr<spdlog::formatter> makeLineFormatter()
{
    auto formatter = std::make_unique<spdlog::pattern_formatter>();
    // The custom flags must be added before set_pattern, which reads '*' and '&' when it compiles
    // the pattern.
    formatter->add_flag<LevelLetterFlag>('*').add_flag<QtThreadIdFlag>('&');
    formatter->set_pattern("%d-%m-%Y %H:%M:%S.%e [%*] [%&] %v");
    return formatter;
}

void emitTagged(QtMsgType type, const QString &tag, const void *object, const QString &message)
{
    // The line is passed as the argument to "%s", so any '%' in a tag or message is printed and
    // never read as a format.
    const QByteArray line = formatTaggedLine(tag, object, message).toUtf8();
    const QMessageLogger logger(nullptr, 0, nullptr, "default");
    switch (type) {
    case QtDebugMsg:
        logger.debug("%s", line.constData());
        break;
    case QtInfoMsg:
        logger.info("%s", line.constData());
        break;
    case QtWarningMsg:
        logger.warning("%s", line.constData());
        break;
    default:
        // Critical and every other type end up as critical, so emitTagged never raises a fatal
        // message.
        logger.critical("%s", line.constData());
        break;
    }
}

} // namespace

QString formatTaggedLine(const QString &tag, const void *object, const QString &message)
{
    // The tag column is 10 wide and the address column 8 wide, or 8 blanks for a null object, so
    // messages line up.
    const QString tagColumn = fitted(tag, 10);
    const QString addressColumn = object ? hexAddress(object) : QString(8, QLatin1Char(' '));
    return QStringLiteral("%1 %2 %3").arg(tagColumn, addressColumn, message);
}

void logDebug(const QString &tag, const void *object, const QString &message)
{
    emitTagged(QtDebugMsg, tag, object, message);
}

void logInfo(const QString &tag, const void *object, const QString &message)
{
    emitTagged(QtInfoMsg, tag, object, message);
}

void logWarning(const QString &tag, const void *object, const QString &message)
{
    emitTagged(QtWarningMsg, tag, object, message);
}

void logCritical(const QString &tag, const void *object, const QString &message)
{
    emitTagged(QtCriticalMsg, tag, object, message);
}

void initLogs(const QString &folder)
{
    const QString logsFolder = prepareLogsFolder(folder);

    // The logger is created only once. flush_on(trace) flushes after every line, so each line is
    // on disk once it has been logged.
    if (!fileLogger) {
        fileLogger = new spdlog::logger("vorel");
        fileLogger->set_level(spdlog::level::trace);
        fileLogger->flush_on(spdlog::level::trace);
    }

    const struct
    {
        const char *name;
        spdlog::level::level_enum level;
    } files[]
        = {{"debug.log", spdlog::level::info}, {"info.log", spdlog::level::info}, {"error.log", spdlog::level::warn}};
    for (const auto &file : files) {
        spdlog::sink_ptr sink
            = makeLogFileSink(logsFolder, QString::fromLatin1(file.name), makeLineFormatter(), file.level);
        // A file that fails to open is left out and the other files are still written.
        if (!sink)
            continue;
        if (qstrcmp(file.name, "debug.log") == 0)
            debugSink = sink;
        fileLogger->sinks().push_back(sink);
    }

    // This is set even when no file opened, which ends the echo to the previous handler.
    logsReady = true;
}

void installMessageHandler()
{
    threadNames().clear();
    qInstallMessageHandler(debugMessagesHandler);
}

void uninstallMessageHandler()
{
    // A null handler puts Qt's default handler back in force.
    qInstallMessageHandler(nullptr);
}

void setDebugLevel(bool on)
{
    qDebug() << "setDebugLevel" << on;
    if (debugSink)
        debugSink->set_level(on ? spdlog::level::debug : spdlog::level::info);
}

void installDebugMessagesFilter(const QStringList &items)
{
    // Filters only accumulate. Each one is matched as a case-sensitive substring anywhere in a
    // message.
    messageFilters().append(items);
    qDebug() << "installDebugMessagesFilter, appeded items:" << items.size();
}

void registerThreadName(const void *threadIdentity, const QString &name)
{
    const QString column = fitted(name, 8);
    // Registering the same identity again replaces the earlier name.
    threadNames().insert(threadKey(threadIdentity), column);
    qDebug().noquote()
        << QStringLiteral("Register QThread Name [%1] is alias of [%2]").arg(column, hexAddress(threadIdentity));
}

QString threadLabel(const void *threadIdentity)
{
    const QString name = threadNames().value(threadKey(threadIdentity));
    // A thread with no registered name is shown by its address in hex.
    return name.isEmpty() ? hexAddress(threadIdentity) : name;
}

bool isFilteredMessage(const QString &message)
{
    for (const QString &filter : messageFilters()) {
        if (message.contains(filter, Qt::CaseSensitive))
            return true;
    }
    return false;
}

void debugMessagesHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // A filtered message is dropped everywhere, from the files and from the fallback handler
    // alike.
    if (isFilteredMessage(message))
        return;

    const spdlog::level::level_enum level = spdlogLevelOf(type);

    if (fileLogger && level != spdlog::level::off) {
        // The trailing blank separates the items of a log line.
        QByteArray text;
        // Messages of up to 2^20 UTF-16 units are kept whole. Longer ones are cut at a character
        // boundary and noted with their full length.
        if (message.size() <= kMaxLineChars)
            text = message.toUtf8() + ' ';
        else
            text = (leftWholeUtf16(message, kMaxLineChars)
                + QStringLiteral(" ... [line cut: %1 characters in all] ").arg(message.size()))
                       .toUtf8();
        // The source location names this handler, not where the message came from. The line
        // pattern does not print it.
        fileLogger->log(spdlog::source_loc {__FILE__, __LINE__, static_cast<const char *>(__func__)}, level,
            spdlog::string_view_t(text.constData(), size_t(text.size())));
    }

    if (!logsReady && previousHandler) {
        const QString stamp = QDateTime::currentDateTime().toString(Qt::ISODate);
        previousHandler(
            type, context, QStringLiteral("%1 [%2] %3").arg(stamp, threadLabel(QThread::currentThread()), message));
    }
}

void rotateLogFile(const QString &filePath)
{
    // A missing file reads as size 0, so nothing moves.
    if (QFileInfo(filePath).size() <= kRotateAboveBytes)
        return;
    // Every step is tried whatever the earlier ones did: a missing generation simply stays missing.
    const auto generation = [&filePath](int n) { return filePath + QLatin1Char('.') + QString::number(n); };
    // QFile::rename does not overwrite, so the oldest copy is removed and the others are shifted
    // from the highest number down: .4 to .5, and so on to .1 to .2, then the file itself to .1.
    QFile::remove(generation(kGenerations));
    for (int n = kGenerations - 1; n >= 1; --n)
        QFile::rename(generation(n), generation(n + 1));
    QFile::rename(filePath, generation(1));
}
