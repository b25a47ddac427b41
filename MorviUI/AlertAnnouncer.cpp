/*
 * Raises an accessibility alert on the target item, handing the event to a process-wide test sink
 * when one is set and to Qt otherwise.
 */
#include "MorviUI/AlertAnnouncer.h"

#include <QAccessible>

namespace morvi {

namespace {

AlertAnnouncer::Sink& testSink()
{
    static AlertAnnouncer::Sink sink;
    return sink;
}

} // namespace

void AlertAnnouncer::setSinkForTesting(Sink sink)
{
    testSink() = std::move(sink);
}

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
    if (!m_target)
        return;
    QAccessibleEvent event(m_target.data(), QAccessible::Alert);
    // Comes before the isActive() check, so a sink receives the event even while accessibility is
    // off.
    if (testSink()) {
        testSink()(event);
        return;
    }
    if (QAccessible::isActive())
        QAccessible::updateAccessibility(&event);
}

} // namespace morvi
