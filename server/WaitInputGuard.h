#pragma once

#include <QObject>

#include <functional>

/**
 * Marks a wait for the server the operator started. The wait runs in a local event loop, where a
 * second Enter or click would start another save or load that the storage has to refuse; what the
 * operator or a keyboard scanner types meanwhile must still reach its field. So, for the guard's
 * lifetime:
 * - keys sent to a window are held and delivered after the wait, in the order they came, to the
 *   window that has the keyboard then;
 * - a repeat of the command key that started the wait (Enter, Space, Insert, a function key or a key
 *   with Ctrl or Alt), pressed before any other key, is dropped with its release: it would run the
 *   same command again;
 * - presses of mouse buttons and wheels and shortcuts are dropped; mouse releases, moves, timers and
 *   painting go on, so an overlay shown before the wait is drawn.
 * Keys that arrive after the wait while held ones are still waiting to be delivered queue behind
 * them. Guards nest; without an application object a guard does nothing.
 */
class WaitInputGuard
{
public:
    WaitInputGuard();
    ~WaitInputGuard();
    WaitInputGuard(const WaitInputGuard &) = delete;
    WaitInputGuard &operator=(const WaitInputGuard &) = delete;

    /** True while a guard lives or held input waits to be delivered. */
    static bool isHolding();
    /**
     * Runs work at once, or, while input is held, after the input held so far, in its order
     * (a code from the serial scanner among the typed keys). Skipped when context is gone by then.
     */
    static void runInOrder(QObject *context, std::function<void()> work);
    /** True for the events a wait drops: presses of mouse buttons and wheels, shortcuts. */
    static bool isDropped(int eventType);
};
