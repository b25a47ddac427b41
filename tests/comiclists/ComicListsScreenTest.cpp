// The screens offscreen, pushed by name through the screen factory as the app pushes them, over
// recording services: what each shows, what a tap does, and no QML warning on the way.

#include "MorviKit/Stores/ReadingProgressStore.h"
#include "Morvi_Comic/Common/ScreenFactory.h"
#include "Morvi_Comic/ComicLists/KnightComicsViewModel.h"
#include "fakes/FakeServices.h"
#include "support/QmlTestHarness.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

using namespace morvi;
using morvi::test::FakeAdService;
using morvi::test::FakeComicService;
using morvi::test::FakeEpisodeService;
using morvi::test::FakeRecommendationService;
using morvi::test::QmlTestHarness;

namespace {

Comic comic(int n)
{
    Comic c;
    c.id = QStringLiteral("c%1").arg(n);
    c.title = QStringLiteral("海贼王 %1").arg(n);
    c.authors = { QStringLiteral("Oda") };
    c.tags = { QStringLiteral("action") };
    c.createdAt = QStringLiteral("2024-05-01T12:30:45.123");
    return c;
}

// Ids start again at c0 on each call, so rows can be looked up by a known name whichever page was
// released.
ComicsListData comicPage(int count, std::optional<QString> token = std::nullopt)
{
    ComicsListData d;
    for (int i = 0; i < count; ++i)
        d.comics.append(comic(i));
    d.nextPageToken = std::move(token);
    return d;
}

class ComicListsScreens : public ::testing::Test {
protected:
    ComicListsScreens()
        : factory(services())
    {
        // The screens come from the QML module compiled into the test binary; registering them by
        // name lets the tests open them without naming a QML type.
        const QString base = QStringLiteral("qrc:/qt/qml/MorviComic/ComicLists/");
        factory.registerScreen(QStringLiteral("latestComics"), QUrl(base + QStringLiteral("LatestComicsListView.qml")));
        factory.registerScreen(QStringLiteral("recommendations"), QUrl(base + QStringLiteral("RecommendationListView.qml")));
        factory.registerScreen(QStringLiteral("comicFullList"), QUrl(base + QStringLiteral("ComicFullListView.qml")));
        factory.registerScreen(QStringLiteral("filteredComics"), QUrl(base + QStringLiteral("FilteredComicListView.qml")));
        factory.registerScreen(QStringLiteral("episodeList"), QUrl(base + QStringLiteral("EpisodeFullListView.qml")));
        factory.registerScreen(QStringLiteral("knightComics"), QUrl(base + QStringLiteral("KnightComicsView.qml")));
        // A stand-in comic page that only says which comic it was opened for.
        detailFile = QDir::temp().filePath(QStringLiteral("morvi-comiclists-detail-%1.qml").arg(QCoreApplication::applicationPid()));
        QFile file(detailFile);
        if (file.open(QIODevice::WriteOnly))
            file.write("import QtQuick\nItem { objectName: \"comicPage\"; property string comicId; property var stack }\n");
        factory.registerScreen(QStringLiteral("comicDetail"), QUrl::fromLocalFile(detailFile));
        ads->fetchAdCalls.answer(Ad { QStringLiteral("Sponsor"), QStringLiteral("https://ads.example/x"), QString() });
        // The factory is tied to this engine before the first load, since the QML that push()
        // writes calls ScreenFactory as soon as it is complete.
        ScreenFactory::provide(&qml.engine(), &factory);
    }
    ~ComicListsScreens() override { QFile::remove(detailFile); }

    ScreenServices services()
    {
        ScreenServices s;
        s.comicService = comics;
        s.recommendationService = recommendations;
        s.episodeService = episodes;
        s.adService = ads;
        s.userDefaults = &defaults;
        s.progressStore = &progress;
        return s;
    }

