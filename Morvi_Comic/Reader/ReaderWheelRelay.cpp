#include "Morvi_Comic/Reader/ReaderWheelRelay.h"

#include <QQuickWindow>
#include <QWheelEvent>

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

void ReaderWheelRelay::watch(QQuickWindow* window)
{
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

bool ReaderWheelRelay::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel || watched != m_window || !m_enabled || !m_target || !m_target->isVisible())
        return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    const QPointF at = m_target->mapFromScene(wheel->position());
    if (!m_target->contains(at))
        return false;
    Q_EMIT turned(at, wheel->angleDelta(), wheel->pixelDelta(), int(wheel->modifiers()));
    wheel->accept();
    return true;
}

} // namespace morvi
