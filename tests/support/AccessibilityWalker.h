#pragma once

// What a screen-reader or keyboard-only user meets in a window, read from the item tree through
// Qt's accessibility interfaces (the ones a desktop screen reader drives):
//
//   morvi::test::enableAccessibility();
//   const auto faults = morvi::test::accessibilityFaults(qml.window(), QStringLiteral("Sign-in"));
//   EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(u'\n'));
//   EXPECT_TRUE(morvi::test::accessiblePress(qml.find("loginButton")));
//
// A control is anything shown that takes a click or keys: a button of any kind, editable text,
// a combo box, slider or spin box, and any item with an enabled TapHandler or MouseArea. Each
// must be in the accessibility tree (itself, or the nearest accessible item above it) with a
// role a screen reader can act on, a name (a password field, whose name Qt always hides, a
// description), and a press (or toggle) action that is wired to an Accessible.onPressAction
// handler: Qt 6.4's own press action on buttons does nothing. Buttons and tappable items must be
// reachable with Tab (or sit in a list the keyboard moves through) and pressed by Enter and
// Return, not only by Space. Screens nobody has written yet are covered by being shown.

#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>

class QQuickWindow;

namespace morvi::test {

/// Tells every item that a screen reader is listening, as the desktop does when one starts:
/// controls set up their roles and names only then. The functions below do it before they look.
void enableAccessibility();

struct AccessibleControl {
    enum class Kind { Button, EditableText, Adjustable, TapArea };
    Kind kind = Kind::Button;
    /// The item that takes clicks or keys.
    QPointer<QQuickItem> input;
    /// The item the accessibility tree shows for it: the input itself or the nearest accessible
    /// item above it; null when there is none.
    QPointer<QQuickItem> element;
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QStringList actions;
    /// Where it sits, for messages: object names from the window down and the item's type.
    QString path;
};

/// Every control shown in the window now, sheets and popups included, in tree order.
QList<AccessibleControl> shownControls(QQuickWindow* window);

/// One line per fault, each starting with `screen`: controls missing from the tree, without a
/// name or without a working press action, buttons the keyboard cannot reach, alerts without
/// text and, while a translation is installed, names left in English although the catalogue
/// translates them.
QStringList accessibilityFaults(QQuickWindow* window, const QString& screen);

/// The names of the headings shown now, in tree order.
QStringList shownHeadings(QQuickWindow* window);
/// The names of the alerts (error rows, banners) shown now.
QStringList shownAlerts(QQuickWindow* window);

/// A screen reader's ears. While one exists, every accessibility event Qt sends reaches it, as
/// events reach the desktop's bridge while a screen reader runs, and it reads the object of each
/// event as that bridge does before passing it on: role, name, state, its parent and its place
/// among the parent's children. So a test with one alive meets what a listening screen reader
/// meets, teardown included; and it keeps what was announced.
/// It hears only on a platform with accessibility: offscreen Qt 6.4 reports accessibility as
/// inactive whatever QAccessible::setActive() was told, and drops every event before any handler.
/// What a screen reader hears is tested over the real AT-SPI bus, in tests/screenreader.
class ScreenReaderListener {
public:
    struct Event {
        QAccessible::Event type = QAccessible::InvalidEvent;
        QPointer<QObject> object;
        QAccessible::Role role = QAccessible::NoRole;
        QString name;
        QAccessible::State state;
    };

    ScreenReaderListener();
    ~ScreenReaderListener();
    ScreenReaderListener(const ScreenReaderListener&) = delete;
    ScreenReaderListener& operator=(const ScreenReaderListener&) = delete;

    QList<Event> events() const { return m_events; }
    void clear() { m_events.clear(); }
    /// The names of the objects that focus moved to, in order.
    QStringList focusNames() const;
    /// The names of the objects announced as newly selected, in order.
    QStringList selectionNames() const;

private:
    static void handle(QAccessibleEvent* event);
    QList<Event> m_events;
};

/// The item's accessibility interface, or null when the item is not in the tree.
QAccessibleInterface* accessibleOf(QQuickItem* item);
/// Presses the item as a screen reader does, through the press action of its accessibility
/// interface: the item's, else the first control's inside it, else the nearest accessible
/// item's above it. False when there is none to press.
bool accessiblePress(QQuickItem* item);

} // namespace morvi::test
