#include "KeyboardRelay.h"

#include "WaitInputGuard.h"
#include "WaitRules.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QVariant>
#include <QWindow>

#include <algorithm>

#if __has_include(<xcb/xcb.h>) && QT_CONFIG(xcb)
#include <xcb/xcb.h>
#define VR_KEYBOARD_RELAY 1
#endif

KeyboardRelay::KeyboardRelay(QGuiApplication *application)
    : QObject(application)
{
    m_limit.setSingleShot(true);
    m_limit.setInterval(WaitRules::kKeyboardArrivalLimitMs);
    connect(&m_limit, &QTimer::timeout, this, &KeyboardRelay::keyboardLate);
    m_clock.start();
    application->installEventFilter(this);
    connect(application, &QGuiApplication::focusWindowChanged, this, [this](QWindow *window) {
        if (!m_held.empty() && window && window->isVisible()
            && (m_toNextWindow || window == QGuiApplication::modalWindow()))
            sendHeld(window);
    });
}

namespace {
QPointer<KeyboardRelay> g_relay;
}

bool KeyboardRelay::isHolding()
{
    // Keys sent to a window that went meanwhile never come back: past the limit they are no longer waited for.
    return g_relay
        && (!g_relay->m_held.empty()
            || (g_relay->m_inFlight > 0 && !g_relay->m_sentAt.hasExpired(WaitRules::kKeyboardArrivalLimitMs)));
}

void KeyboardRelay::install(QGuiApplication *application, std::function<void(int keys)> dropped)
{
#ifdef VR_KEYBOARD_RELAY
    if (!application || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *relay = new KeyboardRelay(application);
    g_relay = relay;
    relay->m_dropped = std::move(dropped);
    application->installNativeEventFilter(relay);
#else
    Q_UNUSED(application)
    Q_UNUSED(dropped)
#endif
}

#ifdef VR_KEYBOARD_RELAY
namespace {

const xcb_key_press_event_t *keyOf(const QByteArray &event)
{
    return reinterpret_cast<const xcb_key_press_event_t *>(event.constData());
}

bool isPress(const QByteArray &event)
{
    return (keyOf(event)->response_type & 0x7f) == XCB_KEY_PRESS;
}

/** The key event as the X server sent it, 32 bytes, to keep or send again. */
QByteArray eventBytes(const xcb_key_press_event_t *key)
{
    return QByteArray(reinterpret_cast<const char *>(key), int(sizeof(xcb_key_press_event_t)));
}

/** Qt's key event is the one the X server sent: the same press or release, time and key. */
bool isSameKey(const QByteArray &event, const QKeyEvent *key)
{
    return isPress(event) == (key->type() != QEvent::KeyRelease) && keyOf(event)->time == key->timestamp()
        && keyOf(event)->detail == key->nativeScanCode();
}

} // namespace
#endif

bool KeyboardRelay::isGoneWindow(quint32 windowId)
{
    // The program gets keys only at X windows it made, and all but those of its windows never take the keyboard.
    const QWindowList windows = QGuiApplication::allWindows();
    return std::none_of(windows.begin(), windows.end(),
        [windowId](QWindow *window) { return window->handle() && window->winId() == windowId; });
}

bool KeyboardRelay::isWithin(const QWindow *window, const QWindow *owner)
{
    return window == owner || owner->isAncestorOf(window, QWindow::IncludeTransients);
}

bool KeyboardRelay::isBlockedWhileFormOpens(quint32 windowId) const
{
    // A form to type into, or a box or question: there the input guard judges each key by when it came, and a key
    // typed before the box could be read never answers it, nor goes into the form beneath.
    QWindow *form = QGuiApplication::modalWindow();
    if (!form || !form->isVisible() || QGuiApplication::focusWindow() == form
        || !form->property("prpReadFirst").isValid())
        return false;
    for (QWindow *window : QGuiApplication::allWindows()) {
        if (!window->handle() || window->winId() != windowId)
            continue;
        // A window the form stands over, not one of its own.
        return !isWithin(window, form);
    }
    return false;
}

bool KeyboardRelay::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result)
{
    Q_UNUSED(result)
#ifdef VR_KEYBOARD_RELAY
    if (eventType != "xcb_generic_event_t")
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    const quint8 type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    // A key sent again comes back marked as sent: it goes on to the form.
    if (event->response_type & 0x80) {
        if (m_inFlight > 0)
            --m_inFlight;
        return false;
    }
    // Keys sent to a window that went meanwhile never come back: the keys after them go on their own way.
    if (m_inFlight > 0 && m_sentAt.hasExpired(WaitRules::kKeyboardArrivalLimitMs))
        m_inFlight = 0;
    auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
    WaitInputGuard::noteKeyArrived(key->time);
    const bool gone = isGoneWindow(key->event);
    if (m_held.empty() && m_inFlight == 0 && !gone && !isBlockedWhileFormOpens(key->event)) {
        // On its way to the window until Qt hands it there: a form that shows meanwhile blocks it (see takeBack).
        forgetPastTheLimit(m_passed);
        m_passed.push_back({eventBytes(key), m_clock.elapsed()});
        // First among the application's filters, so that it sees every key Qt hands to a window.
        qGuiApp->installEventFilter(this);
        return false;
    }
    if (gone && m_held.empty() && m_inFlight == 0)
        m_toNextWindow = true;
    m_held.push_back(eventBytes(key));
    QWindow *focus = QGuiApplication::focusWindow();
    if (m_inFlight > 0) {
        // Typed after the keyboard arrived, while earlier keys are on their way back: it follows them.
        sendHeld(focus);
    } else if (m_toNextWindow && focus && focus->isVisible()) {
        // The keyboard has already arrived where it went from the window that has gone.
        sendHeld(focus);
    } else if (!m_limit.isActive()) {
        m_limit.start();
    }
    return true;
#else
    Q_UNUSED(eventType)
    Q_UNUSED(message)
    return false;
#endif
}

