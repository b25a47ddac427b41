// The main interface: the four destinations, the layout chosen by the window's width (by
// resizing a real offscreen window), the selection and profile sheet kept across a layout change,
// and what each destination is built with.

#include "Morvi_Comic/App/AppRouter.h"
#include "MorviUI/MorviLayout.h"
#include "ShellTestSupport.h"
#include "support/QmlTestHarness.h"

#include <QQmlComponent>
#include <QSignalSpy>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::test;

namespace {

const QUrl kRouterView(QStringLiteral("qrc:/qt/qml/MorviComic/AppRouterView.qml"));

TEST(MainNavigation, TheFourDestinationsInOrder)
{
    const QStringList raw { "home", "leaderboard", "library", "search" };
    const QStringList titles { "Home", "Rankings", "Library", "Search" };
    const QStringList symbols { "house.fill", "chart.bar.fill", "books.vertical.fill", "magnifyingglass" };
    ASSERT_EQ(allAppTabs().size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(static_cast<int>(allAppTabs().at(i).tab), i);
        EXPECT_EQ(QString::fromLatin1(allAppTabs().at(i).rawValue), raw.at(i));
        EXPECT_EQ(QString::fromLatin1(allAppTabs().at(i).titleKey), titles.at(i));
        EXPECT_EQ(QString::fromLatin1(allAppTabs().at(i).symbol), symbols.at(i));
        EXPECT_EQ(appTabFromRawValue(raw.at(i)), allAppTabs().at(i).tab);
    }
    for (const QString& other : { QStringLiteral("Home"), QStringLiteral("rankings"), QString(), QStringLiteral("home ") })
        EXPECT_FALSE(appTabFromRawValue(other)) << other.toStdString();
}

TEST(MainNavigation, EveryDestinationGetsItsServicesAndRankingsAndSearchTheRecommendationsInBothLayouts)
{
    Shell shell;
    AppRouter router(*shell.container, *shell.theme, *shell.locale);
    const DependencyContainer& c = *shell.container;
    for (const qreal width : { 390.0, 1024.0 }) {
        router.setWindowWidth(width);
        SCOPED_TRACE(router.splitLayout() ? "split" : "tabs");
        for (const AppTabInfo& tab : allAppTabs()) {
            SCOPED_TRACE(tab.rawValue);
            const AppRouter::Destination d = router.destination(tab.tab);
            // What every screen that opens a comic passes on to it.
            EXPECT_EQ(d.comicService, c.comicService());
            EXPECT_EQ(d.episodeService, c.episodeService());
            EXPECT_EQ(d.recommendationService, c.recommendationService());
            EXPECT_EQ(d.bookmarkService, c.bookmarkService());
            EXPECT_EQ(d.commentService, c.commentService());
            const bool home = tab.tab == AppTab::Home;
            const bool search = tab.tab == AppTab::Search;
            EXPECT_EQ(d.readingHistoryService != nullptr, home);
            EXPECT_EQ(d.readingProgressStore != nullptr, home);
            EXPECT_EQ(d.engagementService != nullptr, home || tab.tab == AppTab::Leaderboard);
            EXPECT_EQ(d.searchService != nullptr, search);
            EXPECT_EQ(d.categoryService != nullptr, search);
            EXPECT_EQ(d.adService != nullptr, home || search);
            EXPECT_EQ(d.opensProfile, tab.tab != AppTab::Leaderboard);
            EXPECT_EQ(d.showsRankings, home);
        }
    }
}

TEST(MainNavigation, TheProfileSheetReadsImageQualityEachTimeItOpens)
{
    Shell shell;
    AppRouter router(*shell.container, *shell.theme, *shell.locale);
    const struct {
        std::optional<QString> stored;
        const char* quality;
    } cases[] = { { std::nullopt, "standard" }, { QStringLiteral("hd"), "hd" }, { QStringLiteral("HD"), "standard" },
        { QStringLiteral("standard"), "standard" }, { QStringLiteral(""), "standard" }, { QStringLiteral("hd "), "standard" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("<unset>")).toStdString());
        if (c.stored)
            shell.defaults.setValue(AppRouter::imageQualityKey, *c.stored);
        else
            shell.defaults.remove(AppRouter::imageQualityKey);
        router.openProfile();
        EXPECT_EQ(router.profileImageQuality(), QString::fromLatin1(c.quality));
        EXPECT_EQ(shell.defaults.string(AppRouter::imageQualityKey), c.stored) << "nothing is written back";
        router.closeProfile();
    }
}

