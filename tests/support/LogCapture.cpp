/*
 * Installs a static handler that appends each Qt message to the capture in s_current and then
 * forwards it to the handler it replaced; the destructor puts that handler back.
 */
#include "LogCapture.h"

#include <QStringList>

LogCapture *LogCapture::s_current = nullptr;

LogCapture::LogCapture()
{
    s_current = this;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    // Each capture restores the handler it found, so nested captures must end in reverse order.
    qInstallMessageHandler(m_previous);
    s_current = nullptr;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!s_current)
        return;
    s_current->m_messages.append(message);
    if (s_current->m_previous)
        s_current->m_previous(type, context, message);
}

QStringList LogCapture::messages() const
{
    return m_messages;
}

int LogCapture::count(const QString &text) const
{
    int n = 0;
    for (const QString &message : m_messages) {
        if (message.contains(text))
            ++n;
    }
    return n;
}

void LogCapture::clear()
{
    m_messages.clear();
}
