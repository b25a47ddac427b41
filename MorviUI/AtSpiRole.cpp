#include "MorviUI/AtSpiRole.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QPointer>

#include <algorithm>
#include <initializer_list>

namespace morvi {

namespace {

    // Where the bridge answers for every object: one handler for the path and all below it, each
    // object at <path>/<its unique id>. The same names AtSpiStateSignal sends its signals by.
    const QString kObjects = QStringLiteral("/org/a11y/atspi/accessible");
    const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");

    // Answers GetRole, GetRoleName and GetLocalizedRoleName for an object whose interface has an
    // AtSpiRole, and GetAttributes for one whose control has value words, and hands every other
    // message to the bridge's own handler. A child of that handler,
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
            if (const QString words = valueWordsAsked(message); !words.isEmpty()) {
                // The bridge gives a control of Qt Quick no attributes of its own on this Qt.
                QDBusArgument attributes;
                attributes.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
                attributes.beginMapEntry();
                attributes << QStringLiteral("valuetext") << words;
                attributes.endMapEntry();
                attributes.endMap();
                connection.send(message.createReply(QVariant::fromValue(attributes)));
                return true;
            }
            return m_bridge && m_bridge->handleMessage(message, connection);
        }

    private:
        // The interface a question about one object of the bridge's is asked of, or null.
        static QAccessibleInterface* asked(const QDBusMessage& message, std::initializer_list<QLatin1String> members)
        {
            if (message.type() != QDBusMessage::MethodCallMessage || message.interface() != kAccessible)
                return nullptr;
            const QString member = message.member();
            if (std::none_of(members.begin(), members.end(), [&](QLatin1String m) { return member == m; }))
                return nullptr;
            const QString path = message.path();
            if (!path.startsWith(kObjects + QLatin1Char('/')))
                return nullptr;
            bool isNumber = false;
            const uint id = path.mid(kObjects.size() + 1).toUInt(&isNumber);
            return isNumber ? QAccessible::accessibleInterface(id) : nullptr;
        }

        static const AtSpiRole* roleAsked(const QDBusMessage& message)
        {
            const auto* role = dynamic_cast<const AtSpiRole*>(asked(message,
                { QLatin1String("GetRole"), QLatin1String("GetRoleName"), QLatin1String("GetLocalizedRoleName") }));
            return role && role->atSpiRole() != 0 ? role : nullptr;
        }

        static QString valueWordsAsked(const QDBusMessage& message)
        {
            QAccessibleInterface* accessible = asked(message, { QLatin1String("GetAttributes") });
            QObject* object = accessible && accessible->isValid() ? accessible->object() : nullptr;
            return object ? object->property(kAtSpiValueTextProperty).toString() : QString();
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
