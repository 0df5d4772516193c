#pragma once

// What the tests of the screens at large fonts and small screens ask of a window: each field, box,
// button and text can be brought into sight, and no control is drawn over another.

#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <utility>

namespace LayoutChecks {

/** A field, a choice box or a button: what the operator must see and reach. Its own parts (a box's
 *  indicator, a field's text) are its own business. */
inline bool isControl(const QQuickItem *item)
{
    return item->inherits("QQuickAbstractButton") || item->inherits("QQuickTextInput")
        || item->inherits("QQuickTextEdit") || item->inherits("QQuickTextField") || item->inherits("QQuickTextArea")
        || item->inherits("QQuickComboBox") || item->inherits("QQuickSpinBox")
        || (!item->objectName().isEmpty() && item->metaObject()->indexOfSignal("clicked()") >= 0);
}

inline bool isText(const QQuickItem *item)
{
    return item->inherits("QQuickText") && !item->property("text").toString().trimmed().isEmpty();
}

inline QString nameOf(const QQuickItem *item)
{
    if (!item->objectName().isEmpty())
        return item->objectName();
    const QString text = item->property("text").toString();
    return text.isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : QStringLiteral("\"%1\"").arg(text);
}

inline QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

inline QString placeText(const QRectF &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

/** inner within outer, give or take a pixel of rounding. */
inline bool within(const QRectF &inner, const QRectF &outer)
{
    return inner.left() >= outer.left() - 1 && inner.top() >= outer.top() - 1 && inner.right() <= outer.right() + 1
        && inner.bottom() <= outer.bottom() + 1;
}

/** A bar for that direction that the operator sees: the flickable's own, its scroll view's, or that of the
 *  view it follows (a table's header follows the table). */
inline bool hasBarInSight(const QQuickItem *flickable, Qt::Orientation orientation)
{
    QList<const QQuickItem *> owners {flickable};
    if (flickable->parentItem() && flickable->parentItem()->inherits("QQuickScrollView"))
        owners << flickable->parentItem();
    if (const auto *followed = flickable->property("syncView").value<QQuickItem *>())
        owners << followed;
    for (const QQuickItem *owner : owners) {
        for (const QQuickItem *child : owner->childItems()) {
            if (!child->inherits("QQuickScrollBar") || child->property("orientation").toInt() != int(orientation))
                continue;
            // A bar shown only while it is used draws its handle see-through meanwhile.
            const auto *handle = child->property("contentItem").value<QQuickItem *>();
            if (child->isVisible() && child->opacity() > 0 && child->width() > 0 && child->height() > 0 && handle
                && handle->isVisible() && handle->opacity() > 0)
                return true;
        }
    }
    return false;
}

/**
 * Why the item cannot be brought into sight, empty when it can: it must lie inside the window and every
 * clipping item around it, or inside the content of a flickable that scrolls to it with a bar in sight
 * for each direction it needs, the flickable itself lying wholly in sight.
 */
inline QString whyOutOfReach(const QQuickItem *item)
{
    QRectF needed = sceneRect(item);
    const QQuickItem *below = item;
    for (const QQuickItem *above = item->parentItem(); above; below = above, above = above->parentItem()) {
        const bool scrolled
            = above->inherits("QQuickFlickable") && below == above->property("contentItem").value<QQuickItem *>();
        if (scrolled) {
            const QRectF inContent = below->mapRectFromScene(needed);
            const QRectF content(above->property("originX").toReal(), above->property("originY").toReal(),
                std::max(above->property("contentWidth").toReal(), above->width()),
                std::max(above->property("contentHeight").toReal(), above->height()));
            if (!within(inContent, content))
                return QStringLiteral("past the content of %1 (%2)").arg(nameOf(above), placeText(content));
            const QRectF shown(above->property("contentX").toReal(), above->property("contentY").toReal(),
                above->width(), above->height());
            // An item as large as the view's room within its margins (a text area that is the view's content)
            // is never wholly in sight.
            const qreal roomAcross
                = above->width() - above->property("leftMargin").toReal() - above->property("rightMargin").toReal();
            const qreal roomDown
                = above->height() - above->property("topMargin").toReal() - above->property("bottomMargin").toReal();
            const bool acrossHidden = inContent.width() < roomAcross - 1
                && (inContent.left() < shown.left() - 1 || inContent.right() > shown.right() + 1);
            const bool downHidden = inContent.height() < roomDown - 1
                && (inContent.top() < shown.top() - 1 || inContent.bottom() > shown.bottom() + 1);
            if (acrossHidden && !hasBarInSight(above, Qt::Horizontal))
                return QStringLiteral("across %1 with no bar in sight").arg(nameOf(above));
            if (downHidden && !hasBarInSight(above, Qt::Vertical))
                return QStringLiteral("down %1 with no bar in sight").arg(nameOf(above));
            // From here on the whole view must be in sight.
            needed = sceneRect(above);
        } else if (above->clip() && !within(needed, sceneRect(above))) {
            return QStringLiteral("cut by %1 (%2)").arg(nameOf(above), placeText(sceneRect(above)));
        }
    }
    const QQuickWindow *window = item->window();
    if (window && !within(needed, QRectF(0, 0, window->width(), window->height())))
        return QStringLiteral("past the window's edge (%1x%2)").arg(window->width()).arg(window->height());
    return {};
}

/** The part of the item that is drawn: clipped by the items and flickable views around it. */
inline QRectF drawnRect(const QQuickItem *item)
{
    QRectF drawn = sceneRect(item);
    for (const QQuickItem *above = item->parentItem(); above; above = above->parentItem()) {
        if (above->clip())
            drawn = drawn.intersected(sceneRect(above));
    }
    return drawn;
}

/** The visible controls and texts under root, in the order of the item tree. */
inline void collect(QQuickItem *root, QList<QQuickItem *> &controls, QList<QQuickItem *> &texts)
{
    if (!root || !root->isVisible() || root->opacity() <= 0)
        return;
    if (isControl(root)) {
        if (root->width() > 0 && root->height() > 0)
            controls << root;
        return;
    }
    if (isText(root) && root->width() > 0)
        texts << root;
    for (QQuickItem *child : root->childItems())
        collect(child, controls, texts);
}

/** Each control or text under root that cannot be brought into sight, with where it is and why. */
inline QStringList outOfReach(QQuickItem *root)
{
    QList<QQuickItem *> controls;
    QList<QQuickItem *> texts;
    collect(root, controls, texts);
    QStringList problems;
    for (const QQuickItem *item : controls + texts) {
        const QString why = whyOutOfReach(item);
        if (!why.isEmpty())
            problems << QStringLiteral("%1 at %2: %3").arg(nameOf(item), placeText(sceneRect(item)), why);
    }
    return problems;
}

/** Each pair of controls under root drawn over one another. */
inline QStringList overlapping(QQuickItem *root)
{
    QList<QQuickItem *> controls;
    QList<QQuickItem *> texts;
    collect(root, controls, texts);
    QList<std::pair<const QQuickItem *, QRectF>> drawn;
    for (const QQuickItem *control : qAsConst(controls)) {
        const QRectF rect = drawnRect(control);
        if (rect.width() > 0 && rect.height() > 0)
            drawn.append({control, rect});
    }
    QStringList problems;
    for (int i = 0; i < drawn.size(); ++i) {
        for (int j = i + 1; j < drawn.size(); ++j) {
            const QRectF common = drawn.at(i).second.intersected(drawn.at(j).second);
            if (common.width() > 1 && common.height() > 1)
                problems << QStringLiteral("%1 over %2 at %3")
                                .arg(nameOf(drawn.at(j).first), nameOf(drawn.at(i).first), placeText(common));
        }
    }
    return problems;
}

/** Each text under root shown cut: elided, or wider than the room it is given (a word longer than a
 *  wrapped label's line runs past it). */
inline QStringList cutTexts(QQuickItem *root)
{
    QList<QQuickItem *> controls;
    QList<QQuickItem *> texts;
    collect(root, controls, texts);
    QStringList problems;
    for (const QQuickItem *text : qAsConst(texts)) {
        const bool wraps = text->property("wrapMode").toInt() != 0;
        const qreal needed = wraps ? text->property("contentWidth").toReal() : text->implicitWidth();
        if (text->property("truncated").toBool() || needed > text->width() + 1)
            problems << QStringLiteral("%1 cut: needs %2 of %3").arg(nameOf(text)).arg(needed).arg(text->width());
    }
    return problems;
}

/** Where a text's letters are drawn in the scene, within its item as it aligns them. */
inline QRectF letterRect(const QQuickItem *text)
{
    const qreal width = std::min(text->property("contentWidth").toReal(), text->width());
    const qreal height = std::min(text->property("contentHeight").toReal(), text->height());
    const int align = text->property("horizontalAlignment").toInt();
    const int valign = text->property("verticalAlignment").toInt();
    const qreal x = (align & Qt::AlignRight) ? text->width() - width
        : (align & Qt::AlignHCenter)         ? (text->width() - width) / 2
                                             : 0;
    const qreal y = (valign & Qt::AlignBottom) ? text->height() - height
        : (valign & Qt::AlignVCenter)          ? (text->height() - height) / 2
                                               : 0;
    QRectF drawn = text->mapRectToScene(QRectF(x, y, width, height));
    for (const QQuickItem *above = text->parentItem(); above; above = above->parentItem()) {
        if (above->clip())
            drawn = drawn.intersected(sceneRect(above));
    }
    return drawn;
}

/** Whether the item lies in a popup, drawn over the window's own items. */
inline bool inPopup(const QQuickItem *item)
{
    for (const QQuickItem *above = item; above; above = above->parentItem()) {
        if (above->inherits("QQuickOverlay"))
            return true;
    }
    return false;
}

/** Each text under root (not a control's own caption) that a control is drawn over; a popup's texts
 *  cover the window's controls. */
inline QStringList textsUnderControls(QQuickItem *root)
{
    QList<QQuickItem *> controls;
    QList<QQuickItem *> texts;
    collect(root, controls, texts);
    QStringList problems;
    for (const QQuickItem *control : qAsConst(controls)) {
        const QRectF over = drawnRect(control);
        for (const QQuickItem *text : qAsConst(texts)) {
            if (inPopup(control) != inPopup(text))
                continue;
            const QRectF common = over.intersected(letterRect(text));
            if (common.width() > 1 && common.height() > 1)
                problems << QStringLiteral("%1 over %2 at %3").arg(nameOf(control), nameOf(text), placeText(common));
        }
    }
    return problems;
}

} // namespace LayoutChecks

/**
 * Drops the offscreen platform's notice that it cannot hand a shown window's size limits on to a window
 * system, given whenever they change (fitting a window onto its screen may lower them); every other
 * message goes on to the test's handler.
 */
class SizeHintsNoticeFilter
{
public:
    SizeHintsNoticeFilter() { s_next = qInstallMessageHandler(&filter); }
    ~SizeHintsNoticeFilter() { qInstallMessageHandler(s_next); }
    Q_DISABLE_COPY(SizeHintsNoticeFilter)

private:
    static void filter(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (!text.contains(QLatin1String("does not support propagateSizeHints")))
            s_next(type, context, text);
    }
    static inline QtMessageHandler s_next = nullptr;
};
