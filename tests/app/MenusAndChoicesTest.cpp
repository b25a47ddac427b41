// The app's menus, drop-down lists and choices as a reader meets them in the real shell over the
// stand-in, at a phone's and at a wide desktop's width, with real clicks and keys: a menu opened
// from a button at the window's edge opens under it and stays clear of the edge; the current
// choice carries the check mark and says checked or selected to a screen reader, in menus, drop-
// down lists, segmented choices and the tabs; a destructive entry is drawn as one; the keys on a
// closed drop-down list open it and never change the choice unseen.

#include "Morvi_Comic/App/AppAppearance.h"
#include "Morvi_Comic/App/AppRouter.h"
#include "Morvi_Comic/App/AppScreens.h"
#include "Morvi_Comic/Common/ScreenFactory.h"
#include "MorviKit/Services/BookmarkServiceProtocol.h"
#include "MorviKit/Records/Comics.h"
#include "MorviKit/Services/ComicServiceProtocol.h"
#include "MorviUI/MorviColors.h"
#include "ShellTestSupport.h"
#include "support/AccessibilityWalker.h"
#include "support/Await.h"
#include "support/QmlTestHarness.h"
#include "support/StandInService.h"

#include <QJSValue>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <memory>

using namespace morvi;
using namespace morvi::test;
using Content = RootViewModel::Content;