void KeyboardRelay::sendHeld(QWindow *window)
{
    m_limit.stop();
    m_askedAgain = false;
    // The keys taken back have reached their blocked window by now: only the copies sent again come.
    m_takenBack.clear();
#ifdef VR_KEYBOARD_RELAY
    // Keys of a window that has gone go to no window but the one that has the keyboard now.
    const quint32 fallback = m_toNextWindow ? 0 : m_sentTo;
    m_toNextWindow = false;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const quint32 target = window && window->handle() ? quint32(window->winId()) : fallback;
    if (!x11 || target == 0 || isGoneWindow(target)) {
        // Nowhere to go: told, as a key that went nowhere always is.
        dropHeld();
        return;
    }
    m_sentTo = target;
    m_sentAt.start();
    xcb_connection_t *connection = x11->connection();
    for (QByteArray &held : m_held) {
        auto *key = reinterpret_cast<xcb_key_press_event_t *>(held.data());
        key->event = target;
        xcb_send_event(connection, 0, target, XCB_EVENT_MASK_NO_EVENT, held.constData());
        ++m_inFlight;
    }
    xcb_flush(connection);
#else
    Q_UNUSED(window)
#endif
    m_held.clear();
}

void KeyboardRelay::dropHeld()
{
    m_limit.stop();
    m_askedAgain = false;
    m_toNextWindow = false;
#ifdef VR_KEYBOARD_RELAY
    const int presses = int(std::count_if(m_held.begin(), m_held.end(), isPress));
    m_held.clear();
    if (presses > 0 && m_dropped)
        m_dropped(presses);
#endif
}

void KeyboardRelay::keyboardLate()
{
    QWindow *focus = QGuiApplication::focusWindow();
    QWindow *target = QGuiApplication::modalWindow() ? QGuiApplication::modalWindow() : focus;
    const bool focusInTarget = !focus || !target || isWithin(focus, target);
    // Qt hands a key to the window that has the keyboard, whichever the X server names: sent now, the keys would go to
    // the window the form blocks, which drops them unseen.
    if (!focusInTarget && target->isVisible()) {
        if (!m_askedAgain) {
            m_askedAgain = true;
            target->requestActivate();
            m_limit.start();
            return;
        }
        dropHeld();
        return;
    }
    sendHeld(target);
}

