#include "WaitInputGuard.h"

#include "WaitRules.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QSet>
#include <QShortcutEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <list>
#include <memory>
#include <vector>

// Qt's own way of offering a key to the shortcuts, as the platform does before the key reaches its window
// (exported by Qt GUI for its test library).
Q_DECL_IMPORT bool qt_sendShortcutOverrideEvent(QObject *o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
    const QString &text = QString(), bool autorep = false, ushort count = 1);

namespace {

/**
 * How long keys wait for the keyboard to arrive in a form opening or in the window under one that closed: the
 * platform moves it within a few milliseconds. Past that they are dropped and told.
 */
constexpr int kKeyboardMoveMs = 500;

using PressTime = WaitRules::KeyTime;

/** A key as far as a repeat of it is concerned. */
struct KeyStroke
{
    int key = 0;
    Qt::KeyboardModifiers modifiers;

    bool isSet() const { return key != 0; }
    bool operator==(const KeyStroke &other) const { return key == other.key && modifiers == other.modifiers; }
};

KeyStroke strokeOf(const QKeyEvent *event)
{
    // The keypad flag tells two Enter keys apart, which start the same command.
    return {event->key(), event->modifiers() & ~Qt::KeypadModifier};
}

KeyStroke strokeOf(const QShortcutEvent *event)
{
    if (event->key().isEmpty())
        return {};
    const QKeyCombination first = event->key()[0];
    return {int(first.key()), first.keyboardModifiers() & ~Qt::KeypadModifier};
}

/** Keys that run a command rather than type: pressed again during their wait, they would run it again. */
bool isCommandKey(const KeyStroke &stroke)
{
    if (stroke.modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return true;
    switch (stroke.key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Insert:
        return true;
    default:
        return stroke.key >= Qt::Key_F1 && stroke.key <= Qt::Key_F35;
    }
}

/** A key with Ctrl, Alt or Meta is a command for the form beneath a question, never its answer. */
bool isAnswerKey(const KeyStroke &stroke)
{
    if (stroke.modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    return WaitRules::isAnswerKey(stroke.key);
}

WaitRules::Arrival arrivalOf(const KeyStroke &stroke)
{
    return isAnswerKey(stroke) ? WaitRules::Arrival::Answer : WaitRules::Arrival::Key;
}

int codeOf(const KeyStroke &stroke)
{
    return stroke.key | int(stroke.modifiers);
}

/** Shift, Ctrl, Alt and the like: pressed on the way to another key, they are no key of their own. */
bool isModifierOnly(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

bool isKeyAtWindow(const QObject *watched, const QEvent *event)
{
    return (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && watched->isWindowType();
}

/** A window whose showing or hiding changes where keys go: not a tooltip or the splash. */
bool changesWhereKeysGo(const QObject *watched, const QEvent *event)
{
    if (!watched->isWindowType() || (event->type() != QEvent::Show && event->type() != QEvent::Hide))
        return false;
    const Qt::WindowType type = static_cast<const QWindow *>(watched)->type();
    return type != Qt::ToolTip && type != Qt::SplashScreen;
}

/** A key or a shortcut held during a wait, or work that has to keep its place among them. */
struct HeldInput
{
    /** The window it was typed in: it goes there or nowhere. */
    QPointer<QWindow> window;
    /** How many windows had opened or closed when it came. */
    quint64 windowChanges = 0;
    /** The object a shortcut went to. */
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
    QPointer<QObject> context;
    std::function<void()> work;
    /** Typed while the keyboard moved on: it goes where the keyboard arrives. */
    bool followsKeyboard = false;
    /** Its window is where the keyboard arrived after a move, whether or not the platform says so yet. */
    bool movedWithKeyboard = false;

    /** A key the operator pressed or a code read: what a drop is told of. */
    bool isPress() const
    {
        if (work || event->type() == QEvent::Shortcut)
            return true;
        const auto *key = static_cast<const QKeyEvent *>(event.get());
        return key->type() == QEvent::KeyPress && !isModifierOnly(key->key());
    }
};

/** A box, question or list on screen, as it said when it showed. */
struct OpenBox
{
    QPointer<QObject> object;
    WaitInputGuard::BoxKind kind = WaitInputGuard::BoxKind::Question;
    qint64 shownAt = -1;
};

/** The one filter of the application that holds input during waits and delivers it afterwards. */
class InputHolder : public QObject
{
public:
    explicit InputHolder(QCoreApplication *application)
        : QObject(application)
    {
        m_clock.start();
        m_moveTimer.setSingleShot(true);
        m_moveTimer.setInterval(kKeyboardMoveMs);
        // The platform may be slow to say where the keyboard went, or not say it at all for a form over its
        // window: keys then go into the form that opened, or where the keyboard is.
        connect(&m_moveTimer, &QTimer::timeout, this, [this] {
            if (!m_moveOpensForm && m_movingTo && m_movingTo->isVisible()
                && QGuiApplication::focusWindow() != m_movingTo
                && !m_moveClock.hasExpired(WaitRules::kKeyboardArrivalLimitMs)) {
                m_moveTimer.start();
                return;
            }
            endMove(m_movingTo && m_movingTo->isVisible() ? m_movingTo.data() : QGuiApplication::focusWindow());
        });
        if (auto *gui = qobject_cast<QGuiApplication *>(application))
            connect(gui, &QGuiApplication::focusWindowChanged, this, [this](QWindow *window) {
                if (m_moving && window && window->isVisible() && (!m_movingTo || window == m_movingTo))
                    endMove(window);
            });
        setUpKeysForBox(application);
        application->installEventFilter(this);
    }

    static InputHolder *instance()
    {
        static QPointer<InputHolder> holder;
        QCoreApplication *application = QCoreApplication::instance();
        if (!holder && application)
            holder = new InputHolder(application);
        return holder;
    }

    bool isHolding() const { return m_waits > 0 || !m_held.empty() || m_moving || !m_keysForBox.empty(); }

    PressTime now(ulong stamp = 0) const { return {arrivedAt(stamp), stamp}; }

    void noteKeyArrived(ulong stamp) { m_stamps.noteRead(stamp, m_clock.elapsed()); }

    /** When the key of that stamp came from the platform, if the guard was told; else now. */
    qint64 arrivedAt(ulong stamp) const
    {
        const qint64 read = m_stamps.readAt(stamp);
        return read >= 0 ? read : m_clock.elapsed();
    }

    /** The box on top, the one shown last that is still on screen; null when none is. */
    const OpenBox *topBox() const
    {
        // A box is open while it says it is visible: one that never told of its closing, or told of its showing
        // twice, counts as what it is.
        m_boxes.erase(std::remove_if(m_boxes.begin(), m_boxes.end(),
                          [](const OpenBox &box) { return !box.object || !box.object->property("visible").toBool(); }),
            m_boxes.end());
        return m_boxes.empty() ? nullptr : &m_boxes.back();
    }

    /** A key as the rule judges it, pressed at that time; a stroke of no key for a click or a moment. */
    WaitRules::Press pressOf(const KeyStroke &stroke, const PressTime &time) const
    {
        WaitRules::Press press;
        press.key = codeOf(stroke);
        press.answers = stroke.isSet() && isAnswerKey(stroke);
        press.at = time;
        const OpenBox *box = topBox();
        // Judged by when it was typed, however late the program read it.
        if (box && box->kind != WaitInputGuard::BoxKind::Menu)
            press.boxAgeMs = WaitRules::boxAgeAt(m_stamps.typedAt(time.stamp, time.clockMs), box->shownAt);
        return press;
    }

    /** The box on top is read before it is answered and, at that time, cannot have been read yet. */
    bool isUnreadBox(const PressTime &time) const { return WaitRules::pressFacts(m_run, pressOf({}, time)).boxUnread; }

    /** A key was dropped and, at that time, the operator has not paused since. */
    bool inDroppedSequence(const PressTime &time) const
    {
        return WaitRules::pressFacts(m_run, pressOf({}, time)).inDroppedRun;
    }

    bool isQuestionOpen() const
    {
        const OpenBox *box = topBox();
        return box && box->kind == WaitInputGuard::BoxKind::Question;
    }

    /** The question on top, or null. */
    QObject *openQuestion() const { return isQuestionOpen() ? topBox()->object.data() : nullptr; }

    WaitRules::Facts facts(const WaitRules::Press &press) const
    {
        WaitRules::Facts facts;
        facts.inputHeldByWait = m_waits > 0;
        facts.heldKeysQueued = !m_held.empty() || m_moving;
        facts.clickDropped = m_clickDropped;
        const WaitRules::PressFacts pressed = WaitRules::pressFacts(m_run, press);
        facts.boxUnread = pressed.boxUnread;
        facts.sequenceDropped = pressed.inDroppedRun;
        facts.questionOpen = isQuestionOpen();
        return facts;
    }

    /** What the table says of input of that kind that comes at that time. */
    WaitRules::Outcome outcomeOf(WaitRules::Arrival arrival, const WaitRules::Press &press) const
    {
        // Keys only wait for the keyboard to move on; a click points at what the operator sees.
        WaitRules::Facts now = facts(press);
        if (arrival == WaitRules::Arrival::Click)
            now.heldKeysQueued = !m_held.empty();
        return WaitRules::decide(WaitRules::waitingOf(now, arrival), arrival);
    }

    void noteBoxShown(QObject *box, WaitInputGuard::BoxKind kind)
    {
        // Whatever was typed before it goes nowhere: it was not meant for the box.
        ++m_windowChanges;
        ++m_boxesShown;
        m_telling = false;
        if (!box)
            return;
        noteBoxClosed(box);
        m_boxes.push_back({box, kind, m_clock.elapsed()});
    }

    void noteBoxClosed(QObject *box)
    {
        // Its read time and its keys were for it alone: a key after it has gone is meant for what the operator
        // sees now. A sequence that met it still goes on being dropped.
        m_boxes.erase(std::remove_if(m_boxes.begin(), m_boxes.end(),
                          [box](const OpenBox &open) { return !open.object || open.object == box; }),
            m_boxes.end());
    }

    void beginWait()
    {
        if (m_waits++ > 0)
            return;
        m_startKey = isCommandKey(m_downKey) ? m_downKey : KeyStroke();
        m_otherKeyCame = false;
    }

    void endWait()
    {
        if (--m_waits > 0)
            return;
        if (m_held.empty())
            m_clickDropped = false;
        scheduleDelivery();
    }

    void runInOrder(QObject *context, std::function<void()> work)
    {
        if (!isHolding()) {
            work();
            return;
        }
        HeldInput input = typedNow(QGuiApplication::focusWindow());
        input.context = context;
        input.work = std::move(work);
        hold(std::move(input));
    }

    void setDropNotice(std::function<void(int, int, bool)> notice) { m_dropNotice = std::move(notice); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        noteBlocked(watched, event);
        if (changesWhereKeysGo(watched, event)) {
            ++m_windowChanges;
            noteKeyboardMoves(static_cast<QWindow *>(watched), event->type() == QEvent::Show);
        }
        // A held key delivered again goes the platform's whole way: its shortcut, then its window.
        if (isReplaying())
            return false;
        // While keys are held the items are not asked whether they take a key before the shortcuts: the question
        // stays unanswered (Qt starts it so), a key with a shortcut comes as that shortcut and is held as one, any
        // other as the key. Let through to the items, the question would overwrite the key event that a handler
        // above the wait is still answering (Qt Quick's Keys share one), and pass that key on again.
        if (event->type() == QEvent::ShortcutOverride && watched->isWindowType()) {
            // The shortcut that may follow has no time of its own.
            auto *key = static_cast<QKeyEvent *>(event);
            m_shortcutStamp = key->timestamp();
            const KeyStroke stroke = strokeOf(key);
            return outcomeOf(arrivalOf(stroke), pressOf(stroke, now(m_shortcutStamp))) != WaitRules::Outcome::Pass;
        }
        // Keys are held where they enter, at the window.
        if (isKeyAtWindow(watched, event) && !m_keysForBox.empty())
            giveKeysToBox(static_cast<QWindow *>(watched), false);
        if (isKeyAtWindow(watched, event))
            return onKey(static_cast<QWindow *>(watched), static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::Shortcut)
            return onShortcut(watched, static_cast<QShortcutEvent *>(event));
        if (WaitInputGuard::isDropped(event->type()))
            return onClick(event);
        return false;
    }

private:
    bool onKey(QWindow *window, QKeyEvent *key)
    {
        // A key at the form that opens says the keyboard has arrived there; after a window closed, one at the window
        // said to have the keyboard.
        if (m_moving && window->isVisible()
            && window == (m_movingTo ? m_movingTo.data() : QGuiApplication::focusWindow()))
            endMove(window);
        const bool press = key->type() == QEvent::KeyPress;
        // A new press ends what was dropped of the key before: its release was the last to swallow.
        if (press && !key->isAutoRepeat())
            m_droppedReleases.remove(key->key());
        const WaitRules::Press pressed = pressOf(strokeOf(key), now(key->timestamp()));
        const WaitRules::Outcome outcome = outcomeOf(arrivalOf(strokeOf(key)), pressed);
        if (outcome == WaitRules::Outcome::Hold && m_waits > 0 && isRepeatOfStartKey(strokeOf(key), key)) {
            if (press && !key->isAutoRepeat())
                dropRepeatOfStartKey(pressed);
            return true;
        }
        if (press && !isModifierOnly(key->key()))
            notePress(outcome, pressed);
        if (outcome == WaitRules::Outcome::Drop) {
            // Shift on the way to a capital is dropped with it: a box that closes on any key would take it.
            if (press) {
                m_droppedReleases.insert(key->key());
                if (!isModifierOnly(key->key()) && !key->isAutoRepeat())
                    tellDropped(1, 0);
                return true;
            }
            return m_droppedReleases.remove(key->key()) || key->isAutoRepeat();
        }
        if (outcome == WaitRules::Outcome::Pass) {
            // Typed just after its window closed (the platform had not yet moved the keyboard): it would go
            // nowhere without a word.
            if (press && !window->isVisible() && !isModifierOnly(key->key())) {
                m_droppedReleases.insert(key->key());
                tellDropped(1, 0);
                return true;
            }
            if (!press && !key->isAutoRepeat() && m_droppedReleases.remove(key->key()))
                return true;
            noteDelivered(strokeOf(key), key);
            return false;
        }
        if (!press && m_droppedReleases.remove(key->key()))
            return true;
        // While only the keyboard moves, the release of a key already delivered goes where it is: held, it
        // would reach the window the keyboard arrives in without its press.
        if (!press && m_waits == 0 && !isPressHeld(key->key())) {
            noteDelivered(strokeOf(key), key);
            return false;
        }
        // A key held down meanwhile would replay every move it repeated; it counts once.
        if (key->isAutoRepeat())
            return true;
        if (press && !isModifierOnly(key->key()))
            m_otherKeyCame = true;
        HeldInput input = typedNow(window);
        input.event.reset(key->clone());
        hold(std::move(input));
        return true;
    }

    /**
     * A form to type into shows (an edit form the operator asked for), or the window with the keyboard closes
     * while another stays: until the keyboard has arrived where it goes, keys wait for it, and keys held by the
     * wait that opened the form go into the form.
     */
    void noteKeyboardMoves(QWindow *window, bool shown)
    {
        QWindow *focus = QGuiApplication::focusWindow();
        if (shown) {
            const QVariant readFirst = window->property("prpReadFirst");
            if (!readFirst.isValid() || readFirst.toBool() || window == focus)
                return;
            beginMove(window, true);
            return;
        }
        if (window != focus)
            return;
        // The keyboard goes back to the window the closed one stood over, as it does on every desktop; until it
        // is there, a shortcut typed meanwhile (Escape, then Insert for a new line) would find no window.
        QWindow *under = window->transientParent();
        if (under && under->isVisible()) {
            beginMove(under, false);
            under->requestActivate();
            return;
        }
        const QWindowList windows = QGuiApplication::topLevelWindows();
        const bool another = std::any_of(windows.begin(), windows.end(), [window](const QWindow *other) {
            return other != window && other->isVisible() && other->type() != Qt::ToolTip;
        });
        if (another)
            beginMove(nullptr, false);
    }

    /** opensForm: the keys held meanwhile in the window that had the keyboard were meant for the target too. */
    void beginMove(QWindow *target, bool opensForm)
    {
        m_moving = true;
        m_movingTo = target;
        m_moveOpensForm = opensForm;
        m_movingFrom = QGuiApplication::focusWindow();
        m_boxesShownAtMove = m_boxesShown;
        m_moveClock.start();
        m_moveTimer.start();
    }

    /** The keyboard has arrived in window (null when it went nowhere): what waited for it goes there. */
    void endMove(QWindow *window)
    {
        if (!m_moving)
            return;
        m_moving = false;
        m_moveTimer.stop();
        // A box that showed meanwhile, or took the keyboard, was not what the keys were typed for.
        const bool noBox = m_boxesShown == m_boxesShownAtMove && !(window && isBoxWindow(window));
        const bool arrived = noBox && window && window->isVisible() && (!m_movingTo || window == m_movingTo.data());
        for (HeldInput &input : m_held) {
            const bool forForm = m_moveOpensForm && input.window == m_movingFrom;
            if (arrived && (input.followsKeyboard || forForm)) {
                input.window = window;
                input.windowChanges = m_windowChanges;
                input.movedWithKeyboard = true;
            } else if (noBox && !window && input.followsKeyboard && input.window && input.window->isVisible()) {
                // Nothing is said to have the keyboard: the platform gave the key to the window it went to.
                input.windowChanges = m_windowChanges;
                input.movedWithKeyboard = true;
            }
            input.followsKeyboard = false;
        }
        m_movingTo = nullptr;
        m_movingFrom = nullptr;
        scheduleDelivery();
    }

    bool isBoxWindow(const QWindow *window) const
    {
        topBox();
        return std::any_of(m_boxes.begin(), m_boxes.end(),
            [window](const OpenBox &box) { return box.object == window && box.kind != WaitInputGuard::BoxKind::Menu; });
    }

    void setUpKeysForBox(QCoreApplication *application)
    {
        m_keysForBoxLimit.setSingleShot(true);
        m_keysForBoxLimit.setInterval(WaitRules::kKeyboardArrivalLimitMs);
        connect(&m_keysForBoxLimit, &QTimer::timeout, this, [this] { giveKeysToBox(nullptr, true); });
        if (auto *gui = qobject_cast<QGuiApplication *>(application))
            connect(gui, &QGuiApplication::focusWindowChanged, this, [this](QWindow *window) {
                if (!m_keysForBox.empty() && window)
                    giveKeysToBox(window, false);
            });
    }

    /** Which windows a modal window blocks, as Qt says: keys the platform still sends there never reach them. */
    void noteBlocked(QObject *watched, const QEvent *event)
    {
        if (!watched->isWindowType()
            || (event->type() != QEvent::WindowBlocked && event->type() != QEvent::WindowUnblocked))
            return;
        m_blocked.erase(std::remove_if(m_blocked.begin(), m_blocked.end(),
                            [watched](const QPointer<QObject> &window) { return !window || window == watched; }),
            m_blocked.end());
        if (event->type() == QEvent::WindowBlocked)
            m_blocked.emplace_back(watched);
    }

    /**
     * The box that blocks window, where the platform still sends keys because the keyboard has not yet moved to the
     * box (the window manager is slow to move it); null when no box does.
     */
    QWindow *boxBlocking(QObject *window) const
    {
        QWindow *modal = QGuiApplication::modalWindow();
        if (!window || !modal || modal == window || !modal->isVisible() || !isBoxWindow(modal))
            return nullptr;
        const bool blocked = std::any_of(
            m_blocked.begin(), m_blocked.end(), [window](const QPointer<QObject> &each) { return each == window; });
        return blocked ? modal : nullptr;
    }

    /**
     * A key sent to a window a box blocks, judged as a key at the box (its read time, the dropped sequence, its
     * answers) and told when dropped; what the box takes goes to it once the keyboard is there.
     */
    void onKeyAtBlockedWindow(QWindow *box, const QKeyEvent *key)
    {
        if (isModifierOnly(key->key()) || key->isAutoRepeat())
            return;
        m_droppedReleases.remove(key->key());
        const KeyStroke stroke = strokeOf(key);
        const WaitRules::Press pressed = pressOf(stroke, now(key->timestamp()));
        const WaitRules::Outcome outcome = outcomeOf(arrivalOf(stroke), pressed);
        // Its release, should the keyboard reach the box first, is swallowed there: the box gets one of its own, or
        // none for a key it did not take.
        m_droppedReleases.insert(key->key());
        if (outcome == WaitRules::Outcome::Hold && m_waits > 0 && isRepeatOfStartKey(stroke, nullptr)) {
            dropRepeatOfStartKey(pressed);
            return;
        }
        notePress(outcome, pressed);
        auto press = std::make_unique<QKeyEvent>(QEvent::KeyPress, key->key(), key->modifiers(), key->nativeScanCode(),
            key->nativeVirtualKey(), key->nativeModifiers(), key->text(), false, key->count());
        press->setTimestamp(key->timestamp());
        if (outcome == WaitRules::Outcome::Pass) {
            m_keysForBox.push_back({box, std::move(press)});
            if (!m_keysForBoxLimit.isActive())
                m_keysForBoxLimit.start();
            if (QGuiApplication::focusWindow() == box)
                QMetaObject::invokeMethod(
                    this, [this] { giveKeysToBox(QGuiApplication::focusWindow(), false); }, Qt::QueuedConnection);
        } else if (outcome == WaitRules::Outcome::Hold) {
            m_droppedReleases.remove(key->key());
            m_otherKeyCame = true;
            HeldInput input = typedNow(box);
            input.event = std::move(press);
            hold(std::move(input));
        } else {
            tellDropped(1, 0);
        }
    }

    /**
     * The keyboard has reached window: the keys a box took before it did go there, pressed and let go, in the order
     * they came. anyway: it is late, and they go to their box wherever the keyboard is. A box gone meanwhile took
     * nothing, and that is told.
     */
    void giveKeysToBox(QWindow *window, bool anyway)
    {
        int dropped = 0;
        while (!m_keysForBox.empty() && (anyway || m_keysForBox.front().box == window)) {
            KeyForBox next = std::move(m_keysForBox.front());
            m_keysForBox.pop_front();
            if (!next.box || !next.box->isVisible()) {
                ++dropped;
                continue;
            }
            const QScopedValueRollback<int> replaying(m_replayWaits, m_waits);
            QCoreApplication::sendEvent(next.box, next.press.get());
            QKeyEvent release(QEvent::KeyRelease, next.press->key(), next.press->modifiers(),
                next.press->nativeScanCode(), next.press->nativeVirtualKey(), next.press->nativeModifiers(),
                next.press->text(), false, next.press->count());
            release.setTimestamp(next.press->timestamp());
            QCoreApplication::sendEvent(next.box, &release);
        }
        if (m_keysForBox.empty())
            m_keysForBoxLimit.stop();
        tellDropped(dropped, 0);
    }

    /** A key pressed: when it is dropped, the keys after it go with it until the operator pauses. */
    void notePress(WaitRules::Outcome outcome, const WaitRules::Press &press)
    {
        m_lastPress = press.at;
        m_lastKey = press.key;
        if (outcome == WaitRules::Outcome::Pass)
            m_telling = false;
        m_run = WaitRules::runAfter(m_run, press, outcome == WaitRules::Outcome::Drop);
    }

    bool onClick(QEvent *event)
    {
        if (outcomeOf(WaitRules::Arrival::Click, pressOf({}, now())) != WaitRules::Outcome::Drop)
            return false;
        const bool pointsSomewhere = event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::TouchBegin
            || event->type() == QEvent::TabletPress;
        // One click of a wait is told; its double-click and a second one add nothing the operator needs.
        if (pointsSomewhere && !m_clickDropped) {
            m_clickDropped = true;
            m_telling = false;
            tellDropped(0, 1);
        }
        return true;
    }

    bool onShortcut(QObject *receiver, QShortcutEvent *shortcut)
    {
        // Qt drops a key sent to a window a box blocks, but still runs that window's shortcut for it, beneath the
        // box: the key is one at the box instead. It comes with no time of its own.
        if (QWindow *box = boxBlocking(QGuiApplication::focusWindow())) {
            const KeyStroke stroke = strokeOf(shortcut);
            QKeyEvent key(QEvent::KeyPress, stroke.key, stroke.modifiers);
            if (stroke.isSet())
                onKeyAtBlockedWindow(box, &key);
            return true;
        }
        const WaitRules::Press pressed = pressOf(strokeOf(shortcut), now(m_shortcutStamp));
        const WaitRules::Outcome outcome = outcomeOf(arrivalOf(strokeOf(shortcut)), pressed);
        if (outcome == WaitRules::Outcome::Hold && m_waits > 0 && isRepeatOfStartKey(strokeOf(shortcut), nullptr)) {
            dropRepeatOfStartKey(pressed);
            return true;
        }
        notePress(outcome, pressed);
        if (outcome == WaitRules::Outcome::Pass) {
            noteDelivered(strokeOf(shortcut), nullptr);
            return false;
        }
        if (outcome == WaitRules::Outcome::Drop) {
            tellDropped(1, 0);
            return true;
        }
        m_otherKeyCame = true;
        HeldInput input = typedNow(QGuiApplication::focusWindow());
        input.receiver = receiver;
        input.event.reset(shortcut->clone());
        hold(std::move(input));
        return true;
    }

    HeldInput typedNow(QWindow *window) const
    {
        HeldInput input;
        input.window = window;
        input.windowChanges = m_windowChanges;
        input.followsKeyboard = m_moving;
        return input;
    }

    bool isPressHeld(int key) const
    {
        return std::any_of(m_held.begin(), m_held.end(), [key](const HeldInput &input) {
            return !input.work && input.event->type() == QEvent::KeyPress
                && static_cast<const QKeyEvent *>(input.event.get())->key() == key;
        });
    }

    /** Queues input behind what is held; after the wait it is delivered in turn. */
    void hold(HeldInput input)
    {
        m_held.push_back(std::move(input));
        if (m_waits == 0)
            scheduleDelivery();
    }

    /** A repeat of the wait's command key before any other key; key is null for a shortcut, which has no release. */
    bool isRepeatOfStartKey(const KeyStroke &stroke, const QKeyEvent *key)
    {
        if (!m_startKey.isSet() || m_otherKeyCame || !(stroke == m_startKey))
            return false;
        if (!key)
            return true;
        if (key->type() == QEvent::KeyPress && !key->isAutoRepeat())
            m_droppedReleases.insert(key->key());
        return key->type() == QEvent::KeyPress || key->isAutoRepeat();
    }

    /**
     * A repeat of the wait's command key is dropped, and told: the operator may have meant it for a box the wait's
     * answer raised, and presses it again. At such a box it starts a dropped sequence as any drop there does (a Down
     * then Enter typed on never answer it; the same answering key pressed again by hand once it is read does).
     * Without one it is the same command twice, and what is typed on goes where it was meant.
     */
    void dropRepeatOfStartKey(const WaitRules::Press &pressed)
    {
        const OpenBox *box = topBox();
        const bool atBox = box && box->kind != WaitInputGuard::BoxKind::Menu;
        notePress(atBox ? WaitRules::Outcome::Drop : WaitRules::Outcome::Hold, pressed);
        tellDropped(1, 0);
    }

    /** The key last pressed and not yet let go: the one whose handler may be starting a wait. */
    void noteDelivered(const KeyStroke &stroke, const QKeyEvent *key)
    {
        if (!key || (key->type() == QEvent::KeyPress && !isModifierOnly(key->key())))
            m_downKey = stroke;
        else if (!key->isAutoRepeat() && key->key() == m_downKey.key)
            m_downKey = KeyStroke();
    }

    /** Still where it was typed: the same window has the keyboard, and no window opened or closed since. */
    bool isStillWhereTyped(const HeldInput &input) const
    {
        if (input.windowChanges != m_windowChanges)
            return false;
        // A scanner's code goes to whoever listens, as long as the keyboard has stayed where it was.
        if (input.work)
            return input.context && QGuiApplication::focusWindow() == input.window.data();
        if (!input.window || !input.window->isVisible()
            || (QGuiApplication::focusWindow() != input.window && !input.movedWithKeyboard))
            return false;
        return input.event->type() != QEvent::Shortcut || input.receiver;
    }

    bool isReleaseOfDropped(const HeldInput &input)
    {
        if (input.work || input.event->type() != QEvent::KeyRelease)
            return false;
        const auto *key = static_cast<const QKeyEvent *>(input.event.get());
        return !key->isAutoRepeat() && m_droppedReleases.remove(key->key());
    }

    void scheduleDelivery()
    {
        if (m_deliveryScheduled || m_held.empty())
            return;
        m_deliveryScheduled = true;
        QMetaObject::invokeMethod(
            this, [this] { deliverHeld(); }, Qt::QueuedConnection);
    }

    // One at a time from the front: a key's handler may start another wait, which holds what
    // comes meanwhile behind the keys still here.
    void deliverHeld()
    {
        m_deliveryScheduled = false;
        if (m_replayWaits >= 0)
            return;
        int dropped = 0;
        while (m_waits == 0 && !m_held.empty() && !m_moving) {
            HeldInput input = std::move(m_held.front());
            m_held.pop_front();
            if (isReleaseOfDropped(input))
                continue;
            if (!isStillWhereTyped(input)) {
                drop(input, &dropped);
                continue;
            }
            if (input.work) {
                input.work();
                continue;
            }
            m_telling = false;
            replay(input);
        }
        if (dropped > 0) {
            // What is still on its way of the same sequence goes with what was dropped.
            m_run = WaitRules::runOfHeldDrop(m_lastPress, m_lastKey);
            tellDropped(dropped, 0);
        }
        if (m_waits == 0 && m_held.empty())
            m_clickDropped = false;
        if (m_waits == 0 && !m_moving)
            scheduleDelivery();
    }

    bool isReplaying() const { return m_replayWaits >= 0 && m_replayWaits == m_waits; }

    /** Delivers held input as the platform would have: a key press is tried as a shortcut first. */
    void replay(const HeldInput &input)
    {
        const QScopedValueRollback<int> replaying(m_replayWaits, m_waits);
        if (input.event->type() == QEvent::Shortcut) {
            noteDelivered(strokeOf(static_cast<QShortcutEvent *>(input.event.get())), nullptr);
            QCoreApplication::sendEvent(input.receiver, input.event.get());
            return;
        }
        auto *key = static_cast<QKeyEvent *>(input.event.get());
        noteDelivered(strokeOf(key), key);
        if (key->type() == QEvent::KeyPress
            && qt_sendShortcutOverrideEvent(input.window, key->timestamp(), key->key(), key->modifiers(), key->text(),
                key->isAutoRepeat(), key->count()))
            return;
        // Given to the window the keyboard moved to before the platform says it has it, a key that no item takes
        // may be one of the window's shortcuts, which take keys only then: it went nowhere, and is told.
        const bool unannounced = key->type() == QEvent::KeyPress && input.movedWithKeyboard
            && QGuiApplication::focusWindow() != input.window && !isModifierOnly(key->key());
        key->setAccepted(!unannounced);
        QCoreApplication::sendEvent(input.window, key);
        if (unannounced && !key->isAccepted())
            tellDropped(1, 0);
    }

    /** Tells what more was dropped, and whether it goes with what was told last: the same burst, box or click. */
    void tellDropped(int keys, int clicks)
    {
        if (keys == 0 && clicks == 0)
            return;
        const qint64 now = m_clock.elapsed();
        const bool sameRun = m_telling && now - m_lastToldAt < WaitRules::kTypingPauseMs;
        m_telling = true;
        m_lastToldAt = now;
        if (m_dropNotice)
            m_dropNotice(keys, clicks, sameRun);
    }

    void drop(const HeldInput &input, int *dropped)
    {
        // A release that goes nowhere still lets its key go: held down, it would count as the next wait's start.
        if (!input.work && input.event->type() == QEvent::KeyRelease
            && static_cast<const QKeyEvent *>(input.event.get())->key() == m_downKey.key)
            m_downKey = KeyStroke();
        if (!input.isPress())
            return;
        ++*dropped;
        // Its release, held or still to come, goes with it.
        if (!input.work && input.event->type() == QEvent::KeyPress)
            m_droppedReleases.insert(static_cast<QKeyEvent *>(input.event.get())->key());
    }

    int m_waits = 0;
    std::list<HeldInput> m_held;
    quint64 m_windowChanges = 0;
    KeyStroke m_downKey;
    KeyStroke m_startKey;
    bool m_otherKeyCame = false;
    QSet<int> m_droppedReleases;
    /** The count of waits while held input is delivered; -1 otherwise. */
    int m_replayWaits = -1;
    bool m_deliveryScheduled = false;
    std::function<void(int, int, bool)> m_dropNotice;
    /** Drops are being told, one after another: nothing reached the program between them. */
    bool m_telling = false;
    qint64 m_lastToldAt = -1;
    /** Milliseconds since the holder was made: when boxes showed and keys came. */
    QElapsedTimer m_clock;
    /** The boxes on screen in the order they showed; pruned of those gone whenever asked. */
    mutable std::vector<OpenBox> m_boxes;
    /** How many boxes have shown: one showing during a move takes the keyboard from where it was going. */
    quint64 m_boxesShown = 0;
    quint64 m_boxesShownAtMove = 0;
    /** The keyboard moves to another window: keys wait for it (see noteKeyboardMoves). */
    bool m_moving = false;
    /** The form opening that the keyboard moves to; null when it goes wherever the platform puts it. */
    QPointer<QWindow> m_movingTo;
    QPointer<QWindow> m_movingFrom;
    bool m_moveOpensForm = false;
    QTimer m_moveTimer;
    /** The platform's stamps of the keys that came last, when each came and so when each was typed. */
    WaitRules::StampClock m_stamps;
    /** Keys a box took before the keyboard reached it, to go there once it has (see onKeyAtBlockedWindow). */
    struct KeyForBox
    {
        QPointer<QWindow> box;
        std::unique_ptr<QKeyEvent> press;
    };
    std::list<KeyForBox> m_keysForBox;
    QTimer m_keysForBoxLimit;
    /** The windows a modal window blocks. */
    std::vector<QPointer<QObject>> m_blocked;
    QElapsedTimer m_moveClock;
    PressTime m_lastPress;
    int m_lastKey = 0;
    ulong m_shortcutStamp = 0;
    /** The keys being dropped as one sequence, if any. */
    WaitRules::DroppedRun m_run;
    /** A click was dropped during the wait running now or whose keys are still queued. */
    bool m_clickDropped = false;
};

} // namespace

WaitInputGuard::WaitInputGuard()
{
    if (InputHolder *holder = InputHolder::instance())
        holder->beginWait();
}

WaitInputGuard::~WaitInputGuard()
{
    if (InputHolder *holder = InputHolder::instance())
        holder->endWait();
}

bool WaitInputGuard::isHolding()
{
    InputHolder *holder = InputHolder::instance();
    return holder && holder->isHolding();
}

void WaitInputGuard::runInOrder(QObject *context, std::function<void()> work)
{
    if (InputHolder *holder = InputHolder::instance())
        holder->runInOrder(context, std::move(work));
    else
        work();
}

bool WaitInputGuard::isDropped(int eventType)
{
    switch (eventType) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

void WaitInputGuard::noteBoxShown(QObject *box, BoxKind kind)
{
    if (InputHolder *holder = InputHolder::instance())
        holder->noteBoxShown(box, kind);
}

void WaitInputGuard::noteBoxClosed(QObject *box)
{
    if (InputHolder *holder = InputHolder::instance())
        holder->noteBoxClosed(box);
}

bool WaitInputGuard::isReadingBox()
{
    InputHolder *holder = InputHolder::instance();
    return holder && (holder->isUnreadBox(holder->now()) || holder->inDroppedSequence(holder->now()));
}

bool WaitInputGuard::isQuestionOpen()
{
    InputHolder *holder = InputHolder::instance();
    return holder && holder->isQuestionOpen();
}

QObject *WaitInputGuard::openQuestion()
{
    InputHolder *holder = InputHolder::instance();
    return holder ? holder->openQuestion() : nullptr;
}

void WaitInputGuard::noteKeyArrived(unsigned long stamp)
{
    if (InputHolder *holder = InputHolder::instance())
        holder->noteKeyArrived(stamp);
}

WaitRules::Facts WaitInputGuard::facts()
{
    InputHolder *holder = InputHolder::instance();
    return holder ? holder->facts(holder->pressOf({}, holder->now())) : WaitRules::Facts();
}

void WaitInputGuard::setDropNotice(std::function<void(int keys, int clicks, bool sameRun)> notice)
{
    if (InputHolder *holder = InputHolder::instance())
        holder->setDropNotice(std::move(notice));
}