namespace {

const int kWait = 10000;
const QUrl kRootView(QStringLiteral("qrc:/qt/qml/MorviComic/RootView.qml"));

QRectF sceneRect(const QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

/// What a popup (a menu, a drop-down's list) shows: the item that holds its content.
QQuickItem* popupItem(QObject* popup)
{
    auto* content = popup ? popup->property("contentItem").value<QQuickItem*>() : nullptr;
    return content ? content->parentItem() : nullptr;
}

/// The signed-in app over the stand-in, in English, at the width under test (tabs at 390, the
/// sidebar at 1920).
class ShellChoices : public ::testing::TestWithParam<int> {
public:
    void SetUp() override
    {
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        enableAccessibility();
        shell = std::make_unique<Shell>(false, configurationFor(service), false);
        appearance = std::make_unique<AppAppearance>(*shell->theme, *shell->locale);
        appearance->addEngine(&qml.engine());
        factory = std::make_unique<ScreenFactory>(screenServicesOf(*shell->container));
        registerAppScreens(*factory);
        ScreenFactory::provide(&qml.engine(), factory.get());
        const QSize size(GetParam(), GetParam() > 700 ? 1080 : 844);
        ASSERT_TRUE(qml.loadUrl(kRootView, size,
            { { QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(shell->root.get()) } }));
        ASSERT_TRUE(qml.waitFor([&] { return shell->root->content() == Content::AccountFlow; }, kWait));
        await(shell->auth().login(QStringLiteral("demo"), QStringLiteral("demo-password"), false));
        ASSERT_TRUE(qml.waitFor([&] { return shell->root->content() == Content::Main; }, kWait));
        ASSERT_TRUE(qml.waitFor([&] { return router()->splitLayout() == (size.width() >= 700); }, kWait));
        qml.settle();
    }

    void TearDown() override
    {
        EXPECT_TRUE(qml.warnings().isEmpty()) << qPrintable(qml.warnings().join(u'\n'));
        qml.load(QStringLiteral("Item {}"));
        appearance.reset();
        factory.reset();
        shell.reset();
    }

    QQuickWindow* window() const { return qml.window(); }
    AppRouter* router() const { return shell->root->router(); }
    QQuickItem* shown(const char* name) const { return shownInWindow(window(), QString::fromLatin1(name)); }

    void select(const char* destination)
    {
        const QVariantList tabs = router()->tabs();
        for (int i = 0; i < tabs.size(); ++i) {
            if (tabs.at(i).toMap().value(QStringLiteral("rawValue")).toString() == QLatin1String(destination))
                router()->selectTabIndex(i);
        }
        qml.settle();
    }

    /// Pushes a registered screen on the shown destination's stack and waits for it.
    void push(const QString& name, const QJSValue& properties)
    {
        QQuickItem* stack = nullptr;
        if (router()->splitLayout()) {
            stack = shownInWindow(window(), QStringLiteral("detailStack"));
        } else {
            const QString raw = router()->tabs().at(router()->selectedTabIndex()).toMap().value(QStringLiteral("rawValue")).toString();
            stack = shownInWindow(window(), QStringLiteral("tabStack_") + raw);
        }
        ASSERT_TRUE(stack);
        const QJSValue pushed = factory->push(qml.engine().toScriptValue(stack), name, properties);
        ASSERT_TRUE(pushed.isQObject()) << qPrintable(name);
        ASSERT_TRUE(qml.waitFor([&] {
            return !stack->property("busy").toBool() && qvariant_cast<QQuickItem*>(stack->property("currentItem")) == pushed.toQObject();
        }, kWait));
        qml.settle();
    }

    QJSValue object(std::initializer_list<std::pair<const char*, QJSValue>> values)
    {
        QJSValue out = qml.engine().newObject();
        for (const auto& [key, value] : values)
            out.setProperty(QString::fromLatin1(key), value);
        return out;
    }

    Comic firstComic()
    {
        const auto page = await(shell->container->comicService()->listComics(1, std::nullopt, std::nullopt, std::nullopt));
        return page.comics.value(0);
    }

    /// Clicks the button and waits for its menu of that name (the button's, or of the row it sits
    /// in) to be open; returns what it shows.
    QQuickItem* openMenuFrom(QQuickItem* button, const char* menuName)
    {
        QObject* menu = nullptr;
        for (QQuickItem* up = button; up && !menu; up = up->parentItem())
            menu = up->findChild<QObject*>(QString::fromLatin1(menuName));
        if (!menu)
            return nullptr;
        qml.click(button);
        if (!qml.waitFor([&] { return menu->property("opened").toBool(); }, kWait))
            return nullptr;
        qml.settle();
        return popupItem(menu);
    }

    /// Where the menu shows against the button that opened it: inside the window and clear of its
    /// edges, under the button (or above it), and reaching over it.
    void expectPlacedBy(QQuickItem* shownMenu, QQuickItem* button, const char* what)
    {
        SCOPED_TRACE(what);
        ASSERT_TRUE(shownMenu && button);
        const QRectF menu = sceneRect(shownMenu);
        const QRectF from = sceneRect(button);
        const QRectF inside = QRectF(QPointF(0, 0), QSizeF(window()->size())).adjusted(4, 4, -4, -4);
        EXPECT_TRUE(inside.contains(menu)) << "menu " << menu.x() << "," << menu.y() << " " << menu.width() << "x"
                                            << menu.height() << " against the window's edge or cut by it, window "
                                            << window()->width() << "x" << window()->height();
        EXPECT_TRUE(menu.top() >= from.bottom() || menu.bottom() <= from.top())
            << "the menu covers the button it came from (menu top " << menu.top() << ", button " << from.top() << "–"
            << from.bottom() << ")";
        EXPECT_TRUE(menu.left() < from.right() && menu.right() > from.left())
            << "the menu opens away from its button (menu " << menu.left() << "–" << menu.right() << ", button "
            << from.left() << "–" << from.right() << ")";
    }

    StandInService service { { QStringLiteral("--comics"), QStringLiteral("6"), QStringLiteral("--demo-user"),
        QStringLiteral("demo:demo-password") } };
    std::unique_ptr<Shell> shell;
    std::unique_ptr<AppAppearance> appearance;
    std::unique_ptr<ScreenFactory> factory;
    QmlTestHarness qml;
};

/// The menu's entries of one object name prefix, in their order.
QList<QQuickItem*> entriesOf(QQuickWindow* window, const QString& prefix, int count)
{
    QList<QQuickItem*> entries;
    for (int i = 0; i < count; ++i)
        entries.append(shownInWindow(window, prefix + QString::number(i)));
    return entries;
}

// The share menu of a comic page and the sort menu of a comic list, both opened from a button at
// the window's trailing edge.
TEST_P(ShellChoices, AMenuFromAButtonAtTheTrailingEdgeOpensUnderItInsideTheWindow)
{
    const Comic comic = firstComic();
    push(QStringLiteral("comicDetail"), object({ { "comicId", QJSValue(comic.id) } }));
    QQuickItem* share = nullptr;
    ASSERT_TRUE(qml.waitFor([&] { return (share = shown("shareButton")) != nullptr; }, kWait));
    expectPlacedBy(openMenuFrom(share, "shareMenu"), share, "share");
    qml.keyClick(Qt::Key_Escape);
    qml.settle();

    push(QStringLiteral("filteredComics"),
        object({ { "filterType", QJSValue(QStringLiteral("author")) }, { "value", QJSValue(comic.authors.value(0)) } }));
    QQuickItem* sort = shown("sortMenuButton");
    ASSERT_TRUE(sort);
    expectPlacedBy(openMenuFrom(sort, "sortMenu"), sort, "sort");
}

// The one current choice carries the check mark and says it is checked or selected, and a click
// on another moves both: in the sort menu, the Rankings' window list and its segmented choice,
// and the tabs or the sidebar.
TEST_P(ShellChoices, TheCurrentChoiceSaysSoAndMovesWithAClick)
{
    // The sort menu: the entry in use is checked and carries the check mark, no other.
    push(QStringLiteral("filteredComics"),
        object({ { "filterType", QJSValue(QStringLiteral("author")) }, { "value", QJSValue(firstComic().authors.value(0)) } }));
    QQuickItem* sort = shown("sortMenuButton");
    ASSERT_TRUE(openMenuFrom(sort, "sortMenu"));
    const int options = sort->findChild<QObject*>(QStringLiteral("sortMenu"))->property("count").toInt();
    ASSERT_GE(options, 2);
    const auto expectCurrent = [&](int current) {
        const QList<QQuickItem*> entries = entriesOf(window(), QStringLiteral("sortOption_"), options);
        for (int i = 0; i < options; ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(entries.at(i));
            QAccessibleInterface* entry = accessibleOf(entries.at(i));
            ASSERT_TRUE(entry);
            EXPECT_TRUE(entry->state().checkable) << "a one-of-N entry says it can be checked";
            EXPECT_EQ(entry->state().checked, i == current);
            QQuickItem* mark = nullptr;
            for (QQuickItem* child : entries.at(i)->findChildren<QQuickItem*>(QStringLiteral("menuCheckMark")))
                mark = child;
            ASSERT_TRUE(mark) << "no check mark";
            EXPECT_EQ(mark->isVisible(), i == current);
        }
    };
    expectCurrent(0);
    QQuickItem* second = shownInWindow(window(), QStringLiteral("sortOption_1"));
    qml.click(second);
    ASSERT_TRUE(qml.waitFor([&] { return !shown("sortOption_1"); }, kWait)) << "a choice closes the menu";
    qml.settle();
    ASSERT_TRUE(openMenuFrom(shown("sortMenuButton"), "sortMenu"));
    expectCurrent(1);
    qml.keyClick(Qt::Key_Escape);
    qml.settle();

    // Rankings: the segmented choice and the window list.
    select("leaderboard");
    QQuickItem* mostRead = shown("tab_reads");
    QQuickItem* mostBookmarked = shown("tab_bookmarks");
    ASSERT_TRUE(mostRead && mostBookmarked);
    EXPECT_TRUE(accessibleOf(mostRead)->state().checked);
    EXPECT_FALSE(accessibleOf(mostBookmarked)->state().checked);
    qml.click(mostBookmarked);
    qml.settle();
    EXPECT_FALSE(accessibleOf(mostRead)->state().checked) << "Most Read still says it is the current one";
    EXPECT_TRUE(accessibleOf(mostBookmarked)->state().checked);

    QQuickItem* windowPicker = shown("windowPicker");
    ASSERT_TRUE(windowPicker) << "the window is chosen with the kit's drop-down list";
    qml.click(windowPicker);
    ASSERT_TRUE(qml.waitFor([&] { return isShown(shown("windowPickerEntry_2")); }, kWait));
    qml.settle();
    qml.click(shown("windowPickerEntry_2"));
    ASSERT_TRUE(qml.waitFor([&] { return !shown("windowPickerEntry_2"); }, kWait));
    EXPECT_EQ(accessibleOf(windowPicker)->text(QAccessible::Value), QStringLiteral("Last 30 Days"));
    qml.click(windowPicker);
    ASSERT_TRUE(qml.waitFor([&] { return isShown(shown("windowPickerEntry_2")); }, kWait));
    qml.settle();
    for (int i = 0; i < 3; ++i) {
        QQuickItem* entry = shown(QStringLiteral("windowPickerEntry_%1").arg(i).toLatin1().constData());
        ASSERT_TRUE(entry);
        EXPECT_EQ(accessibleOf(entry)->state().selected, i == 2) << i;
    }
    qml.keyClick(Qt::Key_Escape);
    qml.settle();

    // The tabs, or the sidebar: the one shown says it is selected, after a click on another too.
    const QString prefix = router()->splitLayout() ? QStringLiteral("sidebarRow_") : QStringLiteral("tab_");
    const auto destinations = [&] {
        QList<QQuickItem*> found;
        for (const QVariant& tab : router()->tabs())
            found.append(shownInWindow(window(), prefix + tab.toMap().value(QStringLiteral("rawValue")).toString()));
        return found;
    };
    for (const int chosen : { 2, 0 }) {
        SCOPED_TRACE(chosen);
        QQuickItem* target = destinations().value(chosen);
        ASSERT_TRUE(target) << qPrintable(prefix) << chosen;
        qml.click(target);
        ASSERT_TRUE(qml.waitFor([&] { return router()->selectedTabIndex() == chosen; }, kWait));
        qml.settle();
        const QList<QQuickItem*> all = destinations();
        for (int i = 0; i < all.size(); ++i) {
            QAccessibleInterface* destination = accessibleOf(all.at(i));
            ASSERT_TRUE(destination) << i;
            EXPECT_EQ(destination->state().selected, i == chosen) << qPrintable(destination->text(QAccessible::Name));
            EXPECT_TRUE(destination->state().selectable) << qPrintable(destination->text(QAccessible::Name));
        }
    }
}

// Deleting a folder is drawn as destructive in its menu (the kit's destructive colour and symbol);
// renaming it is not.
TEST_P(ShellChoices, ADestructiveEntryIsDrawnAsOne)
{
    await(shell->container->bookmarkService()->createFolder(QStringLiteral("Later")));
    select("library");
    QQuickItem* more = nullptr;
    ASSERT_TRUE(qml.waitFor([&] {
        const QList<QQuickItem*> buttons = findAllInWindow(window(), QStringLiteral("folderMore"));
        for (QQuickItem* button : buttons) {
            if (isShown(button))
                more = button;
        }
        return more != nullptr;
    }, kWait)) << "the folder made shows no menu button";
    QQuickItem* shownMenu = openMenuFrom(more, "folderMenu");
    ASSERT_TRUE(shownMenu);
    expectPlacedBy(shownMenu, more, "folder");
    QQuickItem* remove = shown("folderDelete");
    QQuickItem* rename = shown("folderRename");
    ASSERT_TRUE(remove && rename);
    EXPECT_TRUE(remove->property("destructive").toBool());
    EXPECT_FALSE(rename->property("destructive").toBool());
    EXPECT_EQ(remove->property("tint").value<QColor>(), MorviColors::instance()->error());
    EXPECT_EQ(rename->property("tint").value<QColor>(), MorviColors::instance()->label());
}

// The profile's Theme list by the keyboard: Return on the closed box opens the list and leaves it
// open; the arrows on the closed box open it too and change nothing; a choice made in the list is
// the box's value, which a screen reader hears.
TEST_P(ShellChoices, TheKeysOnAClosedDropDownListOpenItAndChangeNothingUnheard)
{
    select("home");
    qml.click(shown("profileButton"));
    ASSERT_TRUE(qml.waitFor([&] { return isOnScreen(shown("profileDoneButton")); }, kWait));
    qml.settle();
    QQuickItem* box = shown("picker_theme");
    ASSERT_TRUE(box);
    QObject* list = box->property("popup").value<QObject*>();
    ASSERT_TRUE(list);
    const auto mode = [&] { return shell->theme->mode(); };
    const ThemeManager::Mode before = mode();

    for (const Qt::Key key : { Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Down, Qt::Key_Up, Qt::Key_End }) {
        SCOPED_TRACE(key);
        box->forceActiveFocus(Qt::TabFocusReason);
        qml.keyClick(key);
        qml.settle();
        EXPECT_TRUE(qml.waitFor([&] { return list->property("opened").toBool(); }, kWait)) << "the key leaves the list closed";
        qml.settle();
        EXPECT_TRUE(list->property("visible").toBool()) << "the list closed again at once";
        EXPECT_EQ(mode(), before) << "the key changed the theme";
        qml.keyClick(Qt::Key_Escape);
        ASSERT_TRUE(qml.waitFor([&] { return !list->property("visible").toBool(); }, kWait));
    }

    // A letter on the closed box changes nothing either.
    box->forceActiveFocus(Qt::TabFocusReason);
    qml.keyClick(Qt::Key_D);
    qml.settle();
    EXPECT_EQ(mode(), before) << "a typed letter changed the theme";

    // Chosen in the open list: Return opens, Down moves, Return takes it.
    qml.keyClick(Qt::Key_Return);
    ASSERT_TRUE(qml.waitFor([&] { return list->property("opened").toBool(); }, kWait));
    qml.keyClick(Qt::Key_End);
    qml.keyClick(Qt::Key_Return);
    ASSERT_TRUE(qml.waitFor([&] { return !list->property("visible").toBool(); }, kWait));
    EXPECT_EQ(mode(), ThemeManager::Mode::Dark);
    QAccessibleInterface* closed = accessibleOf(box);
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->text(QAccessible::Value), QStringLiteral("Dark"));
    EXPECT_EQ(closed->text(QAccessible::Name), QStringLiteral("Theme"));
    EXPECT_TRUE(box->hasActiveFocus()) << "the keys are back on the box";
}

// Escape closes the profile sheet after a choice was made in one of its lists, by the pointer or by
// the keys, as before any list was opened: the keys are back in the sheet, not lost behind it.
TEST_P(ShellChoices, EscapeClosesTheProfileSheetAfterAChoiceInOneOfItsLists)
{
    select("home");
    for (const bool byKeys : { false, true }) {
        SCOPED_TRACE(byKeys ? "by the keys" : "by the pointer");
        qml.click(shown("profileButton"));
        QObject* sheet = qml.rootObject()->findChild<QObject*>(QStringLiteral("profileSheet"));
        ASSERT_TRUE(sheet);
        QQuickItem* box = nullptr;
        ASSERT_TRUE(qml.waitFor([&] { return sheet->property("position").toReal() == 1.0 && isOnScreen(box = shown("picker_theme")); }, kWait));
        qml.settle();
        QObject* list = box->property("popup").value<QObject*>();
        ASSERT_TRUE(list);
        const int other = box->property("currentIndex").toInt() == 0 ? 1 : 0;
        if (byKeys) {
            box->forceActiveFocus(Qt::TabFocusReason);
            qml.keyClick(Qt::Key_Return);
            ASSERT_TRUE(qml.waitFor([&] { return list->property("opened").toBool(); }, kWait));
            qml.keyClick(other == 0 ? Qt::Key_Home : Qt::Key_Down);
            qml.keyClick(Qt::Key_Return);
        } else {
            qml.click(box);
            ASSERT_TRUE(qml.waitFor([&] { return list->property("opened").toBool(); }, kWait));
            qml.settle();
            const QByteArray name = QStringLiteral("picker_themeEntry_%1").arg(other).toLatin1();
            QQuickItem* entry = nullptr;
            ASSERT_TRUE(qml.waitFor([&] { return isOnScreen(entry = shown(name.constData())); }, kWait));
            qml.click(entry);
        }
        ASSERT_TRUE(qml.waitFor([&] { return !list->property("visible").toBool(); }, kWait));
        ASSERT_EQ(box->property("currentIndex").toInt(), other) << "the choice was not taken";
        qml.settle();
        qml.keyClick(Qt::Key_Escape);
        EXPECT_TRUE(qml.waitFor([&] { return !router()->showProfile(); }, kWait)) << "Escape left the sheet open";
        ASSERT_TRUE(qml.waitFor([&] { return !isShown(shown("profileDoneButton")); }, kWait));
        qml.settle();
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, ShellChoices, ::testing::Values(390, 1920),
    [](const ::testing::TestParamInfo<int>& info) { return QStringLiteral("w%1").arg(info.param).toStdString(); });

} // namespace
