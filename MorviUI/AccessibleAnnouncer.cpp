#include "MorviUI/AccessibleAnnouncer.h"
#include "MorviUI/PasswordFieldAccessible.h"

#include <QAccessible>
#include <QQuickItem>

namespace morvi {

AccessibleAnnouncer::AccessibleAnnouncer(QObject* parent)
    : QObject(parent)
{
}

void AccessibleAnnouncer::focusMoved(QQuickItem* item)
{
    if (!item || !QAccessible::isActive() || !item->isVisible())
        return;
    QAccessibleEvent event(item, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void AccessibleAnnouncer::describePasswordField(QQuickItem* field)
{
    PasswordFieldAccessible::takeOver(field);
}

} // namespace morvi
