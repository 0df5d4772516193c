#include "KeyboardRelay.h"

#include "WaitInputGuard.h"
#include "WaitRules.h"

#include <QGuiApplication>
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
    connect(&m_limit, &QTimer::timeout, this, [this] {
        sendHeld(QGuiApplication::modalWindow() ? QGuiApplication::modalWindow() : QGuiApplication::focusWindow());
    });
    connect(application, &QGuiApplication::focusWindowChanged, this, [this](QWindow *window) {
        if (!m_held.empty() && window && window->isVisible()
            && (m_toNextWindow || window == QGuiApplication::modalWindow()))
            sendHeld(window);
    });
}

void KeyboardRelay::install(QGuiApplication *application, std::function<void(int keys)> dropped)
{
#ifdef VR_KEYBOARD_RELAY
    if (!application || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *relay = new KeyboardRelay(application);
    relay->m_dropped = std::move(dropped);
    application->installNativeEventFilter(relay);
#else
    Q_UNUSED(application)
    Q_UNUSED(dropped)
#endif
}

bool KeyboardRelay::isGoneWindow(quint32 windowId)
{
    // The program gets keys only at X windows it made, and all but those of its windows never take the keyboard.
    const QWindowList windows = QGuiApplication::allWindows();
    return std::none_of(windows.begin(), windows.end(),
        [windowId](QWindow *window) { return window->handle() && window->winId() == windowId; });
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
        for (QWindow *owner = window; owner; owner = owner->transientParent()) {
            if (owner == form)
                return false;
        }
        return true;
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
    if (m_held.empty() && m_inFlight == 0 && !gone && !isBlockedWhileFormOpens(key->event))
        return false;
    if (gone && m_held.empty() && m_inFlight == 0)
        m_toNextWindow = true;
    m_held.emplace_back(reinterpret_cast<const char *>(key), int(sizeof(xcb_key_press_event_t)));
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
#ifdef VR_KEYBOARD_RELAY
    // Keys of a window that has gone go to no window but the one that has the keyboard now.
    const quint32 fallback = m_toNextWindow ? 0 : m_sentTo;
    m_toNextWindow = false;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const quint32 target = window && window->handle() ? quint32(window->winId()) : fallback;
    if (!x11 || target == 0 || isGoneWindow(target)) {
        // Nowhere to go: told, as a key that went nowhere always is.
        const int presses = int(std::count_if(
            m_held.begin(), m_held.end(), [](const QByteArray &held) { return (held.at(0) & 0x7f) == XCB_KEY_PRESS; }));
        m_held.clear();
        if (presses > 0 && m_dropped)
            m_dropped(presses);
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