    /// A navigation stack with the named screen pushed onto it; `extra` is QML inside the stack.
    QQuickItem* push(const QString& name, const QString& properties, QSize size = { 390, 844 }, const QString& extra = {})
    {
        // `properties` is pasted in as QML source, not passed as data, so it can hold functions,
        // and those can refer to `stack` by its id. The three texts are filled in by one arg()
        // call on purpose: a chain of calls would replace the "%1" inside a filter value such as
        // "%1 <b>Ann</b> %s".
        stack = qml.load(QStringLiteral(R"(
            import QtQuick
            import QtQuick.Controls
            import MorviComic.Common
            StackView {
                id: stack
                property var chosen: []
                function back() { stack.pop() }
                %3
                initialItem: Item {}
                Component.onCompleted: ScreenFactory.push(stack, "%1", %2)
            })").arg(name, properties, extra), size);
        // Callers that use the result check it for null; the others notice a failed load through
        // the items they look for next.
        if (!stack)
            return nullptr;
        // Depth 2 is the empty initial item plus the pushed screen. Waiting for `busy` to clear as
        // well keeps later clicks from landing during the transition.
        qml.waitFor([&] { return stack->property("depth").toInt() == 2 && !stack->property("busy").toBool(); });
        qml.settle();
        return stack->property("currentItem").value<QQuickItem*>();
    }

    // Walks the visual tree breadth first from the window's root and returns the first match, or
    // null. The sort menu's options are looked up this way because an open popup is shown over the
    // screen and not inside it.
    QQuickItem* findIn(const QString& name) const
    {
        QList<QQuickItem*> queue { qml.window()->contentItem() };
        while (!queue.isEmpty()) {
            QQuickItem* item = queue.takeFirst();
            if (item->objectName() == name)
                return item;
            queue << item->childItems();
        }
        return nullptr;
    }

    std::shared_ptr<FakeComicService> comics = std::make_shared<FakeComicService>();
    std::shared_ptr<FakeRecommendationService> recommendations = std::make_shared<FakeRecommendationService>();
    std::shared_ptr<FakeEpisodeService> episodes = std::make_shared<FakeEpisodeService>();
    std::shared_ptr<FakeAdService> ads = std::make_shared<FakeAdService>();
    InMemoryUserDefaults defaults;
    ReadingProgressStore progress { defaults, QStringLiteral("reader-1") };
    // Stands between the services it is built from and the harness that uses it. Destruction runs
    // the other way, so the QML engine is gone before the factory it was given.
    ScreenFactory factory;
    QString detailFile;
    QmlTestHarness qml;
    // Set by push() and belongs to the loaded scene; it is null until a screen has been pushed.
    QQuickItem* stack = nullptr;
};

TEST_F(ComicListsScreens, LatestUpdatesLoadsWhenShownAndOpensAComic)
{
    QQuickItem* screen = push(QStringLiteral("latestComics"), QStringLiteral("{}"));
    ASSERT_TRUE(screen);
    // The request comes from the QML screen coming into view, not from the test, so it has to be
    // waited for.
    ASSERT_TRUE(qml.waitFor([&] { return comics->listComicsCalls.pendingCount() == 1; }));
    EXPECT_TRUE(qml.find(QStringLiteral("overlaySpinner"))->isVisible());
    comics->listComicsCalls.release(comicPage(20));
    qml.settle();
    EXPECT_FALSE(qml.find(QStringLiteral("overlaySpinner"))->isVisible());
    EXPECT_EQ(qml.find(QStringLiteral("screenTitle"))->property("text").toString(), QStringLiteral("Latest Updates"));
    QQuickItem* first = qml.find(QStringLiteral("comic_c0"));
    ASSERT_TRUE(first);
    // The first row has nothing above it to be separated from.
    EXPECT_FALSE(first->findChild<QQuickItem*>(QStringLiteral("topSeparator"))->isVisible());
    EXPECT_EQ(first->findChild<QQuickItem*>(QStringLiteral("dateLine"))->property("text").toString(), QStringLiteral("2024-05-01"));
    qml.click(first);
    // The pushed comic page is the third entry, after the initial item and the list.
    ASSERT_TRUE(qml.waitFor([&] { return stack->property("depth").toInt() == 3; }));
    EXPECT_EQ(qml.find(QStringLiteral("comicPage"))->property("comicId").toString(), QStringLiteral("c0"));

    // Back on the list: nothing is asked again.
    QMetaObject::invokeMethod(stack, "back");
    // Waits out the pop transition before counting, so that a request sent by the list's return
    // would have been recorded by then.
    qml.waitFor([&] { return stack->property("depth").toInt() == 2 && !stack->property("busy").toBool(); });
    qml.settle();
    EXPECT_EQ(comics->listComicsCalls.count(), 1);
}

TEST_F(ComicListsScreens, RecommendationsAreTitledForYou)
{
    push(QStringLiteral("recommendations"), QStringLiteral("{}"));
    ASSERT_TRUE(qml.waitFor([&] { return recommendations->getHomeRecommendationsCalls.pendingCount() == 1; }));
    HomeRecommendationsData page;
    page.comics = { comic(1) };
    recommendations->getHomeRecommendationsCalls.release(page);
    qml.settle();
    EXPECT_EQ(qml.find(QStringLiteral("screenTitle"))->property("text").toString(), QStringLiteral("For You"));
    QQuickItem* row = qml.find(QStringLiteral("comic_c1"));
    ASSERT_TRUE(row);
    // Turns accessibility on from the test, without waiting for an assistive client to do so,
    // before the row's interface is queried.
    QAccessible::setActive(true);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(row);
    ASSERT_TRUE(accessible);
    // A screen reader must hear the plain title, with nothing else from the row mixed in.
    EXPECT_EQ(accessible->text(QAccessible::Name), comic(1).title);
    EXPECT_EQ(accessible->role(), QAccessible::Button);

    // Keyboard only: Enter on a focused row opens it, Escape comes back.
    row->forceActiveFocus(Qt::TabFocusReason);
    qml.keyClick(Qt::Key_Return);
    // Waits for the transition to end as well: going back during a running push would test
    // something else.
    ASSERT_TRUE(qml.waitFor([&] { return stack->property("depth").toInt() == 3 && !stack->property("busy").toBool(); }));
    QMetaObject::invokeMethod(stack, "back");
    ASSERT_TRUE(qml.waitFor([&] { return stack->property("depth").toInt() == 2 && !stack->property("busy").toBool(); }));
    // The row needs focus again after the return, because a key press goes to the item that has
    // it.
    qml.find(QStringLiteral("comic_c1"))->forceActiveFocus(Qt::TabFocusReason);
    qml.keyClick(Qt::Key_Escape);
    // Escape on the list closes the list itself, leaving the initial item alone on the stack.
    EXPECT_TRUE(qml.waitFor([&] { return stack->property("depth").toInt() == 1; }));
}

TEST_F(ComicListsScreens, TheCallersListHandsTheTapBack)
{
    // The first comic has a creation time and the second has none, which is why the second must
    // hide its date line. The handler replaces `chosen` with a new array that the test can read
    // back.
    push(QStringLiteral("comicFullList"),
        QStringLiteral(R"({ "title": "Similar Comics", "hasMore": false,
            "comics": [{ "comicId": "s1", "title": "One", "authors": ["Ann"], "thumbnailUrl": "", "createdAt": "2024-05-01T20:00:00.000" },
                       { "comicId": "s2", "title": "Two", "authors": [], "thumbnailUrl": "" }],
            "onSelect": function(id) { stack.chosen = stack.chosen.concat([id]) } })"));
    // No request to wait for: the rows come with the properties and are there once push() returns.
    EXPECT_EQ(qml.find(QStringLiteral("screenTitle"))->property("text").toString(), QStringLiteral("Similar Comics"));
    EXPECT_FALSE(qml.find(QStringLiteral("overlaySpinner"))->isVisible());
    QQuickItem* second = qml.find(QStringLiteral("comic_s2"));
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->findChild<QQuickItem*>(QStringLiteral("dateLine"))->isVisible());
    qml.click(second);
    EXPECT_EQ(stack->property("chosen").toStringList(), QStringList { QStringLiteral("s2") });
    EXPECT_EQ(stack->property("depth").toInt(), 2) << "what opens is the caller's decision";
    EXPECT_EQ(comics->listComicsCalls.count(), 0);
}

TEST_F(ComicListsScreens, TheFilteredListShowsTheNameAsTypedAndSortsFromItsMenu)
{
    // Placeholders and markup in one name. It must survive the text substitution in push(), reach
    // the service unchanged and appear in the title letter for letter.
    const QString name = QStringLiteral("%1 <b>Ann</b> %s");
    push(QStringLiteral("filteredComics"), QStringLiteral(R"({ "filterType": "author", "value": "%1 <b>Ann</b> %s" })"));
    ASSERT_TRUE(qml.waitFor([&] { return comics->listComicsCalls.pendingCount() == 1; }));
    EXPECT_EQ(std::get<6>(comics->listComicsCalls.arguments(0)), name);
    comics->listComicsCalls.release(comicPage(3));
    qml.settle();
    QQuickItem* title = qml.find(QStringLiteral("screenTitle"));
    EXPECT_EQ(title->property("text").toString(), name);
    // As plain text the tags show as typed; a format that detects markup would turn "Ann" bold and
    // hide them.
    EXPECT_EQ(title->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_FALSE(qml.find(QStringLiteral("comic_c0"))->findChild<QQuickItem*>(QStringLiteral("dateLine"))->isVisible());

    // The button shows the order in use, and the new one once chosen.
    QQuickItem* sortButton = qml.find(QStringLiteral("sortMenuButton"));
    // Looks the text up anew on each call, so it can be compared before and after the choice. A
    // missing button or label gives an empty string, which fails the comparison without a crash.
    const auto shownOrder = [&] {
        QQuickItem* text = sortButton ? sortButton->findChild<QQuickItem*>(QStringLiteral("pickerText")) : nullptr;
        return text ? text->property("text").toString() : QString();
    };
    EXPECT_EQ(shownOrder(), QStringLiteral("Latest"));
    qml.click(sortButton);
    qml.settle();
    QQuickItem* latest = findIn(QStringLiteral("sortOption_0"));
    QQuickItem* mostRead = findIn(QStringLiteral("sortOption_1"));
    ASSERT_TRUE(latest && mostRead);
    EXPECT_TRUE(latest->property("checked").toBool());
    qml.click(mostRead);
    qml.settle();
    // The first page was answered above, so the one waiting request is the reload caused by the
    // menu.
    EXPECT_EQ(comics->listComicsCalls.pendingCount(), 1);
    EXPECT_EQ(std::get<2>(comics->listComicsCalls.lastArguments()), ComicSort::mostRead);
    EXPECT_TRUE(qml.find(QStringLiteral("overlaySpinner"))->isVisible()) << "the list empties at once";
    EXPECT_EQ(shownOrder(), QStringLiteral("Most Read"));
    comics->listComicsCalls.release(comicPage(2));
}

// Another sort is a new list: when its first page is as long as the last list's was when it last
// asked for more, and fits the window, it still goes on to the next page.
TEST_F(ComicListsScreens, AnotherSortPagesOnWhenItsFirstPageFitsAsTheLastOneDid)
{
    push(QStringLiteral("filteredComics"), QStringLiteral(R"({ "filterType": "author", "value": "Ann" })"));
    ASSERT_TRUE(qml.waitFor([&] { return comics->listComicsCalls.pendingCount() == 1; }));
    // Three rows do not fill the 844-pixel window, so there is nothing to scroll. The screen has
    // to ask for the next page by itself, or the list would stop here.
    comics->listComicsCalls.release(comicPage(3, QStringLiteral("t2")));
    ASSERT_TRUE(qml.waitFor([&] { return comics->listComicsCalls.pendingCount() == 1; })) << "the page fits: the next is asked";
    EXPECT_EQ(std::get<1>(comics->listComicsCalls.lastArguments()), QStringLiteral("t2"));
    // Arrives without a token and ends the first list, so a request seen after this point belongs
    // to the new order.
    comics->listComicsCalls.release(comicPage(2));
    qml.settle();

    qml.click(qml.find(QStringLiteral("sortMenuButton")));
    qml.settle();
    qml.click(findIn(QStringLiteral("sortOption_1")));
    ASSERT_TRUE(qml.waitFor([&] { return comics->listComicsCalls.pendingCount() == 1; }));
    // The first page of the new order, not a continuation of the old one.
    EXPECT_EQ(std::get<1>(comics->listComicsCalls.lastArguments()), std::nullopt);
    // Again three rows, the same number at which the old list asked for its next page. A screen
    // that remembers that number and does not forget it with the new list would take this page as
    // already handled.
    comics->listComicsCalls.release(comicPage(3, QStringLiteral("m2")));
    ASSERT_TRUE(qml.waitFor([&] { return comics->listComicsCalls.pendingCount() == 1; }))
        << "the new list's first page fits too: its next page is asked";
    EXPECT_EQ(std::get<1>(comics->listComicsCalls.lastArguments()), QStringLiteral("m2"));
    comics->listComicsCalls.release(comicPage(1));
}

TEST_F(ComicListsScreens, TheEpisodeListMarksReadEpisodesAndFlipsItsOrder)
{
    // Marked before the screen opens, so the mark must show on the first drawing of the rows.
    progress.markEpisodeRead(QStringLiteral("c1"), QStringLiteral("e2"));
    push(QStringLiteral("episodeList"),
        QStringLiteral(R"({ "comicId": "c1", "onSelect": function(id) { stack.chosen = stack.chosen.concat([id]) } })"));
    ASSERT_TRUE(qml.waitFor([&] { return episodes->listEpisodesCalls.pendingCount() == 1; }));
    EpisodesListData page;
    for (int n = 1; n <= 3; ++n) {
        Episode e;
        // No comic id is set on these episodes, while the mark was stored under "c1". The row
        // finds it through the comic id the screen was opened with.
        e.id = QStringLiteral("e%1").arg(n);
        e.title = QStringLiteral("第%1话").arg(n);
        e.order = n;
        e.pagesCount = 24;
        page.episodes.append(e);
    }
    episodes->listEpisodesCalls.release(page);
    qml.settle();
    QQuickItem* read = qml.find(QStringLiteral("episode_e2"));
    QQuickItem* unread = qml.find(QStringLiteral("episode_e1"));
    ASSERT_TRUE(read && unread);
    EXPECT_TRUE(read->findChild<QQuickItem*>(QStringLiteral("readMark"))->isVisible());
    EXPECT_FALSE(unread->findChild<QQuickItem*>(QStringLiteral("readMark"))->isVisible());
    // Down stands for "desc", the order used when nothing is stored.
    EXPECT_EQ(qml.find(QStringLiteral("sortArrow"))->property("name").toString(), QStringLiteral("arrow.down"));

    qml.click(qml.find(QStringLiteral("sortOrderButton")));
    qml.settle();
    EXPECT_EQ(qml.find(QStringLiteral("sortArrow"))->property("name").toString(), QStringLiteral("arrow.up"));
    // The key is written out here instead of taken from the model: readers' stored choices are
    // found under this text, so changing it has to fail a test.
    EXPECT_EQ(defaults.string(QStringLiteral("morvi_episode_sort_order")), QStringLiteral("asc"));
    EXPECT_TRUE(qml.find(QStringLiteral("episode_e1"))) << "the rows stay while the new order loads";
    // The full-screen spinner is for a list without rows; here the old rows remain under the new
    // arrow.
    EXPECT_FALSE(qml.find(QStringLiteral("overlaySpinner"))->isVisible());
    ASSERT_EQ(episodes->listEpisodesCalls.pendingCount(), 1);
    // The same page serves as the answer to both orders, as the tap below depends on the row's id
    // and not on its place.
    episodes->listEpisodesCalls.release(page);
    qml.settle();

    qml.click(qml.find(QStringLiteral("episode_e3")));
    EXPECT_EQ(stack->property("chosen").toStringList(), QStringList { QStringLiteral("e3") });
}

TEST_F(ComicListsScreens, TheUploaderHeaderCollapsesAsTheListScrolls)
{
    push(QStringLiteral("knightComics"),
        QStringLiteral(R"({ "creator": { "id": "u7", "displayName": "骑士 Kay", "username": "kay", "avatarUrl": "" } })"));
    ASSERT_TRUE(qml.waitFor([&] { return comics->listComicsCalls.pendingCount() == 1; }));
    EXPECT_EQ(std::get<5>(comics->listComicsCalls.arguments(0)), QStringLiteral("u7"));
    // Twenty rows make the list longer than the window, leaving room to scroll the full 85 pixels.
    comics->listComicsCalls.release(comicPage(20, QStringLiteral("t2")));
    qml.settle();
    QQuickItem* header = qml.find(QStringLiteral("knightHeader"));
    QQuickItem* title = qml.find(QStringLiteral("screenTitle"));
    EXPECT_DOUBLE_EQ(header->height(), 180);
    EXPECT_DOUBLE_EQ(title->opacity(), 0);

    QQuickItem* list = qml.find(QStringLiteral("knightComicList"));
    // Sets the position directly, measured from originY, because a list view's content need not
    // begin at 0. 85 of 100 is a progress of 0.85, which gives the 44, 0.5 and 23.04 checked
    // below.
    list->setProperty("contentY", list->property("originY").toDouble() + 85);
    qml.settle();
    // A looser tolerance than in the model test, as this is the height of a laid-out item and not
    // the bare result of the formula.
    EXPECT_NEAR(header->height(), 44, 0.5);
    EXPECT_NEAR(title->opacity(), 0.5, 0.01);
    EXPECT_NEAR(qml.find(QStringLiteral("knightHeaderAvatar"))->width(), 23.04, 0.01);
}

// Turned by the wheel to the end and back to the top, on lists long and barely longer than the
// window: the header follows where the list came to rest, and the list moving as the header
// shrinks or grows (a binding that would feed on itself) raises no warning.
TEST_F(ComicListsScreens, TheUploaderHeaderFollowsTheWheel)
{
    // Each count loads a new stack. The page has no token, so no further rows arrive and the
    // list's length stays as given while the wheel turns.
    for (const int comicCount : { 20, 4, 5, 6 }) {
        SCOPED_TRACE(comicCount);
        push(QStringLiteral("knightComics"), QStringLiteral(R"({ "creator": { "id": "u7", "displayName": "Kay", "username": "kay" } })"));
        ASSERT_TRUE(qml.waitFor([&] { return comics->listComicsCalls.pendingCount() == 1; }));
        comics->listComicsCalls.release(comicPage(comicCount));
        qml.settle();
        QQuickItem* header = qml.find(QStringLiteral("knightHeader"));
        QQuickItem* list = qml.find(QStringLiteral("knightComicList"));
        ASSERT_TRUE(header && list);
        // Positive numbers are notches down, negative ones up, and they add up: 44 down in total,
        // then 62 up, more than enough to end at the top.
        for (const int turns : { 1, 3, 40, -2, -60 }) {
            SCOPED_TRACE(turns);
            for (int i = 0; i < std::abs(turns); ++i)
                qml.wheel(list, QPoint(0, turns > 0 ? -60 : 60), QPoint(0, turns > 0 ? -120 : 120));
            // Wheel scrolling goes on after the last event; measured earlier, header and position
            // could belong to different moments.
            ASSERT_TRUE(qml.waitFor([&] { return !list->property("moving").toBool(); }));
            qml.settle();
            // Read from the list instead of worked out from the notches: a short list stops at its
            // end long before 40 of them are used up.
            const double offset = list->property("contentY").toDouble() - list->property("originY").toDouble();
            // The expected height comes from the same function the model test checks, called here
            // with its default threshold.
            EXPECT_NEAR(header->height(), knightHeaderLayout(offset).headerHeight, 0.5) << offset;
        }
        EXPECT_NEAR(header->height(), 180, 0.5) << "back at the top";
        // QML reports a binding loop as a warning, not an error, so a header and list that keep
        // resizing each other would show up only here.
        EXPECT_TRUE(qml.warnings().isEmpty()) << qPrintable(qml.warnings().join(u'\n'));
    }
}

} // namespace
