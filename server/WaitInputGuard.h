#pragma once

#include <QObject>

#include <functional>

/**
 * Marks a wait for the server the operator started. The wait runs in a local event loop, where a
 * second Enter or click would start another save or load that the storage has to refuse; what the
 * operator or a keyboard scanner types meanwhile must still reach its field, and nothing else. So, for
 * the guard's lifetime (see WaitRules for the whole table):
 * - keys sent to a window, and shortcuts, are held in the order they came; after the wait each goes to
 *   the window it was typed in, while that window still has the keyboard and no window opened or closed
 *   since it was typed. Otherwise it is dropped, and the drop is told (see setDropNotice): a key typed
 *   ahead never answers a box, nor acts in a form that opened or closed meanwhile;
 * - a repeat of the command key that started the wait (Enter, Space, Insert, a function key or a key
 *   with Ctrl or Alt), pressed before any other key, is dropped with its release: it would run the
 *   same command again;
 * - a key's auto-repeat is dropped: a key held down during the wait counts once;
 * - presses of mouse buttons and wheels are dropped; mouse releases, moves, timers and painting go
 *   on, so an overlay shown before the wait is drawn.
 * Keys that come after the wait while held ones are still waiting to be delivered queue behind them,
 * under the same rule. Guards nest; without an application object a guard does nothing.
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
     * (a code from the serial scanner among the typed keys), under the same rule as a key typed now
     * into the window that has the keyboard. Skipped when context is gone by then.
     */
    static void runInOrder(QObject *context, std::function<void()> work);
    /** True for the events a wait drops: presses of mouse buttons and wheels. */
    static bool isDropped(int eventType);
    /** Hears how many keys or codes held during a wait were dropped rather than delivered. */
    static void setDropNotice(std::function<void(int dropped)> notice);
};