TEST(MainNavigation, EachTabKeepsItsStackTheSplitLayoutOnlyTheSelectedOneAndALayoutChangeKeepsTheShownOne)
{
    Shell shell;
    AppRouter router(*shell.container, *shell.theme, *shell.locale);
    const auto live = [&] {
        QString out;
        for (const QVariant& v : router.liveStacks())
            out += v.toBool() ? QLatin1Char('1') : QLatin1Char('0');
        return out;
    };
    // Each step: the window's width, then the destination selected; the stacks that exist after it
    // (home, rankings, library, search).
    const struct {
        qreal width;
        AppTab select;
        const char* live;
    } steps[] = {
        { 390, AppTab::Home, "1000" },
        { 390, AppTab::Library, "1010" },
        { 390, AppTab::Search, "1011" },
        { 390, AppTab::Library, "1011" }, // a tab shown before keeps its stack
        { 1180, AppTab::Library, "0010" }, // the wide layout has the shown destination's alone
        { 1180, AppTab::Home, "1000" },
        { 1180, AppTab::Home, "1000" },
        { 700, AppTab::Search, "0001" },
        { 699, AppTab::Search, "0001" }, // back to tabs: the shown stack is kept, no other made
        { 699, AppTab::Home, "1001" },
    };
    QSignalSpy changed(&router, &AppRouter::liveStacksChanged);
    for (const auto& step : steps) {
        SCOPED_TRACE(QStringLiteral("%1 px, %2").arg(step.width).arg(static_cast<int>(step.select)).toStdString());
        router.setWindowWidth(step.width);
        router.selectTab(step.select);
        EXPECT_EQ(live(), QString::fromLatin1(step.live));
        EXPECT_TRUE(router.hasLiveStack(step.select));
    }
    EXPECT_EQ(changed.count(), 6) << "told only when a stack comes or goes";
}

/// The router view in a real window that the test resizes.
class RouterViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        router = std::make_unique<AppRouter>(*shell.container, *shell.theme, *shell.locale);
        root = qml.loadUrl(kRouterView, { 390, 844 }, { { QStringLiteral("router"), QVariant::fromValue(router.get()) } });
        ASSERT_TRUE(root);
    }

    void resize(int width, int height)
    {
        qml.window()->resize(width, height);
        root->setSize(QSizeF(width, height));
        qml.settle();
    }

    QQuickItem* find(const char* name) { return findInWindow(qml.window(), QString::fromLatin1(name)); }

    /// The title on the page of the selected destination.
    QString shownTitle()
    {
        const QString stack = router->splitLayout()
            ? QStringLiteral("detailStack")
            : QStringLiteral("tabStack_") + QString::fromLatin1(appTabInfo(router->selectedTab()).rawValue);
        QQuickItem* page = findInWindow(qml.window(), stack);
        if (!page)
            return {};
        QQuickItem* current = page->property("currentItem").value<QQuickItem*>();
        if (!current || !isShown(current))
            return {};
        // The title on screen: a destination's own header (search names its title apart).
        for (const char* name : { "navigationTitle", "searchTitle" }) {
            for (QQuickItem* title : current->findChildren<QQuickItem*>(QString::fromLatin1(name))) {
                if (isShown(title))
                    return title->property("text").toString();
            }
        }
        return {};
    }

    Shell shell;
    std::unique_ptr<AppRouter> router;
    QmlTestHarness qml;
    QQuickItem* root = nullptr;
};

