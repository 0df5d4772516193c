#pragma once

#include <QString>
#include <QtGlobal>

#include <spdlog/common.h>
#include <spdlog/pattern_formatter.h>

#include <memory>

/** The level a Qt message is written at: critical messages at the error level, fatal ones at critical. */
spdlog::level::level_enum spdlogLevelOf(QtMsgType type);

/** The pattern flag of one letter per level: D, I, W, E, F. */
class LevelLetterFlag : public spdlog::custom_flag_formatter
{
public:
    void format(const spdlog::details::log_msg &msg, const std::tm &, spdlog::memory_buf_t &dest) override;
    std::unique_ptr<custom_flag_formatter> clone() const override;
};

/**
 * A sink that writes lines shaped by formatter, at level and above, to fileName in logsFolder (rotated
 * first when it has grown large); none when the file cannot be opened, which is said as a critical message.
 */
spdlog::sink_ptr makeLogFileSink(const QString &logsFolder, const QString &fileName,
    std::unique_ptr<spdlog::formatter> formatter, spdlog::level::level_enum level);

/** The "logs" folder below baseFolder (which ends with a separator), both created when missing. */
QString prepareLogsFolder(const QString &baseFolder);
