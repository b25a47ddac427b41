// The map of every way a reader can go in the app as it ships: the real window (the root gate, the
// main interface, the four destinations loaded by file) signed in to the local stand-in, in the
// tab layout and the split layout, driven by real clicks and keys. Each edge is taken from the
// screen it starts on; the screen that must be on top is checked, then the way back must return to
// exactly the page the reader left. Where something is open (a pushed list, a sheet, the reader),
// the window is resized across the width that switches the layouts, and what was open must still
// be there and still close.

#include "Morvi_Comic/App/AppRouter.h"
#include "Morvi_Comic/App/AppScreens.h"
#include "Morvi_Comic/Common/ScreenFactory.h"
#include "MorviUI/MorviLayout.h"
#include "ShellTestSupport.h"
#include "support/AccessibilityWalker.h"
#include "support/Await.h"
#include "support/QmlTestHarness.h"
#include "support/StandInService.h"

#include "MorviKit/Services/BookmarkServiceProtocol.h"
#include "MorviKit/Services/ComicServiceProtocol.h"
#include "MorviKit/Services/EpisodeServiceProtocol.h"
#include "MorviKit/Services/ReadingHistoryServiceProtocol.h"

#include <QAccessible>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace morvi;
using namespace morvi::test;

namespace {

const QUrl kMainWindow(QStringLiteral("qrc:/qt/qml/MorviComic/Main.qml"));
constexpr int kWait = 15000;

struct Layout {
    const char* name;
    QSize size;
    QSize other; // across the width that switches the layouts
};

class NavigationMap;
using Step = std::function<void(NavigationMap&)>;
using Shows = std::function<bool(NavigationMap&)>;

/// How the reader goes back from where an edge led.
enum class Back {
    Control,     // the screen's back button
    Escape,      // the Escape key
    ReaderClose, // the reader's own back (or close) button
    Done,        // the profile sheet's Done
    Cancel,      // the search field's Cancel
    HomeTab,     // the home destination, from the tab bar or the sidebar
};

struct Edge {
    const char* name;
    Step take;
    Shows shows;
    Back back;
    bool resize = false;      // resized across the threshold while it is open
    bool backToOpener = false; // the list replaces itself with what it opened: back leads below it
};

/// A screen the reader reaches from a destination's root by `path`, and the edges taken from it.
struct Start {
    const char* name;
    const char* tab;
    std::vector<Step> path;
    const char* marker; // shown on the screen while the reader is on it
    std::vector<Edge> edges;
};

class NavigationMap : public ::testing::TestWithParam<Layout> {
public:
    // ---- where the reader is ----

    AppRouter* router() const { return shell->root->router(); }
    QQuickItem* stack() const
    {
        if (!router())
            return nullptr;
        const QString name = router()->splitLayout()
            ? QStringLiteral("detailStack")
            : QStringLiteral("tabStack_") + QString::fromLatin1(appTabInfo(router()->selectedTab()).rawValue);
        return findInWindow(qml.window(), name);
    }
    QQuickItem* top() const
    {
        QQuickItem* s = stack();
        return s ? s->property("currentItem").value<QQuickItem*>() : nullptr;
    }
    int depth() const
    {
        QQuickItem* s = stack();
        return s ? s->property("depth").toInt() : 0;
    }
    bool idle() const
    {
        QQuickItem* s = stack();
        return s && !s->property("busy").toBool();
    }

    /// The first shown item under `root` whose object name is `name` (or starts with it, for a
    /// name ending in '_'), breadth first.
    static QQuickItem* shownIn(QQuickItem* root, const QString& name)
    {
        if (!root)
            return nullptr;
        const bool prefix = name.endsWith(QLatin1Char('_'));
        QList<QQuickItem*> queue { root };
        while (!queue.isEmpty()) {
            QQuickItem* item = queue.takeFirst();
            const QString own = item->objectName();
            if ((prefix ? own.startsWith(name) : own == name) && isShown(item) && item->width() > 0 && item->height() > 0)
                return item;
            queue.append(item->childItems());
        }
        return nullptr;
    }
    /// Any item under `root` named `name`, shown or not (a zero-sized focus link, for one).
    static QQuickItem* findNamed(QQuickItem* root, const QString& name)
    {
        if (!root)
            return nullptr;
        QList<QQuickItem*> queue { root };
        while (!queue.isEmpty()) {
            QQuickItem* item = queue.takeFirst();
            if (item->objectName() == name)
                return item;
            queue.append(item->childItems());
        }
        return nullptr;
    }
    QQuickItem* onTop(const char* name) const { return shownIn(top(), QString::fromLatin1(name)); }
    QQuickItem* inWindow(const char* name) const { return shownIn(qml.window()->contentItem(), QString::fromLatin1(name)); }

    bool readerOpen() const { return inWindow("readerView") != nullptr; }
    bool sheetOpen(const char* name) const { return isOnScreen(findInWindow(qml.window(), QString::fromLatin1(name))); }

    // ---- what the reader does ----

    /// Scrolls whatever holds the item until the item is inside it and the window.
    /// Scrolls to the item `find` gives and clicks it once the same item has stayed where it is:
    /// the page may still be filling in (a rail arriving pushes the others down, a reload makes its
    /// rows again), and a reader presses what they see at rest. False when nothing came to rest.
    bool clickAtRest(const std::function<QQuickItem*()>& find)
    {
        QPointer<QQuickItem> item;
        QRectF was;
        int still = 0;
        QElapsedTimer clock;
        clock.start();
        while (still < 3 && clock.elapsed() < kWait) {
            QQuickItem* now = idle() ? find() : nullptr;
            if (now)
                scrollIntoView(now);
            qml.waitFor([] { return false; }, 30);
            qml.settle();
            if (now != item.data() || !item) {
                item = idle() ? find() : nullptr;
                still = 0;
                was = QRectF();
                continue;
            }
            const QRectF at = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            still = at == was ? still + 1 : 0;
            was = at;
        }
        if (!item || still < 3)
            return false;
        qml.click(item);
        return true;
    }

    /// Waits for a shown item by name on the top page (or anywhere in the window) and clicks it.
    void tap(const char* name, bool anywhere = false)
    {
        ASSERT_TRUE(clickAtRest([&] { return anywhere ? inWindow(name) : onTop(name); }))
            << "nothing shown at rest as " << name << " on " << describeTop();
    }

    /// Waits for a shown item by name inside a shown holder on the top page and clicks it.
    void tapIn(const char* holder, const char* name)
    {
        ASSERT_TRUE(clickAtRest([&] { return shownIn(onTop(holder), QString::fromLatin1(name)); }))
            << name << " in " << holder << " on " << describeTop();
    }

    /// Clicks the first row of a shown list (by the list's object name) once it has one.
    void tapFirstRow(const char* listName)
    {
        ASSERT_TRUE(clickAtRest([&] {
            QQuickItem* list = onTop(listName);
            return list ? firstRow(list) : nullptr;
        })) << "no row at rest in " << listName << " on " << describeTop();
    }

    static QQuickItem* firstRow(QQuickItem* list)
    {
        auto* content = list->property("contentItem").value<QQuickItem*>();
        if (!content)
            return nullptr;
        QQuickItem* first = nullptr;
        for (QQuickItem* child : content->childItems()) {
            const QString name = child->objectName();
            if (!child->isVisible() || child->height() < 20 || name == QLatin1String("adRow")
                || name == QLatin1String("loadingMoreRow") || name == QLatin1String("rowDivider"))
                continue;
            if (!first || child->y() < first->y())
                first = child;
        }
        return first;
    }