TEST_F(RouterViewTest, TabsBelowTheSizeClassWidthASidebarFromItAndTheSelectionSurvivesResizing)
{
    ASSERT_FALSE(router->splitLayout());
    ASSERT_TRUE(isShown(find("tabBar")));
    EXPECT_FALSE(find("sidebar"));
    EXPECT_EQ(shownTitle(), QStringLiteral("Home"));

    qml.click(find("tab_library"));
    EXPECT_EQ(router->selectedTab(), AppTab::Library);
    EXPECT_EQ(shownTitle(), QStringLiteral("Library"));

    const struct {
        int width;
        bool split;
    } widths[] = { { 699, false }, { 700, true }, { 1180, true }, { 390, false } };
    for (const auto& w : widths) {
        SCOPED_TRACE(w.width);
        resize(w.width, 820);
        EXPECT_EQ(router->splitLayout(), w.split);
        EXPECT_EQ(isShown(find("sidebar")), w.split);
        EXPECT_EQ(isShown(find("tabBar")), !w.split);
        EXPECT_EQ(router->selectedTab(), AppTab::Library);
        EXPECT_EQ(shownTitle(), QStringLiteral("Library"));
    }

    resize(1024, 768);
    QQuickItem* title = find("sidebarTitle");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Morvi Comic"));
    qml.click(find("sidebarRow_search"));
    EXPECT_EQ(router->selectedTab(), AppTab::Search);
    EXPECT_EQ(shownTitle(), QStringLiteral("Search"));
    QQuickItem* selectedRow = find("sidebarRow_search");
    QQuickItem* otherRow = find("sidebarRow_home");
    const QColor highlight = selectedRow->findChild<QQuickItem*>(QStringLiteral("rowBackground"))->property("color").value<QColor>();
    EXPECT_NEAR(highlight.alphaF(), 0.15, 0.01);
    EXPECT_EQ(otherRow->findChild<QQuickItem*>(QStringLiteral("rowBackground"))->property("color").value<QColor>().alpha(), 0);
}

// A page taller than the space above the tab bar (a long feed, a comic page) scrolls under the
// bar, never over it: the bar stays drawn whole.
TEST_F(RouterViewTest, APageTallerThanItsSpaceLeavesTheTabBarWhole)
{
    QQuickItem* bar = find("tabBar");
    ASSERT_TRUE(bar && isShown(bar));
    QQuickItem* page = find("tabStack_home")->property("currentItem").value<QQuickItem*>();
    ASSERT_TRUE(page);
    QQmlComponent tall(&qml.engine());
    tall.setData("import QtQuick\nRectangle { width: 390; height: 2000; color: \"#ff0000\" }", QUrl());
    std::unique_ptr<QQuickItem> content(qobject_cast<QQuickItem*>(tall.create()));
    ASSERT_TRUE(content);
    content->setParentItem(page);
    qml.settle();

    const QImage shot = qml.grab();
    const QRectF barRect = QmlTestHarness::sceneRect(bar);
    const QColor barColor = bar->property("color").value<QColor>();
    // Between the tabs' buttons, where the bar shows nothing but its own colour.
    for (const QPointF at : { QPointF(barRect.width() / 4, barRect.top() + 6), QPointF(barRect.width() / 2, barRect.bottom() - 3) }) {
        const QPoint pixel = (at * qml.window()->effectiveDevicePixelRatio()).toPoint();
        EXPECT_EQ(shot.pixelColor(pixel).rgb(), barColor.rgb()) << at.x() << "," << at.y();
    }
}

