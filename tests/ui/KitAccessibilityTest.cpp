// The kit's controls for screen-reader and keyboard users: each is in the accessibility tree
// with a role and a name, its accessibility press does exactly what a click does (once, and
// nothing where a click does nothing), Tab reaches it and Enter, Return and Space press it. And
// the scrolling rule that keeps a focused field in view.

#include "MorviUI/FocusScroller.h"
#include "MorviUI/KeyScroller.h"
#include "MorviUI/TextFieldAccessible.h"
#include "MorviUI/UrlOpener.h"
#include "support/AccessibilityWalker.h"
#include "support/QmlTestHarness.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

using morvi::FocusScroller;
using morvi::KeyScroller;
using morvi::UrlHandler;
using morvi::UrlOpener;
using morvi::test::QmlTestHarness;

namespace {

class CountingOpener final : public UrlHandler {
public:
    bool openUrl(const QUrl&) override
    {
        ++opened;
        return true;
    }
    int opened = 0;
};

struct KitControl {
    const char* name;
    // Inside `Item { id: root; property int clicks: 0 … }`; what a click does adds to `clicks`
    // (ads open a link instead, which counts as well).
    const char* qml;
    // The item that takes the click; "control" unless the control wraps it.
    const char* input;
    const char* accessibleName;
    // Whether a click does anything (a loading or disabled button does not).
    bool acts;
};

void PrintTo(const KitControl& c, std::ostream* os) { *os << c.name; }

class KitControlAccessibility : public ::testing::TestWithParam<KitControl> {
protected:
    void SetUp() override
    {
        morvi::test::enableAccessibility();
        UrlOpener::instance()->setHandler(&opener);
    }
    void TearDown() override { UrlOpener::instance()->setHandler(nullptr); }

    int actions() const { return m_root->property("clicks").toInt() + opener.opened; }

    CountingOpener opener;
    QObject* m_root = nullptr;
};

TEST_P(KitControlAccessibility, NamedPressedLikeAClickAndReachedByKeyboard)
{
    const KitControl& c = GetParam();
    QmlTestHarness qml;
    const QString source = QStringLiteral("import QtQuick\nimport MorviUI\nItem {\n id: root\n property int clicks: 0\n")
        + QString::fromUtf8(c.qml) + QStringLiteral("\n}");
    ASSERT_TRUE(qml.load(source, { 390, 500 }));
    m_root = qml.rootObject();
    QQuickItem* input = qml.find(QString::fromLatin1(c.input));
    ASSERT_TRUE(input);

    const QStringList faults = morvi::test::accessibilityFaults(qml.window(), QString::fromLatin1(c.name));
    EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(u'\n'));
    QAccessibleInterface* element = morvi::test::accessibleOf(input);
    ASSERT_TRUE(element);
    EXPECT_EQ(element->text(QAccessible::Name), QString::fromUtf8(c.accessibleName));

    const int perAction = c.acts ? 1 : 0;
    qml.click(input);
    ASSERT_EQ(actions(), perAction) << "a click";
    ASSERT_TRUE(morvi::test::accessiblePress(input));
    EXPECT_EQ(actions(), 2 * perAction) << "the accessibility press does what the click did";

