#include "MorviUI/AlertAnnouncer.h"

#include <QAccessible>

namespace morvi {

AlertAnnouncer::AlertAnnouncer(QObject* parent)
    : QObject(parent)
{
}

void AlertAnnouncer::setTarget(QQuickItem* target)
{
    if (m_target == target)
        return;
    m_target = target;
    Q_EMIT targetChanged();
}

void AlertAnnouncer::announce()
{
    if (!m_target || !QAccessible::isActive())
        return;
    QAccessibleEvent event(m_target.data(), QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

} // namespace morvi