// Each destination's title starts where its content does (the readable column's text edge on a
// wide window, the page margin on a phone), at the same height on every tab, and the avatar ends at
// the mirrored edge, one size wherever it shows: switching tabs moves no header, and on a wide
// window the header stands over the content it belongs to rather than at the window's edges.
TEST_F(RouterViewTest, EveryDestinationsTitleSitsAtItsContentsEdge)
{
    // What each page's content starts with, and how far inside it its text begins.
    const std::map<QString, std::pair<const char*, qreal>> contentEdge = {
        { QStringLiteral("home"), { "homeColumn", MorviLayout::pageMargin } },
        { QStringLiteral("library"), { "newFolderButton", 0 } },
        { QStringLiteral("search"), { "searchField", 0 } },
        { QStringLiteral("leaderboard"), { "tabPicker", 0 } },
    };
    for (const QSize size : { QSize(390, 844), QSize(1180, 820), QSize(1920, 1080) }) {
        SCOPED_TRACE(size.width());
        resize(size.width(), size.height());
        std::optional<QPointF> first;
        for (const AppTabInfo& tab : allAppTabs()) {
            SCOPED_TRACE(tab.rawValue);
            router->selectTab(tab.tab);
            qml.settle();
            const QString stack = router->splitLayout() ? QStringLiteral("detailStack")
                                                        : QStringLiteral("tabStack_") + QString::fromLatin1(tab.rawValue);
            QQuickItem* page = findInWindow(qml.window(), stack)->property("currentItem").value<QQuickItem*>();
            ASSERT_TRUE(page && isShown(page));
            QQuickItem* title = nullptr;
            QQuickItem* avatar = nullptr;
            for (QQuickItem* item : page->findChildren<QQuickItem*>()) {
                const QString name = item->objectName();
                if (!title && (name == QLatin1String("navigationTitle") || name == QLatin1String("searchTitle")) && isShown(item))
                    title = item;
                if (!avatar && name == QLatin1String("profileButton") && isShown(item))
                    avatar = item;
            }
            ASSERT_TRUE(title);
            const QPointF at = title->mapToItem(page, QPointF(0, 0));
            if (!first)
                first = at;
            EXPECT_NEAR(at.y(), first->y(), 0.5);
            EXPECT_NEAR(title->height(), QmlTestHarness::sceneRect(title).height(), 0.5);
            const auto edge = contentEdge.find(QString::fromLatin1(tab.rawValue));
            ASSERT_NE(edge, contentEdge.end());
            QQuickItem* content = nullptr;
            for (QQuickItem* item : page->findChildren<QQuickItem*>(QString::fromLatin1(edge->second.first)))
                if (!content && isShown(item))
                    content = item;
            ASSERT_TRUE(content) << edge->second.first;
            EXPECT_NEAR(at.x(), content->mapToItem(page, QPointF(0, 0)).x() + edge->second.second, 0.5)
                << "the title is not in line with " << edge->second.first;
            if (avatar) {
                QQuickItem* picture = nullptr;
                for (QQuickItem* item : avatar->findChildren<QQuickItem*>())
                    if (!picture && item->inherits("QQuickItem") && item->property("sourceKind").isValid())
                        picture = item;
                ASSERT_TRUE(picture);
                EXPECT_DOUBLE_EQ(picture->width(), 36);
                EXPECT_NEAR(QmlTestHarness::sceneRect(picture).right(), QmlTestHarness::sceneRect(page).right() - at.x(), 0.5)
                    << "the avatar's edge is not at the title's mirrored edge";
            }
        }
    }
}

TEST_F(RouterViewTest, ProfileOpensFromTheDestinationsClosesWithDoneAndSurvivesALayoutChange)
{
    for (const int width : { 390, 1024 }) {
        SCOPED_TRACE(width);
        resize(width, 800);
        router->selectTab(AppTab::Home);
        qml.settle();

        // The home screen's shortcut goes to the rankings, whose page has no profile button. It
        // is clicked once it has stopped moving: a change of layout lays Home out again over a
        // few frames, and a slow machine would click where it was a frame before.
        QQuickItem* shortcut = nullptr;
        QRectF lastPlace;
        ASSERT_TRUE(qml.waitFor([&] {
            shortcut = find("rankingsShortcut");
            if (!shortcut || !shortcut->isVisible())
                return false;
            qml.settle();
            const QRectF place = QmlTestHarness::sceneRect(shortcut);
            return std::exchange(lastPlace, place) == place;
        }));
        qml.click(shortcut);
        EXPECT_EQ(router->selectedTab(), AppTab::Leaderboard);
        router->selectTab(AppTab::Library);
        qml.settle();

        QSignalSpy profile(router.get(), &AppRouter::showProfileChanged);
        QQuickItem* button = nullptr;
        for (QQuickItem* candidate : findAllInWindow(qml.window(), QStringLiteral("profileButton")))
            if (isShown(candidate))
                button = candidate;
        ASSERT_TRUE(button);
        qml.click(button);
        EXPECT_TRUE(router->showProfile());
        ASSERT_TRUE(qml.waitFor([&] { return isOnScreen(find("profileDoneButton")); }));

        // A resize across the threshold keeps the sheet open over the other layout.
        resize(width == 390 ? 1024 : 390, 800);
        EXPECT_TRUE(router->showProfile());
        ASSERT_TRUE(qml.waitFor([&] { return isOnScreen(find("profileDoneButton")); }));

        qml.click(find("profileDoneButton"));
        EXPECT_FALSE(router->showProfile());
        EXPECT_EQ(profile.count(), 2);
        EXPECT_EQ(router->selectedTab(), AppTab::Library);
    }
}