    void typeInSearch(const QString& text, bool submit)
    {
        QQuickItem* field = nullptr;
        qml.waitFor([&] { return (field = onTop("searchField")) != nullptr; }, kWait);
        ASSERT_TRUE(field);
        qml.click(field);
        // What the reader typed before gives way to the new words.
        qml.keyClick(Qt::Key_A, Qt::ControlModifier);
        qml.typeText(field, text);
        if (submit)
            qml.keyClick(Qt::Key_Return);
    }

    void selectDestination(const char* raw)
    {
        const QString name = (router()->splitLayout() ? QStringLiteral("sidebarRow_") : QStringLiteral("tab_")) + QString::fromLatin1(raw);
        QQuickItem* button = findInWindow(qml.window(), name);
        ASSERT_TRUE(button) << qPrintable(name);
        qml.click(button);
        ASSERT_TRUE(qml.waitFor([&] { return QString::fromLatin1(appTabInfo(router()->selectedTab()).rawValue) == QLatin1String(raw) && idle(); }, kWait))
            << "on " << appTabInfo(router()->selectedTab()).rawValue << ", " << describeTop();
    }

    /// Back to the destination's root, by the back buttons.
    void unwind()
    {
        while (depth() > 1) {
            const int was = depth();
            ASSERT_TRUE(qml.waitFor([&] { return idle() && onTop("backButton"); }, kWait)) << describeTop();
            tap("backButton");
            ASSERT_TRUE(qml.waitFor([&] { return idle() && depth() < was; }, kWait)) << describeTop();
        }
        if (QQuickItem* cancel = onTop("searchCancel"))
            qml.click(cancel);
    }

    void goBack(Back how)
    {
        switch (how) {
        case Back::Control:
            tap("backButton");
            break;
        case Back::Escape:
            qml.keyClick(Qt::Key_Escape);
            break;
        case Back::ReaderClose: {
            QQuickItem* button = nullptr;
            const auto found = [&] { return (button = inWindow("readerBackButton")) || (button = inWindow("readerCloseButton")); };
            // While the pages show without the bars, a tap in the middle brings them.
            if (!qml.waitFor(found, 3000) && inWindow("readerView"))
                qml.click(inWindow("readerView"));
            ASSERT_TRUE(qml.waitFor(found, kWait));
            // The bars come and go with the animation that shows them: the button must have arrived.
            qml.waitFor([&] { return isOnScreen(button); }, 2000);
            qml.click(button);
            break;
        }
        case Back::Done:
            ASSERT_TRUE(qml.waitFor([&] { return sheetOpen("profileDoneButton"); }, kWait));
            qml.click(findInWindow(qml.window(), QStringLiteral("profileDoneButton")));
            break;
        case Back::Cancel:
            tap("searchCancel");
            break;
        case Back::HomeTab:
            selectDestination("home");
            break;
        }
    }

    void resize(QSize size)
    {
        qml.window()->resize(size);
        ASSERT_TRUE(qml.waitFor([&] { return qml.window()->width() == size.width() && router()->splitLayout() == (size.width() >= 700) && idle(); }, kWait));
        qml.settle();
    }

    /// What shows on the window's overlay (a popup's dimmer, a cover) above the pages.
    std::vector<QQuickItem*> overlayShown() const
    {
        std::vector<QQuickItem*> shown;
        for (QQuickItem* layer : qml.window()->contentItem()->childItems())
            if (layer->inherits("QQuickOverlay"))
                for (QQuickItem* child : layer->childItems())
                    if (child->isVisible() && child->opacity() > 0)
                        shown.push_back(child);
        return shown;
    }
    bool overlayClear() const { return overlayShown().empty(); }
    std::string describeOverlay() const
    {
        QString text;
        for (QQuickItem* item : overlayShown())
            text += QStringLiteral("%1 (%2, opacity %3) ").arg(QString::fromLatin1(item->metaObject()->className()), item->objectName()).arg(item->opacity());
        return text.toStdString();
    }

    std::string describeTop() const
    {
        QQuickItem* t = top();
        return QStringLiteral("%1 at depth %2").arg(t ? t->objectName() : QStringLiteral("nothing")).arg(depth()).toStdString();
    }

    /// Takes one edge from where the reader is and comes back.
    void walk(const Start& start, const Edge& edge, const std::vector<QPointer<QQuickItem>>& trail)
    {
        SCOPED_TRACE(edge.name);
        ASSERT_TRUE(qml.waitFor([&] { return idle() && onTop(start.marker); }, kWait)) << "not on " << start.name << ": " << describeTop();
        const QPointer<QQuickItem> was = edge.backToOpener ? trail.at(trail.size() - 2) : QPointer<QQuickItem>(top());
        const int wasDepth = edge.backToOpener ? depth() - 1 : depth();
        const QPointer<QQuickItem> leftFrom = top();

        edge.take(*this);
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_TRUE(qml.waitFor([&] { return idle() && edge.shows(*this); }, kWait)) << "after " << edge.name << ": " << describeTop();

        if (edge.resize) {
            // Across the threshold and back: what is open stays open over the other layout, and the
            // way back still works there.
            const QPointer<QQuickItem> opened = top();
            resize(GetParam().other);
            ASSERT_TRUE(qml.waitFor([&] { return idle() && edge.shows(*this); }, kWait)) << "lost over the other layout";
            EXPECT_EQ(top(), opened.data()) << "the page on top is the same one";
            EXPECT_FALSE(leftFrom.isNull()) << "the page it was opened from is still there";
        }

        goBack(edge.back);
        if (::testing::Test::HasFatalFailure())
            return;
        // The split layout starts a destination selected again anew: its root, not the same page.
        const bool sameRoot = edge.back == Back::HomeTab && router()->splitLayout();
        const char* marker = edge.backToOpener ? "comicDetailContent" : start.marker;
        ASSERT_TRUE(qml.waitFor([&] {
            return idle() && !readerOpen() && (sameRoot || top() == was.data()) && depth() == wasDepth && onTop(marker);
        }, kWait)) << "back from " << edge.name << " is on " << describeTop();
        // A sheet closed on the way back slides away, however long the frames take.
        EXPECT_TRUE(qml.waitFor([&] { return !sheetOpen("profileDoneButton") && !sheetOpen("bookmarkSheet"); }, kWait))
            << "a sheet stayed open after " << edge.name;
        // Nothing an edge opened stays on the window's overlay (a sheet's dimmer, the reader's
        // cover) once the reader is back: it would take the next press.
        EXPECT_TRUE(qml.waitFor([&] { return overlayClear(); }, kWait)) << "left on the overlay after " << edge.name << ": " << describeOverlay();

        if (edge.resize) {
            resize(GetParam().size);
            ASSERT_TRUE(qml.waitFor([&] { return idle() && top() == was.data() && onTop(start.marker); }, kWait)) << describeTop();
        }
    }

    void SetUp() override
    {
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        shell = std::make_unique<Shell>(false, configurationFor(service), false);
        await(shell->auth().login(QStringLiteral("demo"), QStringLiteral("demo-password"), true));
        ASSERT_TRUE(shell->auth().isAuthenticated());
        seed();
        if (HasFatalFailure())
            return;

        factory = std::make_unique<ScreenFactory>(screenServicesOf(*shell->container));
        registerAppScreens(*factory);
        ScreenFactory::provide(&qml.engine(), factory.get());
        ASSERT_TRUE(qml.loadUrl(kMainWindow, GetParam().size, { { QStringLiteral("viewModel"), QVariant::fromValue(shell->root.get()) } }));
        ASSERT_TRUE(qml.waitFor([&] { return isShown(findInWindow(qml.window(), QStringLiteral("mainInterface"))) && idle(); }, kWait));
        ASSERT_EQ(router()->splitLayout(), GetParam().size.width() >= 700);
    }

