#include "MorviUI/AtSpiRole.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QPointer>

namespace morvi {

namespace {

    // Where the bridge answers for every object: one handler for the path and all below it, each
    // object at <path>/<its unique id>. The same names AtSpiStateSignal sends its signals by.
    const QString kObjects = QStringLiteral("/org/a11y/atspi/accessible");
    const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");

    // Answers GetRole, GetRoleName and GetLocalizedRoleName for an object whose interface has an
    // AtSpiRole, and hands every other message to the bridge's own handler. A child of that handler,
    // so it goes when the bridge does (and its registration with it).
    class RoleAnswers final : public QDBusVirtualObject {
        Q_OBJECT
    public:
        explicit RoleAnswers(QDBusVirtualObject* bridge)
            : QDBusVirtualObject(bridge)
            , m_bridge(bridge)
        {
        }

        QString introspect(const QString& path) const override
        {
            return m_bridge ? m_bridge->introspect(path) : QString();
        }

        bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
        {
            if (const AtSpiRole* role = roleAsked(message)) {
                const bool number = message.member() == QStringLiteral("GetRole");
                connection.send(message.createReply(
                    number ? QVariant::fromValue(role->atSpiRole()) : QVariant(role->atSpiRoleName())));
                return true;
            }
            return m_bridge && m_bridge->handleMessage(message, connection);
        }

    private:
        static const AtSpiRole* roleAsked(const QDBusMessage& message)
        {
            if (message.type() != QDBusMessage::MethodCallMessage || message.interface() != kAccessible)
                return nullptr;
            const QString member = message.member();
            if (member != QStringLiteral("GetRole") && member != QStringLiteral("GetRoleName")
                && member != QStringLiteral("GetLocalizedRoleName"))
                return nullptr;
            const QString path = message.path();
            if (!path.startsWith(kObjects + QLatin1Char('/')))
                return nullptr;
            bool isNumber = false;
            const uint id = path.mid(kObjects.size() + 1).toUInt(&isNumber);
            if (!isNumber)
                return nullptr;
            const auto* role = dynamic_cast<const AtSpiRole*>(QAccessible::accessibleInterface(id));
            return role && role->atSpiRole() != 0 ? role : nullptr;
        }

        QPointer<QDBusVirtualObject> m_bridge;
    };

} // namespace

void answerAtSpiRoles()
{
    if (!QAccessible::isActive())
        return;
    QDBusConnection bus(QStringLiteral("a11y"));
    if (!bus.isConnected())
        return;
    auto* registered = qobject_cast<QDBusVirtualObject*>(bus.objectRegisteredAt(kObjects));
    if (!registered || qobject_cast<RoleAnswers*>(registered))
        return;
    auto* answers = new RoleAnswers(registered);
    bus.unregisterObject(kObjects);
    if (!bus.registerVirtualObject(kObjects, answers, QDBusConnection::SubPath)) {
        // The bridge's handler goes back where it was, and keeps answering alone.
        delete answers;
        bus.registerVirtualObject(kObjects, registered, QDBusConnection::SubPath);
    }
}

} // namespace morvi

#include "AtSpiRole.moc"
