// Where Qt 6.4's accessibility bridge cannot carry something, the kit reaches past it by names
// that are Qt's own, not its API: the bridge's connection to the accessibility bus ("a11y") and
// the object paths it gives ("/org/a11y/atspi/accessible/<unique id>"), to send a state change the
// bridge leaves out; and Qt Quick's class names ("QQuickComboBox", "QQuickAccessibleAttached"),
// to take a combo box's accessible over; and the handler the bridge answers every object's questions
// with (a QDBusVirtualObject at "/org/a11y/atspi/accessible"), to answer for a role the bridge has
// no name for. A Qt update that renamed or moved any of them would leave that code doing nothing,
// without a word, and a blind user would hear a list as closed or a like as a plain button. These
// run on a
// real X display with the bridge on and an accessibility bus of their own (run.sh), and fail
// there instead.

#include "MorviUI/AtSpiRole.h"
#include "MorviUI/AtSpiStateSignal.h"
#include "MorviUI/ComboBoxAccessible.h"
#include "support/QmlTestHarness.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(MorviUIPlugin)

using morvi::ComboBoxAccessible;
using morvi::test::QmlTestHarness;

namespace {

const int kWait = 15000;

const char* const kBox = R"(
    import QtQuick
    import MorviUI
    Item {
        MorviComboBox {
            objectName: "box"
            model: ["Light", "Dark"]
            Accessible.name: "Theme"
        }
    })";

/// Records the state changes sent on the accessibility bus.
class StateChanges : public QObject {
    Q_OBJECT
public:
    struct Change {
        QString sender;
        QString path;
        QString state;
        int on = -1;
    };
    QList<Change> seen;

public Q_SLOTS:
    void stateChanged(const QDBusMessage& message)
    {
        const QVariantList args = message.arguments();
        seen.append({ message.service(), message.path(), args.value(0).toString(), args.value(1).toInt() });
    }
};

/// A connection of the test's own to the accessibility bus, as a screen reader has; not connected
/// when the bus cannot be found.
QDBusConnection clientOnTheAccessibilityBus()
{
    const QDBusReply<QString> address = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
        QStringLiteral("GetAddress")));
    EXPECT_TRUE(address.isValid()) << qPrintable(address.error().message());
    return QDBusConnection::connectToBus(address.value(), QStringLiteral("client"));
}

} // namespace

TEST(QtInternalNames, QtQuicksComboBoxIsRecognisedAndItsAccessibleNameFound)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run through run.sh";
    QmlTestHarness qml;
    ASSERT_TRUE(qml.load(QString::fromLatin1(kBox)));
    QQuickItem* box = qml.find(QStringLiteral("box"));
    ASSERT_TRUE(box);
    ASSERT_TRUE(QAccessible::isActive()) << "the bridge is off";
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
    ASSERT_TRUE(accessible);
    EXPECT_TRUE(dynamic_cast<ComboBoxAccessible*>(accessible)) << "Qt Quick's combo box is not recognised by its class";
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Theme")) << "its Accessible attachment is not found";
    EXPECT_TRUE(accessible->state().expandable);
}

