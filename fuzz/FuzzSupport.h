#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace VrFuzz {

/**
 * Prepares the process once: a Qt application object (a GUI one under the offscreen platform when
 * gui is true), a temporary HOME and XDG folders so that nothing reaches the real user's files, and a
 * silent message handler so that the program's own log lines do not slow the fuzzer down.
 */
void init(bool gui = false);

/** The input as bytes, without copying the buffer twice. */
inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

/** Writes the input to a file of the temporary folder under that name (folders made as needed) and gives its path. */
QString writeInput(const QString &name, const QByteArray &content);

/** Reports a broken property and aborts, so that the fuzzer keeps the input. */
[[noreturn]] void fail(const char *what, const QString &detail);

} // namespace VrFuzz