    if (!c.acts) {
        EXPECT_FALSE(input->isEnabled() && input->activeFocusOnTab()) << "Tab stops at a control that does nothing";
        return;
    }
    for (int tabs = 0; tabs < 10 && !input->hasActiveFocus(); ++tabs)
        qml.keyClick(Qt::Key_Tab);
    ASSERT_TRUE(input->hasActiveFocus()) << "Tab never reaches it";
    int expected = actions();
    for (const Qt::Key key : { Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space }) {
        qml.keyClick(key);
        EXPECT_EQ(actions(), ++expected) << "key " << key;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kit, KitControlAccessibility,
    ::testing::Values(
        KitControl { "PrimaryButton",
            "MorviPrimaryButton { width: 300; title: \"Continue\"; onClicked: root.clicks++ }",
            "primaryButtonArea", "Continue", true },
        KitControl { "PrimaryButtonLoading",
            "MorviPrimaryButton { width: 300; title: \"Continue\"; isLoading: true; onClicked: root.clicks++ }",
            "primaryButtonArea", "Continue", false },
        KitControl { "PrimaryButtonInDisabledContainer",
            "Item { width: 300; height: 50; enabled: false\n MorviPrimaryButton { width: 300; title: \"Save\"; onClicked: root.clicks++ } }",
            "primaryButtonArea", "Save", false },
        KitControl { "BorderedButton",
            "MorviBorderedButton { objectName: \"control\"; text: \"Retry\"; onClicked: root.clicks++ }",
            "control", "Retry", true },
        KitControl { "TextButton",
            "MorviTextButton { objectName: \"control\"; text: \"Cancel\"; onClicked: root.clicks++ }",
            "control", "Cancel", true },
        KitControl { "GlassButton",
            "MorviGlassButton { objectName: \"control\"; text: \"Copy All Codes\"; symbol: \"doc.on.doc\"; onClicked: root.clicks++ }",
            "control", "Copy All Codes", true },
        KitControl { "ErrorStateRetry",
            "ErrorStateView { anchors.fill: parent; message: \"Bad request\"; onRetryAction: root.clicks++ }",
            "retryButton", "Retry", true },
        KitControl { "TappableComicCard",
            "ComicCard { objectName: \"control\"; comic: ({ title: \"Moon\", authors: [\"Ann\", \"Bo\"], thumbnailUrl: \"\" }); tapAction: () => root.clicks++ }",
            "control", "Moon by Ann, Bo", true },
        KitControl { "AdCard",
            "AdCard { objectName: \"control\"; ad: AdFactory.make(\"Read now\", \"https://ads.example.com/x\", \"\") }",
            "control", "Read now", true },
        KitControl { "AdListRow",
            "AdListRow { objectName: \"control\"; width: 360; ad: AdFactory.make(\"Read now\", \"https://ads.example.com/x\", \"\") }",
            "control", "Read now", true },
        KitControl { "Switch",
            "MorviSwitch { objectName: \"control\"; width: 300; text: \"Completed\"; onToggled: root.clicks++ }",
            "control", "Completed", true },
        KitControl { "TopBarBack",
            "MorviTopBar { width: 390; title: \"Reading History\"; onBackRequested: root.clicks++ }",
            "backButton", "Back", true },
        KitControl { "FolderSheetClose",
            "BookmarkFolderSheet { anchors.fill: parent; folders: [{ id: \"f1\", name: \"Later\", isDefault: true }]; onCancel: root.clicks++ }",
            "closeButton", "Close", true },
        KitControl { "FolderSheetRemove",
            "BookmarkFolderSheet { anchors.fill: parent; isBookmarked: true; folders: [{ id: \"f1\", name: \"Later\", isDefault: true }]; onRemove: root.clicks++ }",
            "removeBookmarkButton", "Remove Bookmark", true }),
    [](const auto& info) { return std::string(info.param.name); });

// A card without a tap action is reading matter, not a control: a screen reader reads it and
// Tab passes it by.
TEST(KitAccessibility, ACardWithoutATapActionIsNoControl)
{
    morvi::test::enableAccessibility();
    QmlTestHarness qml;
    ASSERT_TRUE(qml.load(QStringLiteral("import QtQuick\nimport MorviUI\nItem { ComicCard { objectName: \"card\"; "
                                        "comic: ({ title: \"Moon\", authors: [\"Ann\"], thumbnailUrl: \"\" }) } }")));
    QQuickItem* card = qml.find(QStringLiteral("card"));
    EXPECT_TRUE(morvi::test::shownControls(qml.window()).isEmpty());
    EXPECT_FALSE(card->activeFocusOnTab());
    QAccessibleInterface* element = morvi::test::accessibleOf(card);
    ASSERT_TRUE(element);
    EXPECT_EQ(element->role(), QAccessible::StaticText);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Moon by Ann"));
}

// The error state is announced as an alert with its message.
TEST(KitAccessibility, TheErrorStateIsAnAlert)
{
    morvi::test::enableAccessibility();
    QmlTestHarness qml;
    ASSERT_TRUE(qml.load(QStringLiteral("import QtQuick\nimport MorviUI\nErrorStateView { message: \"Bad request\" }")));
    EXPECT_EQ(morvi::test::shownAlerts(qml.window()), QStringList { QStringLiteral("Bad request") });
}

// ---- Scrolling a focused item into view: the rule.

struct ScrollCase {
    const char* name;
    double contentY, viewport, minY, maxY, top, bottom, margin;
    double expected;
};

void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

class FocusScrollRule : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(FocusScrollRule, ScrollsJustFarEnough)
{
    const ScrollCase& c = GetParam();
    EXPECT_DOUBLE_EQ(FocusScroller::contentYShowing(c.contentY, c.viewport, c.minY, c.maxY, c.top, c.bottom, c.margin),
        c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kit, FocusScrollRule,
    ::testing::Values(
        ScrollCase { "InViewStays", 100, 400, 0, 1000, 200, 250, 16, 100 },
        ScrollCase { "InViewButInsideTheMarginMovesByTheMargin", 100, 400, 0, 1000, 480, 495, 16, 111 },
        ScrollCase { "BelowScrollsUntilItsBottomShowsWithTheMargin", 0, 400, 0, 1000, 600, 650, 16, 266 },
        ScrollCase { "AboveScrollsUntilItsTopShowsWithTheMargin", 500, 400, 0, 1000, 300, 350, 16, 284 },
        ScrollCase { "NearTheEndStopsAtTheEnd", 0, 400, 0, 300, 660, 700, 16, 300 },
        ScrollCase { "NearTheStartStopsAtTheStart", 300, 400, 0, 1000, 5, 40, 16, 0 },
        ScrollCase { "TallerThanTheViewportShowsItsTop", 0, 400, 0, 1000, 500, 1000, 16, 500 },
        ScrollCase { "FitsOnlyWithoutMarginsShowsAllOfIt", 0, 400, 0, 1000, 500, 890, 16, 490 },
        ScrollCase { "ContentShorterThanTheViewportNeverMoves", 0, 400, 0, -100, 350, 390, 16, 0 },
        ScrollCase { "OriginAboveZero", -50, 400, -50, 600, -40, -10, 16, -50 }),
    [](const auto& info) { return std::string(info.param.name); });

// The same in a window: a 390×500 form whose last field is far below the edge.
TEST(KitAccessibility, TabScrollsAFieldBelowTheEdgeIntoView)
{
    QmlTestHarness qml;
    ASSERT_TRUE(qml.load(QStringLiteral(R"(
import QtQuick
import QtQuick.Controls
import MorviUI
Flickable {
    id: form
    objectName: "form"
    contentHeight: column.implicitHeight
    FocusScroller { flickable: form }
    Column {
        id: column
        width: form.width
        spacing: 200
        TextField { objectName: "first"; width: parent.width }
        TextField { objectName: "second"; width: parent.width }
        TextField { objectName: "third"; width: parent.width }
        TextField { objectName: "last"; width: parent.width }
    }
})"),
        { 390, 500 }));
    QQuickItem* last = qml.find(QStringLiteral("last"));
    const QRectF viewport(0, 0, 390, 500);
    ASSERT_FALSE(viewport.contains(QmlTestHarness::sceneRect(last)));
    qml.click(qml.find(QStringLiteral("first")));
    for (int i = 0; i < 3; ++i)
        qml.keyClick(Qt::Key_Tab);
    ASSERT_TRUE(last->hasActiveFocus());
    qml.settle();
    EXPECT_TRUE(viewport.contains(QmlTestHarness::sceneRect(last)));

    // A smaller window keeps the field being typed in on screen.
    qml.window()->resize(390, 300);
    qobject_cast<QQuickItem*>(qml.rootObject())->setSize(QSizeF(390, 300));
    qml.settle();
    EXPECT_TRUE(QRectF(0, 0, 390, 300).contains(QmlTestHarness::sceneRect(last)));
}

// Page Up / Page Down and the arrows scroll the page that has the focus, or the list around the
// focused control, wherever they are under the area; keys something under it takes stay its own.
TEST(KitKeyScroller, PagesAndArrowsScrollWhatTheReaderLooksAt)
{
    QmlTestHarness qml;
    ASSERT_TRUE(qml.load(QStringLiteral(R"(
import QtQuick
import QtQuick.Controls
import MorviUI
Item {
    id: area
    KeyScroller { area: area }
    Item {
        id: page
        objectName: "page"
        anchors.fill: parent
        focus: true
        Flickable {
            id: feed
            objectName: "feed"
            anchors.fill: parent
            contentHeight: column.implicitHeight
            Column {
                id: column
                width: feed.width
                // A sideways rail first: it is not what the keys scroll.
                ListView {
                    objectName: "rail"
                    width: parent.width
                    height: 100
                    orientation: ListView.Horizontal
                    model: 20
                    delegate: Rectangle { width: 120; height: 100 }
                }
                Rectangle { width: parent.width; height: 3000 }
                TextField { objectName: "field"; width: parent.width }
            }
        }
    }
    ListView {
        id: list
        objectName: "list"
        visible: false
        anchors.fill: parent
        keyNavigationEnabled: true
        model: 100
        delegate: Button { objectName: "row_" + index; width: list.width; height: 50; text: index }
    }
})"),
        { 390, 600 }));
    QQuickItem* page = qml.find(QStringLiteral("page"));
    QQuickItem* feed = qml.find(QStringLiteral("feed"));
    ASSERT_TRUE(page->hasActiveFocus());
    const auto contentY = [](QQuickItem* item) { return item->property("contentY").toReal(); };
    const qreal screenful = 600 - KeyScroller::arrowStep;
    const struct {
        Qt::Key key;
        qreal expected;
    } steps[] = {
        { Qt::Key_PageDown, screenful },
        { Qt::Key_PageDown, 2 * screenful },
        { Qt::Key_Down, 2 * screenful + KeyScroller::arrowStep },
        { Qt::Key_Up, 2 * screenful },
        { Qt::Key_PageUp, screenful },
        { Qt::Key_PageUp, 0 },
        { Qt::Key_Up, 0 }, // the start holds
    };
    for (const auto& step : steps) {
        qml.keyClick(step.key);
        EXPECT_DOUBLE_EQ(contentY(feed), step.expected) << step.key;
    }
    EXPECT_EQ(qml.find(QStringLiteral("rail"))->property("contentX").toReal(), 0);
    for (int i = 0; i < 20; ++i)
        qml.keyClick(Qt::Key_PageDown);
    EXPECT_DOUBLE_EQ(contentY(feed), feed->property("contentHeight").toReal() - 600) << "the end holds";

    // In a text box the arrows are the caret's; Page Down still scrolls.
    QQuickItem* field = qml.find(QStringLiteral("field"));
    field->forceActiveFocus();
    qml.keyClick(Qt::Key_PageUp);
    const qreal before = contentY(feed);
    EXPECT_LT(before, feed->property("contentHeight").toReal() - 600);
    qml.keyClick(Qt::Key_Up);
    EXPECT_DOUBLE_EQ(contentY(feed), before);

    // A list with a focused row scrolls around it; with modifiers the keys are left alone.
    page->setVisible(false);
    QQuickItem* list = qml.find(QStringLiteral("list"));
    list->setVisible(true);
    qml.settle();
    // Its arrows are its own: after a screenful the first row in view is the current one, shown
    // whole, and the arrows go on from there.
    const int firstInView = int(screenful / 50);
    qml.find(QStringLiteral("row_1"))->forceActiveFocus();
    qml.keyClick(Qt::Key_PageDown);
    EXPECT_EQ(list->property("currentIndex").toInt(), firstInView);
    EXPECT_DOUBLE_EQ(contentY(list), firstInView * 50);
    qml.keyClick(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(contentY(list), firstInView * 50);
    qml.keyClick(Qt::Key_Down);
    EXPECT_EQ(list->property("currentIndex").toInt(), firstInView + 1);
    EXPECT_DOUBLE_EQ(contentY(list), firstInView * 50);
}

// A menu entry is named by its text, and a screen reader's press triggers it and closes its menu.
TEST(KitMenuItem, PressedLikeAClickAndTheMenuCloses)
{
    QmlTestHarness qml;
    ASSERT_TRUE(qml.load(QStringLiteral(R"(import QtQuick
import QtQuick.Controls
import MorviUI
Item {
    id: root
    property int triggers: 0
    Menu {
        id: menu
        objectName: "menu"
        MorviMenuItem { objectName: "copyLink"; text: "Copy Link"; onTriggered: root.triggers++ }
    }
})"),
        { 390, 500 }));
    morvi::test::enableAccessibility();
    QObject* menu = qml.rootObject()->findChild<QObject*>(QStringLiteral("menu"));
    ASSERT_TRUE(menu);
    QMetaObject::invokeMethod(menu, "open");
    ASSERT_TRUE(qml.waitFor([&] { return menu->property("opened").toBool(); }));
    QQuickItem* entry = qml.rootObject()->findChild<QQuickItem*>(QStringLiteral("copyLink"));
    ASSERT_TRUE(entry);
    QAccessibleInterface* element = morvi::test::accessibleOf(entry);
    ASSERT_TRUE(element);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Copy Link"));
    ASSERT_TRUE(morvi::test::accessiblePress(entry));
    EXPECT_EQ(qml.rootObject()->property("triggers").toInt(), 1);
    EXPECT_TRUE(qml.waitFor([&] { return !menu->property("visible").toBool(); })) << "the menu stays open";
}

// Tab goes through a menu's entries in the order they are listed, and the arrows carry on from the
// entry Tab reached, so a keyboard reader and the highlight never part.
TEST(KitMenuItem, TabGoesThroughTheEntriesInTheirOrderAndTheArrowsFollow)
{
    QmlTestHarness qml;
    ASSERT_TRUE(qml.load(QStringLiteral(R"(import QtQuick
import QtQuick.Controls
import MorviUI
Item {
    Menu {
        objectName: "menu"
        MorviMenuItem { objectName: "first"; text: "Copy Link" }
        MorviMenuItem { objectName: "second"; text: "Rename" }
        MorviMenuItem { objectName: "third"; text: "Delete" }
    }
})"),
        { 390, 500 }));
    QObject* menu = qml.rootObject()->findChild<QObject*>(QStringLiteral("menu"));
    ASSERT_TRUE(menu);
    QMetaObject::invokeMethod(menu, "open");
    ASSERT_TRUE(qml.waitFor([&] { return menu->property("opened").toBool(); }));
    const auto focused = [&] {
        for (const char* name : { "first", "second", "third" }) {
            auto* entry = qml.rootObject()->findChild<QQuickItem*>(QString::fromLatin1(name));
            if (entry && entry->hasActiveFocus())
                return QString::fromLatin1(name);
        }
        return QString();
    };
    qml.keyClick(Qt::Key_Down);
    EXPECT_EQ(focused(), QStringLiteral("first"));
    qml.keyClick(Qt::Key_Tab);
    EXPECT_EQ(focused(), QStringLiteral("second"));
    qml.keyClick(Qt::Key_Tab);
    EXPECT_EQ(focused(), QStringLiteral("third"));
    qml.keyClick(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), QStringLiteral("second"));
    EXPECT_EQ(menu->property("currentIndex").toInt(), 1) << "the highlight is where Tab went";
    qml.keyClick(Qt::Key_Down);
    EXPECT_EQ(focused(), QStringLiteral("third")) << "Down carries on from the entry Tab reached";
}

} // namespace

// The kit switch tells a screen reader what it is and whether it is on, and every way of flipping
// it (click, the reader's press, Space) changes both its state and what it reports.
TEST(KitSwitch, ReportsACheckBoxWithItsStateThroughEveryFlip)
{
    morvi::test::enableAccessibility();
    QmlTestHarness qml;
    ASSERT_TRUE(qml.load(QStringLiteral("import QtQuick\nimport MorviUI\nItem { MorviSwitch { objectName: \"control\"; "
                                        "width: 300; text: \"Completed\" } }"),
        { 390, 200 }));
    QQuickItem* control = qml.find(QStringLiteral("control"));
    ASSERT_TRUE(control);
    QAccessibleInterface* element = morvi::test::accessibleOf(control);
    ASSERT_TRUE(element);
    EXPECT_EQ(element->role(), QAccessible::CheckBox);
    EXPECT_TRUE(element->state().checkable);
    EXPECT_FALSE(element->state().checked);

    qml.click(control);
    EXPECT_TRUE(control->property("checked").toBool());
    EXPECT_TRUE(element->state().checked);
    ASSERT_TRUE(morvi::test::accessiblePress(control));
    EXPECT_FALSE(control->property("checked").toBool()) << "one press, one flip";
    EXPECT_FALSE(element->state().checked);
    control->forceActiveFocus();
    qml.keyClick(Qt::Key_Space);
    EXPECT_TRUE(element->state().checked);
}

namespace {

struct ChoiceCase {
    const char* name;
    const char* kind; // AccessibleAnnouncer's kind, as the QML names it
    QAccessible::Role role;
    bool selected; // also selected while on
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class KitChoiceAccessibility : public ::testing::TestWithParam<ChoiceCase> { };

} // namespace

// A button standing for a choice is told to a reader as its kind (a tab, an option, a toggle) with
// its state following the owner's property, and a reader's press (or an option's toggle) does what a
// click does.
TEST_P(KitChoiceAccessibility, TellsItsKindAndFollowsItsState)
{
    const ChoiceCase c = GetParam();
    QmlTestHarness qml;
    ASSERT_TRUE(qml.load(QStringLiteral(
                             "import QtQuick\nimport QtQuick.Templates as T\nimport MorviUI\n"
                             "Item { property int clicks: 0\n"
                             " T.AbstractButton { id: control; objectName: \"control\"; width: 80; height: 40\n"
                             "  property bool on: false\n"
                             "  Accessible.name: \"Horizontal\"; Accessible.onPressAction: control.clicked()\n"
                             "  Accessible.onToggleAction: control.clicked()\n"
                             "  onClicked: { parent.clicks += 1; on = !on }\n"
                             "  Component.onCompleted: AccessibleAnnouncer.describeChoice(control, AccessibleAnnouncer.%1, \"on\") } }")
                             .arg(QLatin1String(c.kind)),
        { 390, 200 }));
    // A screen reader that starts after the control was made, as the desktop's usually does.
    morvi::test::enableAccessibility();
    QQuickItem* control = qml.find(QStringLiteral("control"));
    ASSERT_TRUE(control);
    QAccessibleInterface* element = morvi::test::accessibleOf(control);
    ASSERT_TRUE(element);
    EXPECT_EQ(element->role(), c.role);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Horizontal"));
    auto isOn = [&] { return element->state().checked; };
    EXPECT_TRUE(element->state().checkable);
    EXPECT_FALSE(isOn());

    ASSERT_TRUE(morvi::test::accessiblePress(control));
    EXPECT_EQ(qml.rootObject()->property("clicks").toInt(), 1) << "one press, one click";
    EXPECT_TRUE(isOn());
    EXPECT_EQ(element->state().selected, c.selected);
    // An option offers Toggle too (a screen reader tries it first), and it does what a click does.
    QAccessibleActionInterface* actions = element->actionInterface();
    ASSERT_TRUE(actions);
    actions->doAction(c.selected ? QAccessibleActionInterface::toggleAction() : QAccessibleActionInterface::pressAction());
    EXPECT_EQ(qml.rootObject()->property("clicks").toInt(), 2);
    EXPECT_FALSE(isOn()) << "and the state follows back";
}

INSTANTIATE_TEST_SUITE_P(Kinds, KitChoiceAccessibility,
    ::testing::Values(ChoiceCase { "Option", "Option", QAccessible::RadioButton, true },
        ChoiceCase { "Toggle", "Toggle", QAccessible::Button, false }),
    [](const auto& info) { return std::string(info.param.name); });

// Why the kit has its own interface for these: Qt Quick 6.4 reports a plain button whatever role
// the QML asks for. Qt 6.8 keeps the asked role; the kit's interface stays there for what Qt still
// lacks (a toggle button's role, the selected state). When either side changes, this fails.
TEST(KitChoiceQtRole, QtKeepsTheButtonRoleOfAButtonAskedToBeATab)
{
    QmlTestHarness qml;
    ASSERT_TRUE(qml.load(QStringLiteral("import QtQuick\nimport QtQuick.Templates as T\n"
                                        "Item { T.AbstractButton { id: control; objectName: \"control\"; width: 80; height: 40\n"
                                        "  Accessible.role: Accessible.PageTab; Accessible.name: \"Home\"\n"
                                        "  Component.onCompleted: Accessible.role = Accessible.PageTab } }"),
        { 390, 200 }));
    morvi::test::enableAccessibility();
    QAccessibleInterface* element = morvi::test::accessibleOf(qml.find(QStringLiteral("control")));
    ASSERT_TRUE(element);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    EXPECT_EQ(element->role(), QAccessible::PageTab);
#else
    EXPECT_EQ(element->role(), QAccessible::Button);
#endif
}

// A password field tells a reader how much it holds, in bullets, and never what was typed: a
// screen reader (and a client over the bus) can tell the whole password arrived.
TEST(KitAccessibility, APasswordFieldsTextIsBulletsOfItsLength)
{
    morvi::test::enableAccessibility();
    QmlTestHarness qml;
    ASSERT_TRUE(qml.load(QStringLiteral(R"(
import QtQuick
import QtQuick.Controls
import MorviUI
TextField {
    id: field
    objectName: "field"
    echoMode: TextInput.Password
    placeholderText: "Password"
    Component.onCompleted: AccessibleAnnouncer.describePasswordField(field)
})"),
        { 390, 100 }));
    QQuickItem* field = qml.find(QStringLiteral("field"));
    ASSERT_TRUE(field);
    qml.typeText(field, QStringLiteral("secret"));
    QAccessibleInterface* element = morvi::test::accessibleOf(field);
    ASSERT_TRUE(element);
    QAccessibleTextInterface* text = element->textInterface();
    ASSERT_TRUE(text) << "no text to read at all";
    EXPECT_EQ(text->characterCount(), 6);
    EXPECT_EQ(text->text(0, -1), QString(6, QChar(0x2022)));
    EXPECT_EQ(text->text(2, 4), QString(2, QChar(0x2022)));
    EXPECT_EQ(text->cursorPosition(), 6);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Password"));
    for (const QString& read : { text->text(0, 6), element->text(QAccessible::Value), element->text(QAccessible::Description) })
        EXPECT_FALSE(read.contains(QStringLiteral("secret"))) << qPrintable(read);
}

// A text field tells a reader what it holds, where the caret is and what is selected, and its text
// is one run of attributes from its start to its end, wherever the reader asks: the desktop's
// screen reader reads a field's line only by those runs, and Qt Quick's own are all empty.
TEST(KitAccessibility, ATextFieldIsReadByItsTextCaretSelectionAndOneRunOfAttributes)
{
    morvi::TextFieldAccessible::installFactory();
    morvi::test::enableAccessibility();
    QmlTestHarness qml;
    ASSERT_TRUE(qml.load(QStringLiteral(R"(
import QtQuick
import QtQuick.Controls
Column {
    TextField {
        objectName: "field"
        width: 300
        placeholderText: "Search comics..."
        Accessible.name: "Search"
    }
    TextField { objectName: "password"; echoMode: TextInput.Password; placeholderText: "Password" }
})"),
        { 390, 200 }));
    QQuickItem* field = qml.find(QStringLiteral("field"));
    ASSERT_TRUE(field);
    QAccessibleInterface* element = morvi::test::accessibleOf(field);
    ASSERT_TRUE(element);
    QAccessibleTextInterface* text = element->textInterface();
    ASSERT_TRUE(text);
    int start = -2;
    int end = -2;
    text->attributes(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(0, 0)) << "an empty field is one empty run";

    qml.typeText(field, QStringLiteral("dragon"));
    EXPECT_EQ(element->role(), QAccessible::EditableText);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Search"));
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("dragon"));
    EXPECT_TRUE(element->state().editable);
    EXPECT_EQ(text->characterCount(), 6);
    EXPECT_EQ(text->text(0, -1), QStringLiteral("dragon"));
    EXPECT_EQ(text->text(2, 4), QStringLiteral("ag"));
    EXPECT_EQ(text->cursorPosition(), 6);
    for (const int offset : { 0, 3, 5, 6 }) {
        start = end = -2;
        text->attributes(offset, &start, &end);
        EXPECT_EQ(std::pair(start, end), std::pair(0, 6)) << "at " << offset;
    }
    int lineStart = -1;
    int lineEnd = -1;
    EXPECT_EQ(text->textAtOffset(6, QAccessible::LineBoundary, &lineStart, &lineEnd), QStringLiteral("dragon"));
    const QRect first = text->characterRect(0);
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(text->offsetAtPoint(first.center()), 0);

    // The caret and the selection, read from the field and set through the reader.
    text->setCursorPosition(2);
    EXPECT_EQ(field->property("cursorPosition").toInt(), 2);
    EXPECT_EQ(text->selectionCount(), 0);
    text->setSelection(0, 1, 4);
    EXPECT_EQ(field->property("selectedText").toString(), QStringLiteral("rag"));
    ASSERT_EQ(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(1, 4));
    text->removeSelection(0);
    EXPECT_EQ(text->selectionCount(), 0);

    // A password field is not read this way: it keeps its bullets, made one before or after.
    field->setProperty("echoMode", 2); // TextInput.Password
    EXPECT_EQ(text->text(0, -1), QString(6, QChar(0x2022)));
    EXPECT_EQ(element->text(QAccessible::Value), QString(6, QChar(0x2022)));
    QQuickItem* password = qml.find(QStringLiteral("password"));
    qml.typeText(password, QStringLiteral("secret"));
    QAccessibleInterface* hidden = morvi::test::accessibleOf(password);
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(dynamic_cast<morvi::TextFieldAccessible*>(hidden));
}