TEST(QtInternalNames, AStateChangeGoesOutOnTheBridgesConnectionUnderTheBridgesPathForTheObject)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run through run.sh";
    QmlTestHarness qml;
    ASSERT_TRUE(qml.load(QString::fromLatin1(kBox)));
    QQuickItem* box = qml.find(QStringLiteral("box"));
    ASSERT_TRUE(box);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
    ASSERT_TRUE(accessible);

    // The bridge's own connection, by the name the kit looks it up by.
    ASSERT_TRUE(qml.waitFor([] { return QDBusConnection(QStringLiteral("a11y")).isConnected(); }, kWait))
        << "no connection named a11y: the bridge names its connection otherwise";
    const QDBusConnection bridge(QStringLiteral("a11y"));

    // A client of our own on the same bus, as a screen reader is.
    QDBusConnection client = clientOnTheAccessibilityBus();
    ASSERT_TRUE(client.isConnected());

    // The bridge answers for the object under the path the kit makes for it.
    const QString path = QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(accessible));
    QDBusMessage ask = QDBusMessage::createMethodCall(bridge.baseService(), path,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask.setArguments({ QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name") });
    QDBusPendingCall asked = client.asyncCall(ask);
    ASSERT_TRUE(qml.waitFor([&] { return asked.isFinished(); }, kWait));
    ASSERT_FALSE(asked.isError()) << qPrintable(asked.error().message()) << ": the bridge's paths are made otherwise";
    EXPECT_EQ(asked.reply().arguments().value(0).value<QDBusVariant>().variant().toString(), QStringLiteral("Theme"));

    // The kit's signal reaches the client, from the bridge's connection, about that object.
    StateChanges changes;
    ASSERT_TRUE(client.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
        QStringLiteral("StateChanged"), &changes, SLOT(stateChanged(QDBusMessage))));
    morvi::sendAtSpiStateChange(accessible, QStringLiteral("expanded"), true);
    ASSERT_TRUE(qml.waitFor([&] {
        for (const StateChanges::Change& change : std::as_const(changes.seen)) {
            if (change.state == QStringLiteral("expanded"))
                return true;
        }
        return false;
    }, kWait)) << "the kit's state change did not arrive";
    for (const StateChanges::Change& change : std::as_const(changes.seen)) {
        if (change.state != QStringLiteral("expanded"))
            continue;
        EXPECT_EQ(change.sender, bridge.baseService());
        EXPECT_EQ(change.path, path);
        EXPECT_EQ(change.on, 1);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
}

// A toggle (a like) is a toggle button to a client on the bus, though Qt 6.4's
// bridge has no such role; an option beside it still gets the bridge's own answer, and the
// toggle's other questions (its name) still reach the bridge.
TEST(QtInternalNames, AToggleIsAToggleButtonOnTheBusAndOtherQuestionsStillReachTheBridge)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run through run.sh";
    QmlTestHarness qml;
    // The controls come once the bridge is on the bus, as a comic's page comes after start-up.
    ASSERT_TRUE(qml.load(QStringLiteral(R"(
import QtQuick
import QtQuick.Templates as T
import MorviUI
Item {
    property bool ready: false
    component Choice: T.AbstractButton {
        id: control
        property bool on: false
        property int kind
        width: 80; height: 40
        Accessible.name: objectName
        Accessible.onPressAction: on = !on
        Component.onCompleted: AccessibleAnnouncer.describeChoice(control, kind, "on")
    }
    Loader { active: parent.ready
             sourceComponent: Component { Choice { objectName: "Like"; kind: AccessibleAnnouncer.Toggle } } }
    Loader { y: 50; active: parent.ready
             sourceComponent: Component { Choice { objectName: "Horizontal"; kind: AccessibleAnnouncer.Option } } }
})"),
        { 390, 200 }));
    ASSERT_TRUE(QAccessible::isActive()) << "the bridge is off";
    const QString objects = QStringLiteral("/org/a11y/atspi/accessible");
    ASSERT_TRUE(qml.waitFor([&] {
        return QDBusConnection(QStringLiteral("a11y")).objectRegisteredAt(objects) != nullptr;
    }, kWait)) << "nothing answers under " << qPrintable(objects) << ": the bridge answers elsewhere";
    const QDBusConnection bridge(QStringLiteral("a11y"));
    qml.rootObject()->setProperty("ready", true);
    QQuickItem* like = nullptr;
    QQuickItem* option = nullptr;
    ASSERT_TRUE(qml.waitFor([&] {
        like = qml.find(QStringLiteral("Like"));
        option = qml.find(QStringLiteral("Horizontal"));
        return like && option;
    }, kWait));

    QDBusConnection client = clientOnTheAccessibilityBus();
    ASSERT_TRUE(client.isConnected());
    const auto ask = [&](QQuickItem* item, const QString& interface, const QString& member, const QVariantList& arguments) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
        QDBusMessage call = QDBusMessage::createMethodCall(bridge.baseService(),
            objects + QLatin1Char('/') + QString::number(QAccessible::uniqueId(accessible)), interface, member);
        call.setArguments(arguments);
        QDBusPendingCall asked = client.asyncCall(call);
        EXPECT_TRUE(qml.waitFor([&] { return asked.isFinished(); }, kWait));
        EXPECT_FALSE(asked.isError()) << qPrintable(member) << ": " << qPrintable(asked.error().message());
        return asked.reply().arguments().value(0);
    };
    const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
    EXPECT_EQ(ask(like, accessibleInterface, QStringLiteral("GetRole"), {}).toUInt(), morvi::kAtSpiToggleButton);
    EXPECT_EQ(ask(like, accessibleInterface, QStringLiteral("GetRoleName"), {}).toString(), QStringLiteral("toggle button"));
    // AT-SPI's radio button, in the bridge's own words.
    EXPECT_EQ(ask(option, accessibleInterface, QStringLiteral("GetRole"), {}).toUInt(), 44u);
    EXPECT_EQ(ask(like, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                  { accessibleInterface, QStringLiteral("Name") })
                  .value<QDBusVariant>()
                  .variant()
                  .toString(),
        QStringLiteral("Like"));
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
}

#include "QtInternalNamesTest.moc"
