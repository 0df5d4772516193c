#include "WaitInputGuard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QWindow>

#include <list>
#include <memory>

namespace {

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

bool isKeyEvent(const QEvent *event)
{
    return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
}

/** A key held during a wait, or work that has to keep its place among them. */
struct HeldInput
{
    QPointer<QWindow> window;
    std::unique_ptr<QEvent> event;
    QPointer<QObject> context;
    std::function<void()> work;
};

/** The one filter of the application that holds input during waits and delivers it afterwards. */
class InputHolder : public QObject
{
public:
    explicit InputHolder(QCoreApplication *application)
        : QObject(application)
    {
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

    bool isHolding() const { return m_waits > 0 || !m_held.empty(); }

    void beginWait()
    {
        if (m_waits++ > 0)
            return;
        m_startKey = isCommandKey(m_downKey) ? m_downKey : KeyStroke();
        m_otherKeyCame = false;
    }

    void endWait()
    {
        if (--m_waits == 0)
            scheduleDelivery();
    }

    void runInOrder(QObject *context, std::function<void()> work)
    {
        if (!isHolding()) {
            work();
            return;
        }
        HeldInput input;
        input.context = context;
        input.work = std::move(work);
        hold(std::move(input));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!isKeyEvent(event)) {
            if (m_waits > 0 && WaitInputGuard::isDropped(event->type()))
                return true;
            return QObject::eventFilter(watched, event);
        }
        // Keys are held where they enter, at the window; one being delivered again passes.
        if (event == m_delivering || !watched->isWindowType())
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (!isHolding()) {
            noteDelivered(key);
            return QObject::eventFilter(watched, event);
        }
        if (m_waits > 0 && isRepeatOfStartKey(key))
            return true;
        if (key->type() == QEvent::KeyRelease && m_droppedReleases.removeOne(key->key()))
            return true;
        if (key->type() == QEvent::KeyPress)
            m_otherKeyCame = true;
        HeldInput input;
        input.window = static_cast<QWindow *>(watched);
        input.event.reset(event->clone());
        hold(std::move(input));
        return true;
    }

private:
    /** Queues input behind what is held; after the wait it is delivered in turn. */
    void hold(HeldInput input)
    {
        m_held.push_back(std::move(input));
        if (m_waits == 0)
            scheduleDelivery();
    }

    bool isRepeatOfStartKey(const QKeyEvent *key)
    {
        if (!m_startKey.isSet() || m_otherKeyCame || !(strokeOf(key) == m_startKey))
            return false;
        if (key->type() == QEvent::KeyPress && !key->isAutoRepeat())
            m_droppedReleases.append(key->key());
        return key->type() == QEvent::KeyPress || key->isAutoRepeat();
    }

    /** The key last pressed and not yet let go: the one whose handler may be starting a wait. */
    void noteDelivered(const QKeyEvent *key)
    {
        if (key->type() == QEvent::KeyPress)
            m_downKey = strokeOf(key);
        else if (!key->isAutoRepeat() && key->key() == m_downKey.key)
            m_downKey = KeyStroke();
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
        if (m_delivering)
            return;
        while (m_waits == 0 && !m_held.empty()) {
            HeldInput input = std::move(m_held.front());
            m_held.pop_front();
            if (input.work) {
                if (input.context)
                    input.work();
                continue;
            }
            // Typed ahead, a key goes where the keyboard is now: a form closed by the wait has
            // handed it back to the window under it.
            QWindow *target = QGuiApplication::focusWindow();
            if (!target && input.window && input.window->isVisible())
                target = input.window;
            if (!target)
                continue;
            const auto *key = static_cast<const QKeyEvent *>(input.event.get());
            noteDelivered(key);
            m_delivering = input.event.get();
            QCoreApplication::sendEvent(target, input.event.get());
            m_delivering = nullptr;
        }
        if (m_waits == 0)
            scheduleDelivery();
    }

    int m_waits = 0;
    std::list<HeldInput> m_held;
    KeyStroke m_downKey;
    KeyStroke m_startKey;
    bool m_otherKeyCame = false;
    QList<int> m_droppedReleases;
    QEvent *m_delivering = nullptr;
    bool m_deliveryScheduled = false;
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
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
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
