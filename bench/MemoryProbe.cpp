/*
 * Runs a piece of work in a forked child and measures its memory there. The child trims the heap,
 * resets the peak resident mark, reads resident set and heap use, runs the work, then sends a
 * MemoryCost back through a pipe. The parent reads it and reaps the child, returning a default
 * cost with ok false on any failure.
 */
#include "MemoryProbe.h"

#include <QByteArray>
#include <QFile>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Returns the number after a /proc/self/status field, in kB, or -1 if the file cannot be opened or
// the field is absent; "VmRSS:  1234 kB" gives 1234.
qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray wanted = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(wanted))
            return line.mid(wanted.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    // Bytes in use in malloc's arenas plus bytes in its mmapped blocks.
    return qint64(info.uordblks + info.hblkhd);
}

} // namespace

MemoryCost measureMemory(const std::function<void()> &work)
{
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    const pid_t child = fork();
    if (child < 0)
        return {};
    if (child == 0) {
        close(channel[0]);
        malloc_trim(0);
        // Resets the high-water mark to the current resident set.
        QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
        const bool reset = clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
        clearRefs.close();
        const qint64 rssBefore = statusKiB("VmRSS");
        const qint64 heapBefore = heapInUse();
        work();
        MemoryCost cost;
        cost.heldBytes = heapInUse() - heapBefore;
        // VmHWM and VmRSS are in kB, so the difference is scaled to bytes.
        cost.peakBytes = (statusKiB("VmHWM") - rssBefore) * 1024;
        cost.ok = reset && rssBefore >= 0;
        const ssize_t written = write(channel[1], &cost, sizeof cost);
        // _exit skips atexit handlers in the forked copy, and the exit code tells the parent
        // whether the whole struct went through.
        _exit(written == ssize_t(sizeof cost) ? 0 : 1);
    }
    close(channel[1]);
    MemoryCost cost;
    const ssize_t got = read(channel[0], &cost, sizeof cost);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A short read or a child that did not exit with 0 means the cost cannot be trusted.
    if (got != ssize_t(sizeof cost) || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return cost;
}
