// Where the kit puts a screen reader's user (a screen's heading as it is shown), with Qt's bridge
// on: offscreen, Qt reports no screen reader and the kit moves nothing.

#include "support/QmlTestHarness.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <tuple>

using morvi::test::QmlTestHarness;

// A reader put where a screen begins lands on its heading, which is no Tab stop: Tab goes on into
// what follows the heading and Shift+Tab to what comes before it (the navigation beside the page),
// never from the window's first control again. Without this the reader's first Tab on every
// destination walked its way through the whole navigation before reaching the content.
TEST(ScreenReaderLanding, TabFromTheHeadingAReaderLandsOnGoesOnFromThere)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run through run.sh";
    QmlTestHarness qml;
    ASSERT_TRUE(qml.load(QStringLiteral(R"(
import QtQuick
import QtQuick.Controls
import MorviUI
Item {
    function land() { AccessibleAnnouncer.contentArrived(heading) }
    Column {
        Button { objectName: "home"; text: "Home" }
        Button { objectName: "library"; text: "Library" }
    }
    Column {
        y: 120
        Text { id: heading; objectName: "heading"; text: "Library"; Accessible.role: Accessible.Heading; Accessible.name: text }
        Button { objectName: "newFolder"; text: "New Folder" }
        Button { objectName: "bookmarks"; text: "All Bookmarks" }
    }
})"),
        { 390, 400 }));
    const auto focused = [&] {
        QQuickItem* item = qml.window()->activeFocusItem();
        return item ? item->objectName() : QString();
    };
    // The reader was on the navigation (a click there gives the window the keyboard).
    qml.click(qml.find(QStringLiteral("library")));
    for (const auto& [key, modifiers, expected] : { std::tuple { Qt::Key_Tab, Qt::NoModifier, "newFolder" },
             std::tuple { Qt::Key_Backtab, Qt::ShiftModifier, "library" } }) {
        SCOPED_TRACE(expected);
        ASSERT_TRUE(QMetaObject::invokeMethod(qml.rootObject(), "land"));
        ASSERT_EQ(focused(), QStringLiteral("heading"));
        qml.keyClick(key, modifiers);
        EXPECT_EQ(focused(), QLatin1String(expected));
        if (key == Qt::Key_Tab) {
            // From a control, Tab is the window's as ever.
            qml.keyClick(Qt::Key_Tab);
            EXPECT_EQ(focused(), QStringLiteral("bookmarks"));
        }
    }
}