// A sheet dims the whole window, and the page behind takes no click at any width: beside a sheet
// narrower than the window (the sidebar of the wide layout) a click does nothing; on the dim above
// a phone's sheet it closes the sheet and goes no further. A click on the dimmed sidebar once
// switched the page behind the sheet and took the keyboard with it, so that Escape no longer
// closed the sheet.
TEST_F(RouterViewTest, AnOpenSheetTakesEveryClickAtEveryWidthAndEscapeClosesIt)
{
    for (const int width : { 390, 1180, 1920 }) {
        SCOPED_TRACE(width);
        resize(width, 900);
        router->selectTab(AppTab::Library);
        qml.settle();
        const auto openProfile = [&] {
            QQuickItem* button = nullptr;
            for (QQuickItem* candidate : findAllInWindow(qml.window(), QStringLiteral("profileButton")))
                if (isShown(candidate))
                    button = candidate;
            ASSERT_TRUE(button);
            qml.click(button);
            ASSERT_TRUE(qml.waitFor([&] { return isOnScreen(find("profileDoneButton")); }));
            qml.settle();
        };
        openProfile();

        if (router->splitLayout()) {
            // Beside the sheet: the other destinations' rows. A click there does nothing.
            for (const char* other : { "sidebarRow_search", "sidebarRow_home" }) {
                qml.click(find(other));
                qml.settle();
                EXPECT_EQ(router->selectedTab(), AppTab::Library) << "a click on " << other << " reached the page behind";
                EXPECT_TRUE(router->showProfile()) << "a click beside the sheet closed it";
            }
        } else {
            // A phone's sheet covers the tab bar; above it, the dim closes the sheet and the
            // click goes no further.
            qml.click(qml.window()->contentItem(), QPointF(width / 2.0, 20));
            ASSERT_TRUE(qml.waitFor([&] { return !router->showProfile(); })) << "a click on the dim left the sheet open";
            EXPECT_EQ(router->selectedTab(), AppTab::Library);
            ASSERT_TRUE(qml.waitFor([&] { return !isOnScreen(find("profileDoneButton")); }));
            openProfile();
        }

        // A click on the sheet's own title, then Escape: the sheet closes.
        qml.click(find("profileSheetContent"), QPointF(40, 20));
        qml.settle();
        qml.keyClick(Qt::Key_Escape);
        EXPECT_TRUE(qml.waitFor([&] { return !router->showProfile(); })) << "Escape did not close the sheet";
        ASSERT_TRUE(qml.waitFor([&] { return !isOnScreen(find("profileDoneButton")); }));
    }
}

// The search outlives its page: going to another section and back shows the query its results
// belong to, not an empty field over them.
TEST_F(RouterViewTest, TheSearchFieldKeepsItsQueryAcrossASwitchOfSections)
{
    resize(1180, 900);
    qml.click(find("sidebarRow_search"));
    ASSERT_EQ(router->selectedTab(), AppTab::Search);
    const auto shownField = [&]() -> QQuickItem* {
        for (QQuickItem* field : findAllInWindow(qml.window(), QStringLiteral("searchField")))
            if (isShown(field))
                return field;
        return nullptr;
    };
    ASSERT_TRUE(qml.waitFor([&] { return shownField() != nullptr; }));
    qml.click(shownField());
    qml.typeText(shownField(), QStringLiteral("dragon"));
    qml.keyClick(Qt::Key_Return);
    qml.settle();

    qml.click(find("sidebarRow_home"));
    ASSERT_EQ(router->selectedTab(), AppTab::Home);
    qml.click(find("sidebarRow_search"));
    ASSERT_EQ(router->selectedTab(), AppTab::Search);
    ASSERT_TRUE(qml.waitFor([&] { return shownField() != nullptr; }));
    EXPECT_EQ(shownField()->property("text").toString(), QStringLiteral("dragon"));
}

} // namespace
