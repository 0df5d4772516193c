#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

/**
 * Collects every Qt message (and so every logDebug/logInfo/... line) while it lives, and passes
 * each on to the handler that was installed before it. One at a time, on the GUI thread.
 */
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList messages() const;
    /** How many captured messages contain text. */
    int count(const QString &text) const;
    bool contains(const QString &text) const { return count(text) > 0; }
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QStringList m_messages;
    QtMessageHandler m_previous = nullptr;
    static LogCapture *s_current;
};