void KeyboardRelay::takeBack(QWindow *window)
{
#ifdef VR_KEYBOARD_RELAY
    if (m_passed.empty() || !window->handle() || !isBlockedWhileFormOpens(quint32(window->winId())))
        return;
    const quint32 windowId = quint32(window->winId());
    std::vector<QByteArray> back;
    for (auto passed = m_passed.begin(); passed != m_passed.end();) {
        if (keyOf(passed->event)->event != windowId) {
            ++passed;
            continue;
        }
        // The release of a key the window had stays there: the form gets no release of a key it never had.
        const quint8 code = keyOf(passed->event)->detail;
        if (isPress(passed->event) || std::any_of(back.begin(), back.end(), [code](const QByteArray &taken) {
                return isPress(taken) && keyOf(taken)->detail == code;
            })) {
            back.push_back(passed->event);
            m_takenBack.push_back(*passed);
        }
        passed = m_passed.erase(passed);
    }
    if (back.empty())
        return;
    // Typed before any key held now: they go first.
    m_held.insert(m_held.begin(), back.begin(), back.end());
    if (!m_limit.isActive())
        m_limit.start();
#else
    Q_UNUSED(window)
#endif
}

bool KeyboardRelay::eventFilter(QObject *watched, QEvent *event)
{
#ifdef VR_KEYBOARD_RELAY
    const QEvent::Type type = event->type();
    if (!watched->isWindowType())
        return false;
    if (type == QEvent::WindowBlocked) {
        takeBack(static_cast<QWindow *>(watched));
        return false;
    }
    if (type == QEvent::Show) {
        connect(static_cast<QWindow *>(watched), &QWindow::visibleChanged, this, &KeyboardRelay::onVisibleChanged,
            Qt::UniqueConnection);
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    auto *window = static_cast<QWindow *>(watched);
    const quint32 windowId = window->handle() ? quint32(window->winId()) : 0;
    forgetPastTheLimit(m_takenBack);
    const auto taken = std::find_if(m_takenBack.begin(), m_takenBack.end(), [key, windowId](const SeenKey &seen) {
        return isSameKey(seen.event, key) && keyOf(seen.event)->event == windowId;
    });
    if (taken != m_takenBack.end()) {
        // Its copy goes to the form: here it would be a second one, or run a shortcut of the window beneath the form.
        if (type == QEvent::ShortcutOverride)
            event->accept();
        else
            m_takenBack.erase(taken);
        return true;
    }
    // Qt hands keys over in the order they came: the ones before it have gone their way.
    const auto passed = std::find_if(
        m_passed.begin(), m_passed.end(), [key](const SeenKey &seen) { return isSameKey(seen.event, key); });
    if (passed != m_passed.end())
        m_passed.erase(m_passed.begin(), passed + 1);
#else
    Q_UNUSED(watched)
    Q_UNUSED(event)
#endif
    return false;
}

void KeyboardRelay::onVisibleChanged(bool visible)
{
    auto *closing = qobject_cast<QWindow *>(sender());
    if (!visible && closing)
        handOverKeyboard(closing);
}

void KeyboardRelay::handOverKeyboard(QWindow *closing)
{
#ifdef VR_KEYBOARD_RELAY
    // Only a window that has the keyboard loses it by closing; the window it stood over takes it, unless that one is
    // hidden or another form that stays stands over it: there the window manager decides.
    QWindow *beneath = closing->transientParent();
    if (QGuiApplication::focusWindow() != closing || !beneath || !beneath->isVisible() || !beneath->handle()
        || !closing->handle())
        return;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window != closing && window->isVisible() && window->isModal() && !isWithin(beneath, window))
            return;
    }
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    // Sent ahead of the unmapping, which Qt requests after this: the X server moves the keyboard first.
    xcb_set_input_focus(x11->connection(), XCB_INPUT_FOCUS_PARENT, xcb_window_t(beneath->winId()), XCB_CURRENT_TIME);
#else
    Q_UNUSED(closing)
#endif
}

void KeyboardRelay::forgetPastTheLimit(std::vector<SeenKey> &keys) const
{
    const qint64 now = m_clock.elapsed();
    keys.erase(std::remove_if(keys.begin(), keys.end(),
                   [now](const SeenKey &seen) { return now - seen.at > WaitRules::kKeyboardArrivalLimitMs; }),
        keys.end());
}
