#include "WindowFit.h"

#include "voreldebug.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace {
const QString kLogTag = QStringLiteral("WINDOWFIT");
}

QRect WindowFit::fitted(const QRect &client, const QMargins &frame, const QRect &available)
{
    if (!available.isValid() || client.isEmpty())
        return client;
    const int width = std::max(1, std::min(client.width(), available.width() - frame.left() - frame.right()));
    const int height = std::max(1, std::min(client.height(), available.height() - frame.top() - frame.bottom()));
    // The client's place that keeps the frame inside: the left and top edges win where both cannot hold.
    const int lowestX = available.left() + frame.left();
    const int highestX = available.left() + available.width() - frame.right() - width;
    const int lowestY = available.top() + frame.top();
    const int highestY = available.top() + available.height() - frame.bottom() - height;
    const int x = std::max(lowestX, std::min(client.x(), highestX));
    const int y = std::max(lowestY, std::min(client.y(), highestY));
    return QRect(x, y, width, height);
}

void WindowFit::watchApplication()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || application->findChild<WindowFit *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    application->installEventFilter(new WindowFit(application));
}

void WindowFit::fitNow(QWindow *window)
{
    QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        return;
    const QRect client = window->geometry();
    const QRect place = fitted(client, window->frameMargins(), screen->availableGeometry());
    if (place == client)
        return;
    logInfo(kLogTag, window,
        QStringLiteral("window \"%1\" placed on the screen: %2,%3 %4x%5")
            .arg(window->title(), QString::number(place.x()), QString::number(place.y()),
                QString::number(place.width()), QString::number(place.height())));
    // A form of a fixed size, or a window whose smallest size is larger than the room, may have to be
    // smaller than it was drawn on a small screen. A window the operator may size keeps its largest size:
    // moved onto the screen, it can still be made larger there.
    const bool fixedSize = window->minimumSize() == window->maximumSize();
    if (window->minimumWidth() > place.width() || window->minimumHeight() > place.height())
        window->setMinimumSize(window->minimumSize().boundedTo(place.size()));
    if (fixedSize && (window->maximumWidth() > place.width() || window->maximumHeight() > place.height()))
        window->setMaximumSize(window->maximumSize().boundedTo(place.size()).expandedTo(window->minimumSize()));
    window->setGeometry(place);
}

bool WindowFit::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWindowType())
        return QObject::eventFilter(watched, event);
    auto *window = static_cast<QWindow *>(watched);
    if (event->type() == QEvent::Hide) {
        m_fitted.remove(window);
    } else if (event->type() == QEvent::Expose && window->isExposed() && !m_fitted.contains(window)) {
        // Exposed, the window has its frame from the window manager: only now is the whole size known.
        m_fitted.insert(window);
        if (!m_known.contains(window)) {
            m_known.insert(window);
            connect(window, &QObject::destroyed, this, [this, window] {
                m_fitted.remove(window);
                m_known.remove(window);
            });
        }
        fitNow(window);
    }
    return QObject::eventFilter(watched, event);
}
