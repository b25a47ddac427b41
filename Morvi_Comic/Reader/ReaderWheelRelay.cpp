/*
 * Sits as an event filter on whichever window currently shows the target item, so wheel turns and
 * Space are judged before that window delivers them. Both setTarget and the item's windowChanged
 * signal lead to watch, which moves the filter from one window to the next. eventFilter then
 * scrolls the flickable, sends the turn out as a signal, or passes a key to takePageKey. An event
 * that fails a check returns false and goes on its usual way.
 */
#include "Morvi_Comic/Reader/ReaderWheelRelay.h"

#include <QKeyEvent>

#include <QGuiApplication>
#include <QQuickWindow>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>

namespace morvi {

ReaderWheelRelay::ReaderWheelRelay(QObject* parent)
    : QObject(parent)
{
}

ReaderWheelRelay::~ReaderWheelRelay()
{
    watch(nullptr);
}

void ReaderWheelRelay::setTarget(QQuickItem* target)
{
    if (m_target == target)
        return;
    if (m_target)
        disconnect(m_target, nullptr, this, nullptr);
    m_target = target;
    if (m_target)
        connect(m_target, &QQuickItem::windowChanged, this, &ReaderWheelRelay::watch);
    // windowChanged reports later moves only, so the window the target is already in is taken
    // here. An item in no window yet gives null, and the filter waits for the signal.
    watch(m_target ? m_target->window() : nullptr);
    Q_EMIT targetChanged();
}

void ReaderWheelRelay::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Q_EMIT enabledChanged();
}

void ReaderWheelRelay::setFlickable(QQuickItem* flickable)
{
    if (m_flickable == flickable)
        return;
    m_flickable = flickable;
    Q_EMIT flickableChanged();
}

qreal ReaderWheelRelay::notchPixels() const
{
    return QGuiApplication::styleHints()->wheelScrollLines() * 24;
}

void ReaderWheelRelay::scroll(QPoint angleDelta, QPoint pixelDelta)
{
    // Each axis prefers its own pixels and falls back to the angle. With 3 scroll lines a notch is
    // 3 * 24 = 72 pixels, so an angle of -120 gives -72 and moves the content 72 further down.
    const qreal dy = pixelDelta.y() != 0 ? pixelDelta.y() : angleDelta.y() / 120.0 * notchPixels();
    const qreal dx = pixelDelta.x() != 0 ? pixelDelta.x() : angleDelta.x() / 120.0 * notchPixels();
    const auto move = [this](const char* position, const char* extent, qreal viewport, qreal by) {
        if (by == 0)
            return;
        // Content shorter than the viewport gives 0, which keeps the clamp's upper bound from
        // falling below its lower one. Content of 1000 in a view of 600 ends at 400, so 380 plus
        // 72 stops there.
        const qreal end = std::max<qreal>(m_flickable->property(extent).toReal() - viewport, 0);
        const qreal now = m_flickable->property(position).toReal();
        const qreal next = std::clamp<qreal>(now - by, 0, end);
        if (next != now)
            m_flickable->setProperty(position, next);
    };
    move("contentY", "contentHeight", m_flickable->height(), dy);
    move("contentX", "contentWidth", m_flickable->width(), dx);
}

void ReaderWheelRelay::watch(QQuickWindow* window)
{
    if (m_window == window)
        return;
    // The filter leaves the old window first; otherwise this object would go on receiving that
    // window's events too.
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

bool ReaderWheelRelay::takePageKey(QKeyEvent* key)
{
    if (key->key() != Qt::Key_Space || (key->modifiers() & ~Qt::ShiftModifier) != Qt::NoModifier)
        return false;
    // m_window and m_target are not null here: eventFilter has checked both. An item is not its
    // own ancestor, hence the separate comparison with the target.
    QQuickItem* focused = m_window->activeFocusItem();
    if (!focused || (focused != m_target && !m_target->isAncestorOf(focused)))
        return false;
    // The release too: a button that never saw the press does nothing with it, but nothing
    // below the reader is to see half a key either.
    if (key->type() == QEvent::KeyPress)
        Q_EMIT pageKey(key->modifiers() & Qt::ShiftModifier);
    key->accept();
    return true;
}

bool ReaderWheelRelay::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && watched == m_window && m_enabled && m_target
        && m_target->isVisible())
        return takePageKey(static_cast<QKeyEvent*>(event));
    if (event->type() != QEvent::Wheel || watched != m_window || !m_enabled || !m_target || !m_target->isVisible())
        return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    const QPointF at = m_target->mapFromScene(wheel->position());
    if (!m_target->contains(at))
        return false;
    // The turn is taken and `scrolled` sent even when the content already stands at its end.
    if (m_flickable && !(wheel->modifiers() & Qt::ControlModifier)) {
        scroll(wheel->angleDelta(), wheel->pixelDelta());
        Q_EMIT scrolled();
    } else
        Q_EMIT turned(at, wheel->angleDelta(), wheel->pixelDelta(), int(wheel->modifiers()));
    wheel->accept();
    return true;
}

} // namespace morvi