    /// What the demo reader has: a comic read halfway (continue reading, the history), a folder of
    /// bookmarks besides the default one.
    void seed()
    {
        DependencyContainer& c = *shell->container;
        const ComicsListData comics = await(c.comicService()->listComics(20, std::nullopt, std::nullopt, std::nullopt));
        ASSERT_GE(comics.comics.size(), 3);
        // The first comic carries comments with comic codes in them.
        const auto first = std::find_if(comics.comics.begin(), comics.comics.end(),
            [](const Comic& comic) { return comic.id.endsWith(QLatin1String("0001")); });
        ASSERT_NE(first, comics.comics.end());
        linkedComic = *first;
        const EpisodesListData episodes = await(c.episodeService()->listEpisodes(linkedComic.id, 5, std::nullopt, std::nullopt));
        ASSERT_FALSE(episodes.episodes.isEmpty());
        const Episode& episode = episodes.episodes.first();
        UpsertReadingHistoryPayload payload;
        payload.episodeId = episode.id;
        payload.episodeOrder = episode.order;
        payload.episodeTitle = episode.title;
        payload.pageIndex = 1;
        payload.totalPages = episode.pagesCount;
        payload.clientTsMs = QDateTime::currentMSecsSinceEpoch();
        await(c.readingHistoryService()->upsertReadingHistory(linkedComic.id, payload));
        await(c.bookmarkService()->createBookmark(linkedComic.id, std::nullopt));
        const BookmarkFolder folder = await(c.bookmarkService()->createFolder(QStringLiteral("Favourites")));
        await(c.bookmarkService()->createBookmark(comics.comics.at(1).id == linkedComic.id ? comics.comics.at(2).id : comics.comics.at(1).id, folder.id));
    }

