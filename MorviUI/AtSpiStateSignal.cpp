#include "MorviUI/AtSpiStateSignal.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace {

// The "(so)" every AT-SPI event ends with: the application and object it refers to (none here).
struct AtSpiReference {
    QString service;
    QDBusObjectPath path;
};

QDBusArgument& operator<<(QDBusArgument& argument, const AtSpiReference& reference)
{
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, AtSpiReference& reference)
{
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(AtSpiReference)

namespace morvi {

void sendAtSpiStateChange(QAccessibleInterface* object, const QString& state, bool on)
{
    if (!object || !object->isValid() || !QAccessible::isActive())
        return;
    // The bridge names its connection to the accessibility bus "a11y"; a client matches an event
    // to the application by that connection and to the object by the bridge's path for it.
    const QDBusConnection bus(QStringLiteral("a11y"));
    if (!bus.isConnected())
        return;
    static const QMetaType registered = qDBusRegisterMetaType<AtSpiReference>();
    Q_UNUSED(registered);

    const QString path = QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(object));
    QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"),
        QStringLiteral("StateChanged"));
    const AtSpiReference none { bus.baseService(), QDBusObjectPath(QStringLiteral("/org/a11y/atspi/null")) };
    signal.setArguments({ state, on ? 1 : 0, 0, QVariant::fromValue(QDBusVariant(0)), QVariant::fromValue(none) });
    bus.send(signal);
}

} // namespace morvi
