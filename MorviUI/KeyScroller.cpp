#include "MorviUI/KeyScroller.h"

#include <QKeyEvent>
#include <QQuickWindow>

#include <algorithm>
#include <optional>

namespace morvi {

namespace {

// Flickable's flickableDirection: AutoFlickDirection, HorizontalFlick, VerticalFlick,
// HorizontalAndVerticalFlick.
constexpr int horizontalOnly = 1;

struct Span {
    qreal minY = 0;
    qreal maxY = 0;
};

Span spanOf(const QQuickItem* flickable)
{
    const qreal originY = flickable->property("originY").toReal();
    const qreal minY = originY - flickable->property("topMargin").toReal();
    const qreal maxY = originY + flickable->property("contentHeight").toReal()
        + flickable->property("bottomMargin").toReal() - flickable->height();
    return { minY, std::max(minY, maxY) };
}

bool scrollsVertically(const QQuickItem* item)
{
    if (!item->inherits("QQuickFlickable") || !item->isVisible() || !item->isEnabled()
        || !item->property("interactive").toBool())
        return false;
    if (item->property("flickableDirection").toInt() == horizontalOnly)
        return false;
    const Span span = spanOf(item);
    return span.maxY > span.minY + 0.5;
}

/// The outermost vertical scrolling container under `root` (itself excluded), breadth first, so a
/// feed is chosen over the rails inside it; only shown items are looked into.
QQuickItem* firstScrollingIn(QQuickItem* root)
{
    if (!root)
        return nullptr;
    QList<QQuickItem*> queue { root };
    while (!queue.isEmpty()) {
        QQuickItem* item = queue.takeFirst();
        if (item != root && scrollsVertically(item))
            return item;
        if (item->isVisible())
            queue.append(item->childItems());
    }
    return nullptr;
}

bool takesText(const QQuickItem* item)
{
    return item && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"));
}

} // namespace

KeyScroller::KeyScroller(QObject* parent)
    : QObject(parent)
{
}

void KeyScroller::setArea(QQuickItem* area)
{
    if (m_area == area)
        return;
    if (m_area)
        m_area->removeEventFilter(this);
    m_area = area;
    // Key events reach the area only when none of its items took them: Qt Quick hands an event
    // not accepted by the focused item on to each of its parents in turn.
    if (m_area)
        m_area->installEventFilter(this);
    Q_EMIT areaChanged();
}

std::optional<qreal> KeyScroller::contentYAfter(int key, qreal contentY, qreal viewport, qreal minY, qreal maxY)
{
    // A screenful keeps a strip of what was seen, so the eye finds its place.
    const qreal page = std::max(arrowStep, viewport - arrowStep);
    qreal wanted = contentY;
    switch (key) {
    case Qt::Key_PageDown:
        wanted += page;
        break;
    case Qt::Key_PageUp:
        wanted -= page;
        break;
    case Qt::Key_Down:
        wanted += arrowStep;
        break;
    case Qt::Key_Up:
        wanted -= arrowStep;
        break;
    default:
        return std::nullopt;
    }
    return std::clamp(wanted, minY, std::max(minY, maxY));
}

void KeyScroller::setContent(QQuickItem* content)
{
    if (m_content == content)
        return;
    m_content = content;
    Q_EMIT contentChanged();
}

QQuickItem* KeyScroller::scrollTarget(QQuickItem* focused, QQuickItem* area, QQuickItem* content)
{
    if (!area)
        return nullptr;
    // The container around the focused control, nearest first.
    for (QQuickItem* up = focused; up && up != area; up = up->parentItem()) {
        if (scrollsVertically(up))
            return up;
    }
    // Else the page's own, inside what has the focus (the page itself, most often), else inside
    // what the area shows.
    if (QQuickItem* inside = firstScrollingIn(focused))
        return inside;
    return firstScrollingIn(content);
}

bool KeyScroller::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_area || event->type() != QEvent::KeyPress || !m_area->window())
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    QQuickItem* focused = m_area->window()->activeFocusItem();
    // The arrows move the caret in a text box, even one that did not need them this time.
    if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && takesText(focused))
        return false;
    QQuickItem* target = scrollTarget(focused, m_area, m_content);
    if (!target)
        return false;
    const Span span = spanOf(target);
    const qreal contentY = target->property("contentY").toReal();
    const std::optional<qreal> wanted = contentYAfter(key->key(), contentY, target->height(), span.minY, span.maxY);
    if (!wanted)
        return false;
    if (!qFuzzyCompare(*wanted + 1, contentY + 1))
        target->setProperty("contentY", *wanted);
    const bool pageKey = key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp;
    if (pageKey && target->inherits("QQuickListView") && target->property("keyNavigationEnabled").toBool()) {
        // The first row in view becomes the current one (content coordinates start at contentY).
        // Asked in the middle of the view: on a wide window the rows keep a readable width in a
        // centred column, and the view's left edge is beside them.
        int first = -1;
        QMetaObject::invokeMethod(target, "indexAt", Q_RETURN_ARG(int, first),
            Q_ARG(double, target->property("contentX").toReal() + target->width() / 2), Q_ARG(double, *wanted + 1));
        if (first >= 0)
            target->setProperty("currentIndex", first);
    }
    key->accept();
    return true;
}

} // namespace morvi
