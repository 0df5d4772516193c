#pragma once

#include <QtGlobal>

#include <functional>

/** What a piece of work costs in memory, measured in a child process so nothing earlier blurs it. */
struct MemoryCost
{
    bool ok = false;
    /** Heap bytes still allocated when the work returned (what it holds). */
    qint64 heldBytes = 0;
    /** Highest resident set during the work, above the resident set before it. */
    qint64 peakBytes = 0;
};

/** Runs work in a forked child and measures it; work's results stay allocated until the child ends. */
MemoryCost measureMemory(const std::function<void()> &work);
