#pragma once

#include "WaitRules.h"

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
 *   with Ctrl or Alt), pressed before any other key, is dropped with its release, and told: it would run
 *   the same command again;
 * - a key's auto-repeat is dropped: a key held down during the wait counts once;
 * - presses of mouse buttons and wheels are dropped; mouse releases, moves, timers and painting go
 *   on, so an overlay shown before the wait is drawn. A dropped click is told, and the keys typed after
 *   it, meant for where it pointed, are dropped with it until the typist pauses.
 * Keys that come after the wait while held ones are still waiting to be delivered queue behind them,
 * under the same rule. Guards nest; without an application object a guard does nothing.
 *
 * Boxes, questions and lists say when they show (noteBoxShown), with or without a wait: keys typed before
 * they could be read never answer them nor go into the form beneath. Keys typed while a form to type into
 * opens, or just after a window closed, wait for the keyboard to arrive where it goes next and go there. A key
 * the platform still sends to a window a box blocks is a key at the box: no shortcut of the window beneath runs.
 */
class WaitInputGuard
{
public:
    enum class BoxKind
    {
        /** Raised by the program (a box, an error, a question, its own list): read first, then answered only by
         * Enter, Escape, Space and the keys that move between its answers. */
        Question,
        /** A chooser read before it is used (a calendar, a value asked for): after its first moments any key. */
        Chooser,
        /** A menu or list the operator opened with their own key or click: takes keys at once. */
        Menu,
    };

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
    /**
     * A box, question or list has just shown. Keys typed before it (held by a wait, or still on their way) are
     * dropped. A question's or chooser's first moments drop every key, and a question then takes only the keys
     * that answer it. A drop takes the keys after it with it until the operator pauses; each is told. The box is
     * open while its "visible" property holds and it lives: shown twice it counts once, and one that never says
     * it closed stops counting once hidden.
     */
    static void noteBoxShown(QObject *box, BoxKind kind = BoxKind::Question);
    /** The box has gone: keys no longer wait for it to be read or answered. */
    static void noteBoxClosed(QObject *box);
    /**
     * True during the first moments of the question or chooser shown last, when no key can be meant for it, and
     * while keys are being dropped as the rest of a sequence with a dropped key (or typed after a dropped click).
     */
    static bool isReadingBox();
    /** True while the box on top is a question of the program's: a key dropped at it is no answer yet. */
    static bool isQuestionOpen();
    /** The question of the program's on top, or null: a notice of keys it did not take lasts while it does. */
    static QObject *openQuestion();
    /**
     * A key with the platform's time stamp has come from the platform now. The keys told of tie the platform's clock
     * to the guard's: a box judges such a key by when it was typed, however late the program read it or it reaches a
     * window (sent again once the keyboard has moved into a box that opened). Keys never told of are judged by when
     * they reach the guard.
     */
    static void noteKeyArrived(unsigned long stamp);
    /** What the guard knows of what waits now, for WaitRules::waitingOf (the storage adds its own). */
    static WaitRules::Facts facts();
    /**
     * Hears how many more keys or codes, and clicks, were dropped rather than delivered, as they go; sameRun when
     * they go with those told last (one burst, one box, one click and what followed it).
     */
    static void setDropNotice(std::function<void(int keys, int clicks, bool sameRun)> notice);
};