    StandInService service { { QStringLiteral("--comics"), QStringLiteral("12"), QStringLiteral("--demo-user"),
        QStringLiteral("demo:demo-password") } };
    std::unique_ptr<Shell> shell;
    std::unique_ptr<ScreenFactory> factory;
    QmlTestHarness qml;
    Comic linkedComic;
};

// ---- what must be on top ----

Shows page(const char* marker)
{
    return [marker](NavigationMap& m) { return m.onTop(marker) != nullptr; };
}
Shows reader()
{
    return [](NavigationMap& m) { return m.readerOpen(); };
}
Shows sheet(const char* name)
{
    return [name](NavigationMap& m) { return m.sheetOpen(name); };
}
Shows destination(AppTab tab, const char* marker)
{
    return [tab, marker](NavigationMap& m) { return m.router()->selectedTab() == tab && m.onTop(marker) != nullptr; };
}

// ---- how the reader gets there ----

Step tap(const char* name)
{
    return [name](NavigationMap& m) { m.tap(name); };
}
Step tapIn(const char* holder, const char* name)
{
    return [holder, name](NavigationMap& m) { m.tapIn(holder, name); };
}
Step row(const char* list)
{
    return [list](NavigationMap& m) { m.tapFirstRow(list); };
}
/// Steps one after the other, as one.
Step then(std::vector<Step> steps)
{
    return [steps](NavigationMap& m) {
        for (const Step& step : steps) {
            step(m);
            if (::testing::Test::HasFatalFailure())
                return;
            m.qml.waitFor([&] { return m.idle(); }, kWait);
        }
    };
}
/// Searches for the comic whose comments link others and opens its result.
Step searchLinkedComic()
{
    return [](NavigationMap& m) {
        m.typeInSearch(m.linkedComic.title, true);
        if (::testing::Test::HasFatalFailure())
            return;
        const QByteArray name = "result_" + m.linkedComic.id.toUtf8();
        m.tap(name.constData());
    };
}
/// Types the start of a comic's title, chooses the first suggestion and then its first result.
Step suggestionThenResult()
{
    return [](NavigationMap& m) {
        // Suggestions come while nothing is searched yet: the last search is cancelled first.
        if (m.onTop("searchCancel"))
            m.tap("searchCancel");
        m.typeInSearch(m.linkedComic.title.left(4), false);
        if (::testing::Test::HasFatalFailure())
            return;
        m.tap("suggestion_0");
        if (::testing::Test::HasFatalFailure())
            return;
        m.tapIn("resultList", "result_");
    };
}
/// The keyboard's way into a link inside a comment: the list is scrolled on until a comment with
/// a comic code is made, then its focusable link takes Return.
Step commentLink()
{
    return [](NavigationMap& m) {
        QQuickItem* link = nullptr;
        QQuickItem* list = nullptr;
        m.qml.waitFor([&] { return m.idle() && (list = m.onTop("commentList")) && list->property("count").toInt() > 0; }, kWait);
        ASSERT_TRUE(list) << "no comments on " << m.describeTop();
        for (int turn = 0; turn < 40 && !(link = NavigationMap::findNamed(list, QStringLiteral("commentLink_0"))); ++turn) {
            list->setProperty("contentY", list->property("contentY").toReal() + list->height() / 2);
            m.qml.settle();
        }
        ASSERT_TRUE(link) << "no comic code link in the comments";
        scrollIntoView(link->parentItem());
        m.qml.settle();
        link->forceActiveFocus(Qt::TabFocusReason);
        m.qml.keyClick(Qt::Key_Return);
    };
}

std::vector<Start> navigationMap()
{
    const Shows comicPage = page("comicDetailContent");
    const Step toLinkedComic = then({ [](NavigationMap& m) { m.selectDestination("search"); }, searchLinkedComic() });
    return {
        { "home", "home", {}, "homeFeed", {
            { "a For You card", tapIn("forYouRail", "card_"), comicPage, Back::Control },
            { "For You, see all", tapIn("forYouRail", "railHeader"), page("recommendationList"), Back::Escape, true },
            { "a Latest Updates card", tapIn("latestUpdatesRail", "card_"), comicPage, Back::Escape },
            { "Latest Updates, see all", tapIn("latestUpdatesRail", "railHeader"), page("latestComicsList"), Back::Control },
            { "a Rankings card", tapIn("rankingsRail", "card_"), comicPage, Back::Control },
            { "Rankings, see all", tapIn("rankingsRail", "railHeader"), destination(AppTab::Leaderboard, "rankingsList"), Back::HomeTab },
            { "a continue-reading card", tap("continueReadingCard_"), reader(), Back::ReaderClose, true },
            { "Continue Reading, the history", tap("continueReadingHeader"), page("historyList"), Back::Control },
            { "the profile", tap("profileButton"), sheet("profileDoneButton"), Back::Done, true },
        } },
        { "For You list", "home", { tapIn("forYouRail", "railHeader") }, "recommendationList", {
            { "a comic", row("comicList"), comicPage, Back::Escape },
        } },
        { "Latest Updates list", "home", { tapIn("latestUpdatesRail", "railHeader") }, "latestComicsList", {
            { "a comic", row("comicList"), comicPage, Back::Control },
        } },
        { "reading history", "home", { tap("continueReadingHeader") }, "historyList", {
            { "a history row", row("historyList"), reader(), Back::ReaderClose },
        } },
        { "rankings", "leaderboard", {}, "leaderboardView", {
            { "a ranking row", tapIn("rankingsList", "rankingRow_"), comicPage, Back::Control, true },
        } },
        { "rankings by bookmarks", "leaderboard", { tap("tab_bookmarks") }, "leaderboardView", {
            { "a ranking row", tapIn("rankingsList", "rankingRow_"), comicPage, Back::Escape },
        } },
        { "search", "search", {}, "searchView", {
            { "a category tile", tapIn("categoryTiles", "category_"), page("categoryComicList"), Back::Control, true },
            { "a category tile, left by Escape", tapIn("categoryTiles", "category_"), page("categoryComicList"), Back::Escape },
            { "a search result", searchLinkedComic(), comicPage, Back::Escape },
            { "a suggestion, then a result", suggestionThenResult(), comicPage, Back::Control },
        } },
        { "a category", "search", { tapIn("categoryTiles", "category_") }, "categoryComicList", {
            { "a comic", tapIn("categoryComics", "comic_"), comicPage, Back::Escape },
        } },
        { "library", "library", {}, "libraryView", {
            { "all bookmarks", tap("allBookmarksRow"), page("bookmarksList"), Back::Control, true },
            { "a folder", tapIn("libraryList", "folderRow_"), page("bookmarksList"), Back::Escape },
        } },
        { "all bookmarks", "library", { tap("allBookmarksRow") }, "bookmarksList", {
            { "a bookmark", tapIn("bookmarksList", "bookmarkRow_"), comicPage, Back::Control },
        } },
        { "a comic page", "search", { toLinkedComic }, "comicDetailContent", {
            { "the episode list", tap("episodesHeader"), page("episodeFullList"), Back::Control },
            { "an episode card", tapIn("episodeStrip", "episodeCard_"), reader(), Back::ReaderClose, true },
            { "Read", tap("readButton"), reader(), Back::Escape },
            { "the comments", tap("commentsHeader"), page("commentListView"), Back::Control },
            { "the uploader", tap("knightButton"), page("knightComics"), Back::Escape },
            { "similar comics", tap("similarHeader"), page("comicFullList"), Back::Control },
            { "a similar comic", tapIn("similarStrip", "similarCard_"), comicPage, Back::Control },
            { "a tag", tapIn("tagFlow", "tagChip"), page("filteredComicList"), Back::Control },
            { "the bookmark sheet", tap("bookmarkButton"), sheet("bookmarkSheet"), Back::Escape, true },
        } },
        { "the comments", "search", { toLinkedComic, tap("commentsHeader") }, "commentListView", {
            { "a comic code in a comment", commentLink(), page("linkedComicDetailView"), Back::Control },
        } },
        { "the episode list", "search", { toLinkedComic, tap("episodesHeader") }, "episodeFullList", {
            { "an episode", row("episodeList"), reader(), Back::ReaderClose, false, true },
        } },
        { "similar comics", "search", { toLinkedComic, tap("similarHeader") }, "comicFullList", {
            { "a comic", row("comicList"), comicPage, Back::Control, false, true },
        } },
        { "a tag's comics", "search", { toLinkedComic, tapIn("tagFlow", "tagChip") }, "filteredComicList", {
            { "a comic", row("comicList"), comicPage, Back::Escape },
        } },
        { "the uploader's comics", "search", { toLinkedComic, tap("knightButton") }, "knightComics", {
            { "a comic", row("knightComicList"), comicPage, Back::Control, true },
        } },
    };
}

TEST_P(NavigationMap, EveryEdgeLeadsWhereItSaysAndBackReturnsToWhereTheReaderWas)
{
    for (const Start& start : navigationMap()) {
        SCOPED_TRACE(start.name);
        selectDestination(start.tab);
        if (HasFatalFailure())
            return;
        unwind();
        std::vector<QPointer<QQuickItem>> trail { top() };
        for (const Step& step : start.path) {
            step(*this);
            if (HasFatalFailure())
                return;
            ASSERT_TRUE(qml.waitFor([&] { return idle(); }, kWait));
            if (top() != trail.back().data())
                trail.push_back(top());
        }
        for (const Edge& edge : start.edges) {
            walk(start, edge, trail);
            if (HasFatalFailure())
                return;
        }
        unwind();
        if (HasFatalFailure())
            return;
    }
}

// Choosing the destination that is already shown, in the tab bar or the sidebar, takes it back to
// its first screen, whatever was opened on it; choosing it there again changes nothing.
TEST_P(NavigationMap, ChoosingTheShownDestinationAgainReturnsToItsFirstScreen)
{
    selectDestination("library");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(qml.waitFor([&] { return idle() && onTop("libraryView"); }, kWait)) << describeTop();
    const QPointer<QQuickItem> first = top();
    tap("allBookmarksRow");
    ASSERT_TRUE(qml.waitFor([&] { return idle() && onTop("bookmarksList"); }, kWait)) << describeTop();
    tapIn("bookmarksList", "bookmarkRow_");
    ASSERT_TRUE(qml.waitFor([&] { return idle() && onTop("comicDetailContent"); }, kWait)) << describeTop();
    ASSERT_EQ(depth(), 3);

    for (int again = 0; again < 2; ++again) {
        SCOPED_TRACE(again);
        selectDestination("library");
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(qml.waitFor([&] { return idle() && depth() == 1; }, kWait)) << describeTop();
        EXPECT_EQ(top(), first.data()) << "the same first screen, not a new one";
        EXPECT_TRUE(onTop("libraryView"));
    }
}

// Page Down, Page Up and the arrows scroll the home feed and a list, from the keyboard alone.
TEST_P(NavigationMap, TheKeysScrollHomeAndTheLists)
{
    // `rows`: a list whose arrows move its current row, which page keys leave at the first row in
    // view, so the arrows go on from there.
    const auto scrolls = [&](const char* name, bool rows) {
        SCOPED_TRACE(name);
        QQuickItem* view = nullptr;
        // Long enough to scroll once its rows are in.
        ASSERT_TRUE(qml.waitFor([&] {
            view = onTop(name);
            return idle() && view && view->property("contentHeight").toReal() > view->height() * 1.5;
        }, kWait)) << describeTop();
        const auto at = [&] { return view->property("contentY").toReal() - view->property("originY").toReal(); };
        const qreal start = at();
        qml.keyClick(Qt::Key_PageDown);
        qml.settle();
        const qreal paged = at();
        EXPECT_GT(paged, start + view->height() / 2);
        if (rows) {
            qml.keyClick(Qt::Key_Down);
            qml.settle();
            EXPECT_GE(at(), paged - 0.5) << "the arrows go on from where the page key led";
        } else {
            qml.keyClick(Qt::Key_Up);
            qml.settle();
            EXPECT_LT(at(), paged);
            qml.keyClick(Qt::Key_Down);
            qml.settle();
            EXPECT_NEAR(at(), paged, 0.5);
        }
        qml.keyClick(Qt::Key_PageUp);
        qml.keyClick(Qt::Key_PageUp);
        qml.settle();
        EXPECT_NEAR(at(), start, 0.5);
    };
    selectDestination("home");
    if (HasFatalFailure())
        return;
    // Straight after choosing the destination, with the focus still on the tab bar or sidebar.
    scrolls("homeFeed", false);
    tapIn("latestUpdatesRail", "railHeader");
    if (HasFatalFailure())
        return;
    scrolls("comicList", true);
}

/// Whether `item` lies inside `holder`'s item tree.
bool within(const QQuickItem* item, const QQuickItem* holder)
{
    for (const QQuickItem* up = item; up; up = up->parentItem()) {
        if (up == holder)
            return true;
    }
    return false;
}

/// The window's accessibility tree in reading order (depth first), as a screen reader walks it:
/// each element's object, role and name; hidden elements and what is under them left out.
struct Read {
    QObject* object;
    QAccessible::Role role;
    QString name;
};
void readTree(QAccessibleInterface* iface, QList<Read>& out, int depth = 0)
{
    if (!iface || !iface->isValid() || iface->state().invisible || depth > 80)
        return;
    out.append({ iface->object(), iface->role(), iface->text(QAccessible::Name) });
    for (int i = 0; i < iface->childCount(); ++i)
        readTree(iface->child(i), out, depth + 1);
}

// The comic's facts are read as they are shown, right after its title: the genres, the date, the
// episode count and the status, then the synopsis (after the Read row, where the page shows it),
// all before any comment. The keyboard coming back into the page meets the page's own controls
// before any comment.
TEST_P(NavigationMap, AComicsFactsAreReadAfterItsTitleAndBeforeAnyComment)
{
    selectDestination("search");
    if (HasFatalFailure())
        return;
    searchLinkedComic()(*this);
    if (HasFatalFailure())
        return;
    QQuickItem* comments = nullptr;
    ASSERT_TRUE(qml.waitFor([&] {
        comments = onTop("commentsSection");
        return idle() && onTop("comicDetailContent") && comments && shownIn(comments, QStringLiteral("commentCell_"))
            && onTop("descriptionText") && onTop("categoryLine");
    }, kWait)) << describeTop();
    qml.settle();
    enableAccessibility();
    QList<Read> tree;
    readTree(QAccessible::queryAccessibleInterface(qml.window()), tree);
    const auto at = [&](const char* name) -> qsizetype {
        QQuickItem* item = onTop(name);
        for (qsizetype i = 0; item && i < tree.size(); ++i) {
            if (tree.at(i).object == item)
                return i;
        }
        return -1;
    };
    const qsizetype title = at("comicTitle");
    ASSERT_GE(title, 0) << "the title is not in the tree";
    const char* facts[] = { "categoryLine", "dateText", "episodeCount", "statusBadge" };
    for (qsizetype i = 0; i < qsizetype(std::size(facts)); ++i) {
        SCOPED_TRACE(facts[i]);
        const qsizetype fact = at(facts[i]);
        ASSERT_GE(fact, 0) << "not in the accessibility tree";
        EXPECT_EQ(fact, title + 1 + i) << "read as " << qPrintable(tree.at(title + 1 + i).name);
        EXPECT_FALSE(tree.at(fact).name.isEmpty());
    }
    const qsizetype synopsis = at("descriptionText");
    ASSERT_GT(synopsis, title) << "the synopsis is not in the tree after the title";
    EXPECT_EQ(tree.at(synopsis).name, onTop("description")->property("text").toString())
        << "read whole, not cut at its third line";
    qsizetype firstComment = -1;
    for (qsizetype i = 0; i < tree.size() && firstComment < 0; ++i) {
        auto* item = qobject_cast<QQuickItem*>(tree.at(i).object);
        if (item && within(item, comments) && tree.at(i).role != QAccessible::Button)
            firstComment = i;
    }
    ASSERT_GE(firstComment, 0) << "no comment in the tree";
    EXPECT_LT(synopsis, firstComment);

    // The keyboard comes back to the page from the sections' list (the sidebar or the tab bar).
    QQuickItem* outside = findInWindow(qml.window(),
        (router()->splitLayout() ? QStringLiteral("sidebarRow_") : QStringLiteral("tab_")) + QStringLiteral("search"));
    ASSERT_TRUE(outside);
    outside->forceActiveFocus(Qt::TabFocusReason);
    // Where each press landed in the page, as it was then: whether in the comments, whether Read.
    struct Landing {
        QPointer<QQuickItem> item; // a list's delegate may be gone once scrolled away
        QString name;
        bool comment;
        bool read;
    };
    QList<Landing> inPage;
    QQuickItem* readButton = onTop("readButton");
    const auto inComment = [](const QQuickItem* item) {
        for (const QQuickItem* up = item; up; up = up->parentItem()) {
            if (up->objectName().startsWith(QLatin1String("commentCell_")))
                return true;
        }
        return false;
    };
    for (int press = 0; press < 120 && inPage.size() < 60; ++press) {
        qml.keyClick(Qt::Key_Tab);
        QQuickItem* focus = qml.window()->activeFocusItem();
        const bool onPage = focus && within(focus, top());
        if (onPage && std::none_of(inPage.begin(), inPage.end(), [&](const Landing& l) { return l.item == focus; }))
            inPage.append({ focus, focus->objectName() + QLatin1Char('/') + QString::fromLatin1(focus->metaObject()->className()),
                inComment(focus), within(focus, readButton) });
        else if (!inPage.isEmpty() && !onPage)
            break;
    }
    ASSERT_FALSE(inPage.isEmpty()) << "Tab never reached the page";
    EXPECT_FALSE(inPage.first().comment) << "Tab enters the page on a comment";
    const auto read = std::find_if(inPage.begin(), inPage.end(), [](const Landing& l) { return l.read; });
    const auto comment = std::find_if(inPage.begin(), inPage.end(), [](const Landing& l) { return l.comment; });
    QString walked;
    for (const Landing& l : inPage)
        walked += l.name + QLatin1Char(' ');
    EXPECT_NE(read, inPage.end()) << "Tab never reached Read: " << qPrintable(walked);
    EXPECT_LT(read - inPage.begin(), comment - inPage.begin()) << "a comment comes before Read";
}

INSTANTIATE_TEST_SUITE_P(Layouts, NavigationMap,
    ::testing::Values(Layout { "Tabs", { 390, 844 }, { 1180, 820 } }, Layout { "Split", { 1180, 820 }, { 390, 844 } }),
    [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

// ---- wide windows ----

/// The same app on a full-HD window, resized down to 1180 and 800 px where a rule depends on it.
class WideWindows : public NavigationMap {
protected:
    /// The pane the destination's pages are shown in, in the window's coordinates.
    QRectF pane() const { return QmlTestHarness::sceneRect(stack()); }
    /// Expects a sheet's card in the middle of a window of `size`, both ways.
    static void expectCardCentred(const QRectF& card, QSize size)
    {
        EXPECT_NEAR(card.center().x(), size.width() / 2.0, 1) << "centred across the window";
        EXPECT_NEAR(card.center().y(), size.height() / 2.0, 1) << "centred down the window, not resting at its foot";
    }
    /// Expects the keyboard back on `opener` (or inside it), as after a sheet it opened closes.
    void expectKeyboardOn(QQuickItem* opener)
    {
        QQuickItem* focus = qml.window()->activeFocusItem();
        EXPECT_TRUE(focus && (focus == opener || opener->isAncestorOf(focus)))
            << "the keyboard is on " << (focus ? qPrintable(focus->objectName()) : "nothing");
    }
    /// The sheet `sheetName` of the page holding the shown item `shownName`: a page's own sheet,
    /// not one of the same name on another page in the stack.
    QObject* sheetOf(const char* shownName, const char* sheetName)
    {
        QObject* sheet = nullptr;
        for (QQuickItem* up = onTop(shownName); up && !sheet; up = up->parentItem())
            sheet = up->findChild<QObject*>(QLatin1String(sheetName));
        return sheet;
    }
    /// The search screen's filter panel, and the column the screen lays out in: results of the
    /// readable width with the panel beside them, or what the pane has room for.
    /// The card of `sheet` once it has risen with the demo reader's two folders in its list
    /// `listName` (and `ready` holds), checked centred in a window of `size` with every folder shown
    /// without scrolling; null, the failure added, when it does not come.
    QQuickItem* foldersCard(QObject* sheet, const char* listName, QSize size, QQuickItem*& list,
        const std::function<bool()>& ready = [] { return true; })
    {
        const bool shown = qml.waitFor([&] {
            list = findInWindow(qml.window(), QString::fromLatin1(listName));
            return sheet->property("position").toReal() == 1.0 && isOnScreen(list) && list->property("count").toInt() == 2
                && ready();
        }, kWait);
        if (!shown) {
            ADD_FAILURE() << "the sheet's folders did not show: " << describeOverlay();
            return nullptr;
        }
        qml.settle();
        auto* card = sheet->property("background").value<QQuickItem*>();
        if (!card) {
            ADD_FAILURE() << "the sheet has no card";
            return nullptr;
        }
        expectCardCentred(QmlTestHarness::sceneRect(card), size);
        EXPECT_NEAR(QmlTestHarness::sceneRect(list).height(), list->property("contentHeight").toReal(), 1)
            << "the folders scroll or leave a band under them";
        return card;
    }
    static constexpr qreal kFilterPanel = 300;
    qreal searchColumn() const
    {
        return std::min(pane().width() - 2 * MorviLayout::pageMargin,
                        MorviLayout::readableWidth + kFilterPanel + MorviLayout::panelSpacing);
    }
    /// Expects the item inside the pane's readable band: at most the readable width across and
    /// centred in the pane.
    void expectReadable(const char* name, QQuickItem* item, qreal widest = MorviLayout::readableWidth)
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(item) << "not shown";
        const QRectF rect = QmlTestHarness::sceneRect(item);
        const QRectF band(pane().center().x() - widest / 2, pane().top(), widest, pane().height());
        EXPECT_GE(rect.left(), band.left() - 1) << "stretched out of the readable width";
        EXPECT_LE(rect.right(), band.right() + 1) << "stretched out of the readable width";
        EXPECT_GT(rect.width(), widest / 3) << "far narrower than the room it has";
    }
};

// At 1920 px the lists, the fields and the buttons keep a readable width centred in the pane: a
// folder row with its "•••" near the name, the search field, the comic page's Read row, the
// comments and their box; a pushed page's Back and its bar's buttons stand at its content's edges,
// not the window's; and the profile card is as tall as its form, with no band at its foot.
TEST_P(WideWindows, ListsFieldsAndButtonsKeepAReadableWidthCentredInThePane)
{
    selectDestination("library");
    if (HasFatalFailure())
        return;
    // A folder of the reader's own, with its menu.
    QQuickItem* more = nullptr;
    ASSERT_TRUE(qml.waitFor([&] { return idle() && (more = shownIn(onTop("libraryList"), QStringLiteral("folderMore"))); }, kWait))
        << describeTop();
    qml.settle();
    more = shownIn(onTop("libraryList"), QStringLiteral("folderMore"));
    QQuickItem* folder = more;
    while (folder && !folder->objectName().startsWith(QLatin1String("folderRow_")))
        folder = folder->parentItem();
    ASSERT_TRUE(folder);
    expectReadable("a folder row", folder);
    expectReadable("All Bookmarks", onTop("allBookmarksRow"));
    EXPECT_LE(QmlTestHarness::sceneRect(more).right() - QmlTestHarness::sceneRect(folder).left(), MorviLayout::readableWidth)
        << "the row's menu sits a screen away from its name";

    // The profile: a card as tall as the form it holds.
    tap("profileButton");
    ASSERT_TRUE(qml.waitFor([&] { return sheetOpen("profileDoneButton") && isOnScreen(findInWindow(qml.window(), QStringLiteral("profileForm"))); }, kWait));
    qml.settle();
    QQuickItem* form = findInWindow(qml.window(), QStringLiteral("profileForm"));
    ASSERT_TRUE(form);
    // The card the form lies on: the background of the sheet that holds it.
    QQuickItem* card = nullptr;
    for (QQuickItem* up = form->parentItem(); up && !card; up = up->parentItem()) {
        for (QQuickItem* child : up->childItems()) {
            if (child->objectName() == QLatin1String("sheetBackground"))
                card = child;
        }
    }
    ASSERT_TRUE(card);
    const QRectF formRect = QmlTestHarness::sceneRect(form);
    const QRectF cardRect = QmlTestHarness::sceneRect(card);
    EXPECT_NEAR(formRect.height(), form->property("contentHeight").toReal(), 1) << "the form scrolls or leaves empty ground under it";
    EXPECT_LE(cardRect.bottom() - formRect.bottom(), card->property("radius").toReal() + 2) << "a band under the form";
    QQuickItem* foot = card->findChild<QQuickItem*>(QStringLiteral("sheetFoot"));
    ASSERT_TRUE(foot);
    EXPECT_TRUE(isShown(foot));
    EXPECT_EQ(foot->property("color").value<QColor>(), form->parentItem()->property("groundColor").value<QColor>())
        << "the card's foot is of another colour than the form's ground";
    goBack(Back::Done);
    ASSERT_TRUE(qml.waitFor([&] { return overlayClear(); }, kWait)) << describeOverlay();

    selectDestination("search");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(qml.waitFor([&] { return idle() && onTop("searchField"); }, kWait));
    // The search screen's column holds the filter panel beside results of the readable width.
    expectReadable("the search field", onTop("searchField"),
                   MorviLayout::readableWidth + kFilterPanel + MorviLayout::panelSpacing);

    searchLinkedComic()(*this);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(qml.waitFor([&] { return idle() && onTop("comicDetailContent") && onTop("readButton"); }, kWait));
    qml.settle();
    expectReadable("Read", onTop("readButton"));
    expectReadable("the synopsis", onTop("description"));
    // Back and the bookmark and share buttons, their own 8 px of padding outside the text's edges.
    const auto expectBarAtTheContent = [&](const char* content, qreal textInset, const char* trailing) {
        SCOPED_TRACE(content);
        QQuickItem* item = onTop(content);
        QQuickItem* back = onTop("backButton");
        ASSERT_TRUE(item && back);
        const QRectF text = QmlTestHarness::sceneRect(item).adjusted(textInset, 0, -textInset, 0);
        EXPECT_NEAR(QmlTestHarness::sceneRect(back).left(), text.left() - 8, 1) << "Back stands apart from the content";
        if (trailing) {
            QQuickItem* end = onTop(trailing);
            ASSERT_TRUE(end);
            EXPECT_NEAR(QmlTestHarness::sceneRect(end).right(), text.right() + 8, 1) << trailing << " stands at the window's edge";
        }
    };
    expectBarAtTheContent("description", 0, "toolbar");

    tap("commentsHeader");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(qml.waitFor([&] { return idle() && onTop("commentListView") && onTop("commentCell_"); }, kWait)) << describeTop();
    qml.settle();
    expectReadable("a comment", onTop("commentCell_"));
    expectReadable("the comment box", onTop("commentField"));
    expectBarAtTheContent("commentCell_", MorviLayout::pageMargin, nullptr);
}

// The filters stand beside the results only where the results keep a usable width: at 1920 and
// 1180 px beside them; at 800 px, where the sidebar takes its share, behind the filter button in
// a sheet, and the results keep the pane.
TEST_P(WideWindows, TheFilterPanelStandsBesideTheResultsOnlyWhereTheyKeepAUsableWidth)
{
    selectDestination("search");
    if (HasFatalFailure())
        return;
    typeInSearch(linkedComic.title, true);
    if (HasFatalFailure())
        return;
    const struct {
        QSize size;
        bool panel;
    } widths[] = { { { 1920, 1080 }, true }, { { 1180, 820 }, true }, { { 800, 600 }, false }, { { 1920, 1080 }, true } };
    for (const auto& w : widths) {
        SCOPED_TRACE(w.size.width());
        resize(w.size);
        if (HasFatalFailure())
            return;
        QQuickItem* results = nullptr;
        ASSERT_TRUE(qml.waitFor([&] { return idle() && (results = onTop("resultList")) && results->property("count").toInt() > 0; }, kWait));
        qml.settle();
        EXPECT_EQ(onTop("panel_completedCard") != nullptr, w.panel) << "the filter panel";
        EXPECT_EQ(onTop("filterButton") != nullptr, !w.panel) << "the filter button";
        const QRectF list = QmlTestHarness::sceneRect(results);
        EXPECT_GE(list.width(), MorviLayout::narrowestColumn) << "a results column too narrow to read";
        EXPECT_LE(list.right(), w.size.width()) << "the results run past the window";
        if (!w.panel) {
            tap("filterButton");
            ASSERT_TRUE(qml.waitFor([&] { return isOnScreen(findInWindow(qml.window(), QStringLiteral("sheet_completedCard"))); }, kWait))
                << "the filter button opens no filters";
            qml.keyClick(Qt::Key_Escape);
            ASSERT_TRUE(qml.waitFor([&] { return overlayClear(); }, kWait)) << describeOverlay();
        }
    }
}

// Search sorts at every width: where the filters stand beside the results (the default 1180 px
// window included) there is no filter button to carry the sort order, so the panel carries it; an
// order chosen there is the order the service is asked for, at once.
TEST_P(WideWindows, SearchSortsFromThePanelBesideTheResults)
{
    selectDestination("search");
    if (HasFatalFailure())
        return;
    typeInSearch(linkedComic.title, true);
    if (HasFatalFailure())
        return;
    const struct {
        QSize size;
        int order;
        const char* sent;
    } widths[] = { { { 1180, 820 }, 2, "sort=most_read" }, { { 1920, 1080 }, 1, "sort=latest" } };
    for (const auto& w : widths) {
        SCOPED_TRACE(w.size.width());
        resize(w.size);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(qml.waitFor([&] { return idle() && onTop("resultList") && onTop("resultList")->property("count").toInt() > 0; }, kWait));
        qml.settle();
        QQuickItem* picker = shownIn(onTop("panel_sortCard"), QStringLiteral("sortPicker"));
        ASSERT_TRUE(isOnScreen(picker)) << "no sort order beside the results";
        qml.click(picker);
        const QByteArray entry = "sortPickerEntry_" + QByteArray::number(w.order);
        ASSERT_TRUE(qml.waitFor([&] { return isOnScreen(inWindow(entry.constData())); }, kWait)) << "the sort list did not open";
        qml.settle();
        service.resetCounters();
        qml.click(inWindow(entry.constData()));
        ASSERT_TRUE(qml.waitFor([&] { return !inWindow(entry.constData()); }, kWait));
        // The order chosen is the search at once: no "Apply" at the panel's foot to look for.
        ASSERT_TRUE(qml.waitFor([&] {
            const auto sent = service.lastRequests(5, QStringLiteral("search"));
            return !sent.isEmpty() && sent.last().target.contains(w.sent) && idle() && onTop("resultList")
                && onTop("resultList")->property("count").toInt() > 0;
        }, kWait)) << "the search was not asked for in the order chosen";
        EXPECT_FALSE(inWindow("panelApply")->isEnabled()) << "nothing is left to apply";
    }
}

// On a wide window the profile sheet stands as the kit's dialogs do: a card as tall as its form,
// in the middle of the window rather than resting at its foot under a screen of dim; still modal,
// Escape closes it and the keyboard comes back to the button that opened it.
TEST_P(WideWindows, TheProfileSheetStandsInTheMiddleOfTheWindow)
{
    for (const QSize size : { QSize(1920, 1080), QSize(1180, 820) }) {
        SCOPED_TRACE(size.width());
        resize(size);
        if (HasFatalFailure())
            return;
        selectDestination("library");
        if (HasFatalFailure())
            return;
        QQuickItem* button = nullptr;
        ASSERT_TRUE(qml.waitFor([&] { return idle() && (button = inWindow("profileButton")); }, kWait));
        qml.settle();
        tap("profileButton", true);
        if (HasFatalFailure())
            return;
        QObject* drawer = qml.rootObject()->findChild<QObject*>(QStringLiteral("profileSheet"));
        ASSERT_TRUE(drawer);
        ASSERT_TRUE(qml.waitFor([&] { return drawer->property("position").toReal() == 1.0 && sheetOpen("profileForm"); }, kWait));
        qml.settle();
        auto* card = drawer->property("background").value<QQuickItem*>();
        ASSERT_TRUE(card);
        const QRectF rect = QmlTestHarness::sceneRect(card);
        expectCardCentred(rect, size);
        EXPECT_LE(rect.width(), 640);
        EXPECT_GE(rect.top(), 24);
        EXPECT_LE(rect.bottom(), size.height() - 24);
        QQuickItem* form = findInWindow(qml.window(), QStringLiteral("profileForm"));
        EXPECT_NEAR(QmlTestHarness::sceneRect(form).height(), form->property("contentHeight").toReal(), 1)
            << "the card is not as tall as its form";

        qml.keyClick(Qt::Key_Escape);
        ASSERT_TRUE(qml.waitFor([&] { return !router()->showProfile() && overlayClear(); }, kWait)) << describeOverlay();
        expectKeyboardOn(button);
    }
}

// On a wide window the comic page's bookmark sheet is a card as tall as the reader's folders and
// its buttons need, in the window's middle, not a half-window card resting at its foot with a band
// of empty ground under two folders; still modal, Escape closes it and the keyboard comes back to
// the bookmark button.
TEST_P(WideWindows, TheBookmarkSheetIsACardAsTallAsItsFoldersInTheMiddleOfTheWindow)
{
    const QSize size = GetParam().size;
    selectDestination("search");
    if (HasFatalFailure())
        return;
    searchLinkedComic()(*this);
    if (HasFatalFailure())
        return;
    QQuickItem* button = nullptr;
    ASSERT_TRUE(qml.waitFor([&] { return idle() && onTop("comicDetailContent") && (button = onTop("bookmarkButton")); }, kWait));
    tap("bookmarkButton");
    if (HasFatalFailure())
        return;
    // The sheet is the comic page's own.
    QObject* drawer = sheetOf("comicDetailContent", "bookmarkDrawer");
    ASSERT_TRUE(drawer);
    // The demo reader's folders: the default and one of their own.
    QQuickItem* list = nullptr;
    QQuickItem* card = foldersCard(drawer, "folderList", size, list);
    ASSERT_TRUE(card);
    const QRectF rect = QmlTestHarness::sceneRect(card);
    EXPECT_LE(rect.width(), 640);
    // No empty ground under the last folder, and the card ends under the buttons: the buttons'
    // margin and the card's rounded foot, no more.
    const QRectF rows = QmlTestHarness::sceneRect(list);
    QQuickItem* confirm = findInWindow(qml.window(), QStringLiteral("confirmButton"));
    ASSERT_TRUE(isOnScreen(confirm));
    EXPECT_GE(QmlTestHarness::sceneRect(confirm).top(), rows.bottom()) << "the buttons cover the folders";
    EXPECT_LE(rect.bottom() - QmlTestHarness::sceneRect(confirm).bottom(), 16 + card->property("radius").toReal() + 2)
        << "a band of empty card under the buttons";
    QQuickItem* title = findInWindow(qml.window(), QStringLiteral("sheetTitle"));
    ASSERT_TRUE(isOnScreen(title));
    EXPECT_GE(QmlTestHarness::sceneRect(title).top(), rect.top());
    EXPECT_LE(QmlTestHarness::sceneRect(title).top() - rect.top(), 52) << "a band of empty card over the title";

    qml.keyClick(Qt::Key_Escape);
    ASSERT_TRUE(qml.waitFor([&] { return overlayClear(); }, kWait)) << describeOverlay();
    expectKeyboardOn(button);
}

// The library's "Move to Folder" sheet likewise: a card as tall as the reader's folders, in the
// window's middle.
TEST_P(WideWindows, TheMoveToFolderSheetIsACardAsTallAsItsFoldersInTheMiddleOfTheWindow)
{
    const QSize size = GetParam().size;
    selectDestination("library");
    if (HasFatalFailure())
        return;
    tapIn("libraryList", "folderRow_");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(qml.waitFor([&] { return idle() && onTop("bookmarksList") && onTop("bookmarkMore_0"); }, kWait)) << describeTop();
    tap("bookmarkMore_0");
    if (HasFatalFailure())
        return;
    tap("moveToFolder", true);
    if (HasFatalFailure())
        return;
    // The sheet is the folder page's own.
    QObject* picker = sheetOf("bookmarksList", "folderPickerSheet");
    ASSERT_TRUE(picker);
    QQuickItem* list = nullptr;
    QQuickItem* card = foldersCard(picker, "pickerList", size, list, [&] { return inWindow("pickerFolder_"); });
    ASSERT_TRUE(card);
    const QRectF rect = QmlTestHarness::sceneRect(card);
    const QRectF rows = QmlTestHarness::sceneRect(list);
    EXPECT_LE(rect.bottom() - rows.bottom(), card->property("radius").toReal() + 2) << "a band of empty card under the folders";

    qml.keyClick(Qt::Key_Escape);
    ASSERT_TRUE(qml.waitFor([&] { return overlayClear(); }, kWait)) << describeOverlay();
}

// The search field, the categories under it, the results and the filter panel beside them share
// one column: at 1920 and 1180 px their edges line up (the grid adding columns inside it), rather
// than the field centred over a grid running from one side of the pane to the other; the column
// holds the filter panel beside results that keep the readable width where the pane has room.
TEST_P(WideWindows, TheSearchFieldItsCategoriesAndItsResultsShareOneColumn)
{
    selectDestination("search");
    if (HasFatalFailure())
        return;
    const auto column = [&] {
        // The field's row is the column: the field, and Cancel beside it when it shows.
        QQuickItem* field = onTop("searchField");
        return field ? QmlTestHarness::sceneRect(field->parentItem()) : QRectF();
    };
    for (const QSize size : { QSize(1920, 1080), QSize(1180, 820) }) {
        SCOPED_TRACE(size.width());
        resize(size);
        if (HasFatalFailure())
            return;
        QQuickItem* tiles = nullptr;
        ASSERT_TRUE(qml.waitFor([&] { return idle() && onTop("searchField") && (tiles = onTop("categoryTiles")) && onTop("category_"); }, kWait));
        qml.settle();
        const QRectF band = column();
        EXPECT_NEAR(band.width(), searchColumn(), 1);
        EXPECT_NEAR(band.center().x(), pane().center().x(), 1) << "the column is centred in the pane";
        QRectF grid;
        for (QQuickItem* tile : tiles->childItems())
            if (tile->objectName().startsWith(QLatin1String("category_")) && isShown(tile))
                grid = grid.united(QmlTestHarness::sceneRect(tile));
        EXPECT_NEAR(grid.left(), band.left(), 1) << "the grid starts where the field does";
        EXPECT_NEAR(grid.right(), band.right(), 1) << "the grid ends where the field does";
    }

    typeInSearch(linkedComic.title, true);
    if (HasFatalFailure())
        return;
    for (const QSize size : { QSize(1920, 1080), QSize(1180, 820) }) {
        SCOPED_TRACE(size.width());
        resize(size);
        if (HasFatalFailure())
            return;
        QQuickItem* results = nullptr;
        ASSERT_TRUE(qml.waitFor([&] { return idle() && (results = onTop("resultList")) && results->property("count").toInt() > 0 && onTop("skipToResults"); }, kWait));
        qml.settle();
        const QRectF band = column();
        const QRectF panel = QmlTestHarness::sceneRect(onTop("skipToResults"));
        const QRectF list = QmlTestHarness::sceneRect(results);
        EXPECT_NEAR(panel.left(), band.left(), 1) << "the filter panel starts where the field does";
        EXPECT_NEAR(list.right(), band.right(), 1) << "the results end where the field does";
        EXPECT_NEAR(band.width(), searchColumn(), 1) << "the field changed width as the results came";
        EXPECT_NEAR(list.width(), std::min(MorviLayout::readableWidth, searchColumn() - kFilterPanel - MorviLayout::panelSpacing), 1)
            << "the results beside the panel are not as wide as the pane lets them be";
        EXPECT_NEAR(band.width(), searchColumn(), 1) << "the field changed width as the results came";
        EXPECT_NEAR(list.width(), std::min(MorviLayout::readableWidth, searchColumn() - kFilterPanel - MorviLayout::panelSpacing), 1)
            << "the results beside the panel are not as wide as the pane lets them be";
        EXPECT_GE(list.width(), MorviLayout::narrowestColumn) << "a results column too narrow to read";
    }
}

// Signed out on a full-HD window, the sign-in form and the register form it leads to stand at
// their readable width in the middle of the window, not pinned to its top over an empty screen.
TEST(SignedOutWideWindow, TheSignInAndRegisterFormsStandInTheMiddleOfTheWindow)
{
    Shell shell;
    ScreenFactory factory(screenServicesOf(*shell.container));
    registerAppScreens(factory);
    QmlTestHarness qml;
    ScreenFactory::provide(&qml.engine(), &factory);
    const QSize size(1920, 1080);
    ASSERT_TRUE(qml.loadUrl(kMainWindow, size, { { QStringLiteral("viewModel"), QVariant::fromValue(shell.root.get()) } }));
    const auto shown = [&](const char* name) -> QQuickItem* {
        for (QQuickItem* item : findAllInWindow(qml.window(), QString::fromLatin1(name))) {
            if (isOnScreen(item))
                return item;
        }
        return nullptr;
    };
    const auto expectCentred = [&](const char* form, const char* first, const char* last) {
        SCOPED_TRACE(form);
        QQuickItem* top = nullptr;
        QQuickItem* bottom = nullptr;
        // Until the screen has come to rest: a slow machine may still be sliding the form in, and
        // the one it replaces out, when both are first found.
        ASSERT_TRUE(qml.waitFor([&] { return (top = shown(first)) && (bottom = shown(last)); }, kWait));
        qml.waitFor([&] {
            top = shown(first);
            bottom = shown(last);
            return top && bottom && std::abs(QmlTestHarness::sceneRect(top).center().x() - size.width() / 2.0) <= 1;
        }, kWait);
        qml.settle();
        ASSERT_TRUE(top && bottom);
        const QRectF field = QmlTestHarness::sceneRect(top);
        const QRectF button = QmlTestHarness::sceneRect(bottom);
        EXPECT_LE(field.width(), 480) << "a field a screen long";
        EXPECT_NEAR(field.center().x(), size.width() / 2.0, 1);
        EXPECT_NEAR((field.top() + button.bottom()) / 2, size.height() / 2.0, size.height() / 8.0)
            << "the form is pinned away from the middle of the window";
    };
    expectCentred("sign-in", "usernameField", "loginButton");
    QQuickItem* link = shown("registerLink");
    ASSERT_TRUE(link);
    qml.click(link);
    expectCentred("register", "usernameField", "createAccountButton");
}

INSTANTIATE_TEST_SUITE_P(Wide, WideWindows, ::testing::Values(Layout { "FullHD", { 1920, 1080 }, { 800, 600 } }),
    [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

} // namespace
