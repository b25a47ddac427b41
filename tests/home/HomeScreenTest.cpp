// The home and rankings screens offscreen over gated fakes, with a screen factory whose "reader"
// and "comicDetail" are small stand-ins the test can watch.

#include "Morvi_Comic/Common/ScreenFactory.h"
#include "Morvi_Comic/Home/HomeViewModel.h"
#include "Morvi_Comic/Home/LeaderboardViewModel.h"

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Networking/APIError.h"
#include "MorviKit/Stores/ReadingProgressStore.h"
#include "MorviUI/MorviLayout.h"
#include "app/ShellTestSupport.h"
#include "fakes/FakeServices.h"
#include "support/AccessibilityWalker.h"
#include "support/Await.h"
#include "support/FakeHttpServer.h"
#include "support/PictureContrast.h"
#include "support/QmlTestHarness.h"
#include "support/SidewaysScrolling.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::test;

namespace {

// Only the id, the title and one author are filled in; everything else stays at its default, so a
// test that needs more, such as categories, sets it itself.
Comic comic(const QString& id)
{
    Comic c;
    c.id = id;
    c.title = QStringLiteral("Comic ") + id;
    c.authors = { QStringLiteral("Author") };
    return c;
}

// Ids are the prefix and the position: comics(3, "r") gives r0, r1 and r2, and the tests find
// cards by these ids. A count of 0 gives an empty list.
QList<Comic> comics(int count, const QString& prefix)
{
    QList<Comic> list;
    for (int i = 0; i < count; ++i)
        list.append(comic(prefix + QString::number(i)));
    return list;
}

// The episode id follows from the comic id, so entry("a", ...) becomes the card
// continueReadingCard_a:e-a. The page index counts from 0 and is taken as given, even past the
// total, which one test uses on purpose. The fixed episode order 12 is what the card's "Continue
// EP. 12" comes from.
ReadingHistoryItem entry(const QString& comicId, qint64 pageIndex, qint64 totalPages)
{
    ReadingHistoryItem item;
    item.comicId = comicId;
    item.episodeId = QStringLiteral("e-") + comicId;
    item.episodeOrder = 12;
    item.pageIndex = pageIndex;
    item.totalPages = totalPages;
    item.comic = ReadingHistoryComic { QStringLiteral("龙之书 ") + comicId, {}, {}, {} };
    return item;
}

/// Stand-ins for the screens the home feed opens: the reader records that it was created (and
/// what the progress store held at that moment) and closes when told.
struct StandInScreens {
    // Declared before the factory, so the directory and the QML files in it are removed only after
    // the factory is gone.
    QTemporaryDir dir;
    ScreenFactory factory { ScreenServices {} };

    // Writes the QML files first and then registers their paths under the names by which the feed
    // asks for its screens.
    StandInScreens()
    {
        // The declared properties are those the tests read back to see what the feed passed.
        // episodeOrder starts at -1, so an order that was never passed cannot be taken for a real
        // one. The closed signal is there for the test to emit.
        write(QStringLiteral("Reader.qml"), R"(import QtQuick
Item {
    objectName: "fakeReader"
    property string episodeId
    property int totalPages
    property string comicId
    property int episodeOrder: -1
    property string episodeTitle
    signal closed()
    function open() { visible = true }
})");
        write(QStringLiteral("Page.qml"), R"(import QtQuick
Item { objectName: "fakePage"; property string comicId; property var stack })");
        factory.registerScreen(QStringLiteral("reader"), QUrl::fromLocalFile(dir.filePath(QStringLiteral("Reader.qml"))));
        // Four names share one page, so a deeper stack shows that some page opened but not which;
        // the comicId property tells more where it matters.
        for (const char* name : { "comicDetail", "history", "latestComics", "recommendations" })
            factory.registerScreen(QString::fromLatin1(name), QUrl::fromLocalFile(dir.filePath(QStringLiteral("Page.qml"))));
    }
    // The QFile closes at the end of the function, which flushes the text, so the file is complete
    // before the engine reads it.
    void write(const QString& name, const char* text)
    {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(text);
    }
};

// Hosts the home view in a StackView, as it needs a stack to push pages on. The alias lets load()
// hand in the view model as an initial property, goBack() is a plain function for the test to
// invoke by name, and rankingsTaps counts a signal that the surrounding shell would otherwise
// handle.
const char* const kHomeScreen = R"(import QtQuick
import QtQuick.Controls
import MorviComic.Home
StackView {
    id: pageStack
    property alias viewModel: home.viewModel
    property int rankingsTaps: 0
    function goBack() { pop() }
    initialItem: HomeView {
        id: home
        stack: pageStack
        showsProfileButton: true
        onRankingsTapped: pageStack.rankingsTaps++
    }
})";

class HomeScreenTest : public ::testing::Test {
protected:
    HomeScreenTest()
        : store(defaults, QStringLiteral("reader-1"))
    {
        HomeViewModel::Services services;
        services.comicService = comicService;
        services.recommendationService = recommendationService;
        services.engagementService = engagementService;
        services.readingHistoryService = historyService;
        services.adService = adService;
        // A plain pointer, so the store must outlive the view model; it is declared before it for
        // that reason.
        services.progressStore = &store;
        viewModel = std::make_unique<HomeViewModel>(std::move(services));
        ScreenFactory::provide(&qml.engine(), &screens.factory);
    }

    // The destructor's body runs before any member is destroyed, so the view model and the scene
    // are still whole when the failed calls come back to them.
    ~HomeScreenTest() override
    {
        // A load still waiting holds the service it called, so that fake never ends on its own
        // (and never fails what waits on it): what still waits fails here.
        comicService->listComicsCalls.failAllWaiting();
        recommendationService->getHomeRecommendationsCalls.failAllWaiting();
        engagementService->getLeaderboardCalls.failAllWaiting();
        historyService->listReadingHistoriesCalls.failAllWaiting();
        adService->fetchAdCalls.failAllWaiting();
    }

    // Each call loads the scene anew around the same view model, so a test may call it repeatedly
    // with different sizes. The default height leaves room for more of the feed than a phone would
    // show.
    QQuickItem* load(QSize size = { 390, 1000 })
    {
        return qml.load(QString::fromUtf8(kHomeScreen), size,
            { { QStringLiteral("viewModel"), QVariant::fromValue(viewModel.get()) } });
    }

    // The rails use the same names for their parts, such as railList and railPlaceholders, so a
    // part has to be searched for within its own rail. Null when the rail or the part is missing.
    QQuickItem* inRail(const char* rail, const QString& name)
    {
        QQuickItem* r = qml.find(QString::fromLatin1(rail));
        return r ? r->findChild<QQuickItem*>(name) : nullptr;
    }

    std::shared_ptr<FakeComicService> comicService = std::make_shared<FakeComicService>();
    std::shared_ptr<FakeRecommendationService> recommendationService = std::make_shared<FakeRecommendationService>();
    std::shared_ptr<FakeEngagementService> engagementService = std::make_shared<FakeEngagementService>();
    std::shared_ptr<FakeReadingHistoryService> historyService = std::make_shared<FakeReadingHistoryService>();
    std::shared_ptr<FakeAdService> adService = std::make_shared<FakeAdService>();
    InMemoryUserDefaults defaults;
    // Built on defaults, so it has to stay declared after it.
    ReadingProgressStore store;
    std::unique_ptr<HomeViewModel> viewModel;
    StandInScreens screens;
    QmlTestHarness qml;
};

// The feed's first frame builds only what it shows: the rails' error and empty states, the
// advertisement and the deletion alert are made once they are needed (the test above and the
// deletion test below show them then), and no rail builds a card before it has comics.
TEST_F(HomeScreenTest, WhatTheLoadingFeedDoesNotShowIsNotMade)
{
    ASSERT_TRUE(load());
    // The history call waiting at its gate shows that the load has started and nothing has been
    // answered, which is the state this test is about.
    ASSERT_TRUE(qml.waitFor([&] { return historyService->listReadingHistoriesCalls.pendingCount() == 1; }));
    for (const char* name : { "railError", "railEmpty", "adCardContent", "deleteHistoryAlert", "cardContent" })
        EXPECT_EQ(qml.rootObject()->findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
    // The placeholders never scroll: one wholly out of view is never seen.
    qml.settle();
    const std::pair<const char*, const char*> placeholderLists[] = { { "continueReadingSection", "continueReadingPlaceholders" },
        { "forYouRail", "railPlaceholders" }, { "latestUpdatesRail", "railPlaceholders" }, { "rankingsRail", "railPlaceholders" } };
    for (const auto& [section, name] : placeholderLists) {
        SCOPED_TRACE(section);
        QQuickItem* list = inRail(section, QString::fromLatin1(name));
        ASSERT_TRUE(list);
        // A list view parents the items it makes to its contentItem, so that item's children are
        // the placeholders made so far.
        const QList<QQuickItem*> made = list->property("contentItem").value<QQuickItem*>()->childItems();
        // Without this the loop below would pass on a list that made no placeholder.
        EXPECT_FALSE(made.isEmpty());
        for (QQuickItem* placeholder : made) {
            // Moved into the list's own coordinates, where its right edge equals its width. In a
            // list 390 wide, a placeholder starting at 380 is partly seen and passes, while one
            // starting at 390 fails.
            const QRectF inList = placeholder->mapRectToItem(list, QRectF(0, 0, placeholder->width(), placeholder->height()));
            EXPECT_LT(inList.left(), list->width()) << "made out of view at " << inList.left();
        }
    }
}

TEST_F(HomeScreenTest, SectionsShowPlaceholdersThenCardsErrorsAndEmptyRails)
{
    ASSERT_TRUE(load());
    // Gated: every section shows its placeholder, the ad block is absent.
    ASSERT_TRUE(qml.waitFor([&] { return historyService->listReadingHistoriesCalls.pendingCount() == 1; }));
    EXPECT_TRUE(qml.find(QStringLiteral("continueReadingPlaceholders"))->isVisible());
    EXPECT_TRUE(inRail("forYouRail", QStringLiteral("railPlaceholders"))->isVisible());
    EXPECT_FALSE(qml.find(QStringLiteral("sponsoredBlock"))->isVisible());

    // The two entries are the edges of the progress display: a is on the first page (index 0 of
    // 20) and b lies past the end (index 25 of 20).
    historyService->listReadingHistoriesCalls.release({ { entry("a", 0, 20), entry("b", 25, 20) }, std::nullopt, 2 });
    // Each section gets a different outcome, so one pass shows that a failed or empty section does
    // not hold back the others.
    recommendationService->getHomeRecommendationsCalls.fail(APIError::serverError(500));
    comicService->listComicsCalls.release({ {}, std::nullopt, 0 });
    LeaderboardData ranked;
    // Comic x is listed twice on purpose, since cards named by the comic's id alone would clash.
    ranked.comics = { comic("x"), comic("y"), comic("x") };
    engagementService->getLeaderboardCalls.release(ranked);
    Ad sponsored;
    sponsored.title = QStringLiteral("Ad");
    sponsored.link = QStringLiteral("https://ads.example/go");
    adService->fetchAdCalls.release(sponsored);
    ASSERT_TRUE(qml.waitFor([&] { return qml.find(QStringLiteral("continueReadingCard_a:e-a")) != nullptr; }));
    qml.settle();

    EXPECT_TRUE(qml.find(QStringLiteral("sponsoredBlock"))->isVisible());
    QQuickItem* card = qml.find(QStringLiteral("continueReadingCard_a:e-a"));
    EXPECT_EQ(card->findChild<QQuickItem*>(QStringLiteral("continueText"))->property("text").toString(),
        QStringLiteral("Continue EP. 12"));
    // The text counts from 1, so index 0 reads as page 1.
    EXPECT_EQ(card->findChild<QQuickItem*>(QStringLiteral("pageText"))->property("text").toString(),
        QStringLiteral("Page 1 of 20"));
    QQuickItem* bar = card->findChild<QQuickItem*>(QStringLiteral("progressBar"));
    QQuickItem* fill = card->findChild<QQuickItem*>(QStringLiteral("progressFill"));
    // Page 1 of 20 is a fraction of 0.05, but the fill is never narrower than 6: a bar 100 wide
    // would give 5 and is raised to 6, a bar 200 wide gives 10.
    EXPECT_DOUBLE_EQ(fill->width(), std::max(6.0, bar->width() * 0.05));
    QQuickItem* past = qml.find(QStringLiteral("continueReadingCard_b:e-b"));
    // The text shows the position as it is, 25 + 1 = 26, while the bar below stops at its full
    // width although 26 / 20 is 1.3.
    EXPECT_EQ(past->findChild<QQuickItem*>(QStringLiteral("pageText"))->property("text").toString(),
        QStringLiteral("Page 26 of 20"));
    EXPECT_DOUBLE_EQ(past->findChild<QQuickItem*>(QStringLiteral("progressFill"))->width(),
        past->findChild<QQuickItem*>(QStringLiteral("progressBar"))->width());

    // A rail in error, an empty rail, and the ranking with badges and distinct source ids.
    QQuickItem* error = inRail("forYouRail", QStringLiteral("railError"));
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->property("message").toString(), QStringLiteral("Failed to load recommendations."));
    EXPECT_TRUE(inRail("latestUpdatesRail", QStringLiteral("railEmpty"))->isVisible());
    QQuickItem* first = qml.find(QStringLiteral("card_rankings:x:0"));
    // The last number counts how often the comic has already appeared, not its place in the list:
    // the second x is x:1 although it stands third.
    QQuickItem* again = qml.find(QStringLiteral("card_rankings:x:1"));
    ASSERT_TRUE(first && again);
    // The rank does follow the place in the list, so the second x is ranked 3.
    EXPECT_EQ(again->property("rank").toInt(), 3);
    EXPECT_TRUE(first->findChild<QQuickItem*>(QStringLiteral("rankBadge"))->isVisible());

    // Retry loads the whole feed again.
    const auto before = comicService->listComicsCalls.count();
    // Set before the click, so the retried call finds its answer ready.
    recommendationService->getHomeRecommendationsCalls.answer({ comics(2, QStringLiteral("r")), std::nullopt, 2, {} });
    qml.click(error->findChild<QQuickItem*>(QStringLiteral("retryButton")));
    // The failed section was the recommendations; counting the calls for the latest comics instead
    // shows that retry goes beyond the rail it belongs to.
    EXPECT_TRUE(qml.waitFor([&] { return comicService->listComicsCalls.count() == before + 1; }));
    EXPECT_TRUE(qml.warnings().isEmpty()) << qPrintable(qml.warnings().join(u'\n'));
}

TEST_F(HomeScreenTest, ACardTapSavesThenOpensTheReaderWhoseClosingReloadsTheCards)
{
    historyService->listReadingHistoriesCalls.answer({ { entry("a", 3, 9) }, std::nullopt, 1 });
    recommendationService->getHomeRecommendationsCalls.answer({});
    comicService->listComicsCalls.answer({});
    engagementService->getLeaderboardCalls.answer({});
    adService->fetchAdCalls.answer(std::nullopt);
    ASSERT_TRUE(load());
    ASSERT_TRUE(qml.waitFor([&] { return qml.find(QStringLiteral("continueReadingCard_a:e-a")) != nullptr; }));
    // No ad was answered, so the block has to stay hidden even after loading.
    EXPECT_FALSE(qml.find(QStringLiteral("sponsoredBlock"))->isVisible());
    qml.settle();
    // Read after settling, so the fetches counted below come from the reader's closing and the
    // reported change.
    const auto fetches = historyService->listReadingHistoriesCalls.count();

    QQuickItem* card = qml.find(QStringLiteral("continueReadingCard_a:e-a"));
    qml.click(card->findChild<QQuickItem*>(QStringLiteral("continueReadingCardButton")), QPointF(60, 40));
    QQuickItem* reader = nullptr;
    ASSERT_TRUE(qml.waitFor([&] {
        const auto found = findAllInWindow(qml.window(), QStringLiteral("fakeReader"));
        reader = found.isEmpty() ? nullptr : found.first();
        return reader != nullptr;
    }));
    // The reader is opened with the episode, the total, the order and the title of the card's
    // entry; the last two are compared with the model's item, so they hold whatever entry() puts
    // in.
    EXPECT_EQ(reader->property("episodeId").toString(), QStringLiteral("e-a"));
    EXPECT_EQ(reader->property("totalPages").toInt(), 9);
    EXPECT_EQ(reader->property("episodeOrder").toInt(), viewModel->continueReadingModel()->items().first().episodeOrder);
    EXPECT_EQ(reader->property("episodeTitle").toString(), viewModel->continueReadingModel()->items().first().episodeTitle);
    const auto saved = store.get(QStringLiteral("a"));
    ASSERT_TRUE(saved);
    // The card's page index was put into the progress store by the time the reader exists, so the
    // reader can resume from there.
    EXPECT_EQ(saved->pageIndex, 3);

    // Emits the signal by name, as the real reader would when it closes.
    QMetaObject::invokeMethod(reader, "closed");
    // Exactly one more fetch: the wait looks for an equal count, not a larger one.
    EXPECT_TRUE(qml.waitFor([&] { return historyService->listReadingHistoriesCalls.count() == fetches + 1; }));

    // The history screen's changes reach the feed through the screen factory.
    screens.factory.reportReadingHistoryChanged();
    EXPECT_TRUE(qml.waitFor([&] { return historyService->listReadingHistoriesCalls.count() == fetches + 2; }));

    // A failed deletion shows the alert, cards unchanged.
    historyService->deleteReadingHistoryCalls.failWith(APIError::serverError(500));
    // Called on the view model directly, since this part is about how the scene shows the failure
    // and not about the menu.
    viewModel->deleteContinueReading(QStringLiteral("a"));
    ASSERT_TRUE(qml.waitFor([&] {
        const auto alerts = findAllInWindow(qml.window(), QStringLiteral("deleteHistoryAlertMessage"));
        return !alerts.isEmpty() && alerts.first()->isVisible();
    }));
    // The entry is still there: a deletion the service refused must not take the card away.
    EXPECT_EQ(viewModel->continueReadingModel()->count(), 1);
    // Its one button speaks the app's language and a screen reader's press dismisses the alert.
    test::enableAccessibility();
    QQuickItem* ok = findInWindow(qml.window(), QStringLiteral("deleteHistoryAlertOk"));
    ASSERT_TRUE(ok);
    // Compared with the translation and not with a fixed word, so the check holds in whatever
    // language the test runs.
    EXPECT_EQ(ok->property("text").toString(), QCoreApplication::translate("Morvi", "OK"));
    ASSERT_TRUE(test::accessiblePress(ok));
    // The view model's message has to be cleared as well; hiding the alert alone would leave the
    // error standing.
    EXPECT_TRUE(qml.waitFor([&] { return viewModel->deleteErrorMessage().isEmpty(); })) << "the press dismissed nothing";
    EXPECT_TRUE(qml.warnings().isEmpty()) << qPrintable(qml.warnings().join(u'\n'));
}

// A card's More menu is made the first time it opens; by a click or by the keyboard it opens the
// comic's page or deletes the entry.
TEST_F(HomeScreenTest, ACardsMoreMenuIsMadeWhenFirstOpenedAndItsEntriesAct)
{
    historyService->listReadingHistoriesCalls.answer({ { entry("a", 3, 9), entry("b", 1, 9) }, std::nullopt, 2 });
    recommendationService->getHomeRecommendationsCalls.answer({});
    comicService->listComicsCalls.answer({});
    engagementService->getLeaderboardCalls.answer({});
    adService->fetchAdCalls.answer(std::nullopt);
    historyService->deleteReadingHistoryCalls.answer({ true, 1 });
    auto* root = load();
    ASSERT_TRUE(root);
    ASSERT_TRUE(qml.waitFor([&] { return qml.find(QStringLiteral("continueReadingCard_b:e-b")) != nullptr; }));
    qml.settle();
    // Checked for both cards before anything is opened, so a menu made along with its card would
    // be caught.
    for (const char* card : { "continueReadingCard_a:e-a", "continueReadingCard_b:e-b" })
        EXPECT_EQ(qml.find(QString::fromLatin1(card))->findChild<QObject*>(QStringLiteral("continueReadingMenu")), nullptr)
            << card << "'s menu is made before it is asked for";

    // Returns the menu only once it reports itself opened, and null when the wait runs out. The
    // caller asserts on the result, because gtest's ASSERT macros cannot be used in a lambda that
    // returns a value.
    const auto openMenu = [&](const char* name, bool byKeyboard) -> QObject* {
        QQuickItem* card = qml.find(QString::fromLatin1(name));
        QQuickItem* more = card->findChild<QQuickItem*>(QStringLiteral("continueReadingMoreButton"));
        if (byKeyboard) {
            // Focus is given with the reason a real Tab press would carry, so the button behaves
            // as it does for a keyboard user.
            more->forceActiveFocus(Qt::TabFocusReason);
            qml.keyClick(Qt::Key_Return);
        } else {
            qml.click(more);
        }
        QObject* menu = nullptr;
        qml.waitFor([&] {
            // Searched as a QObject because a Qt Quick Controls menu is a popup and not an Item.
            QObject* found = card->findChild<QObject*>(QStringLiteral("continueReadingMenu"));
            menu = found && found->property("opened").toBool() ? found : nullptr;
            return menu != nullptr;
        });
        return menu;
    };
    const auto choose = [&](QObject* menu, const char* entry) {
        QQuickItem* item = menu->findChild<QQuickItem*>(QString::fromLatin1(entry));
        ASSERT_TRUE(item) << entry;
        qml.click(item);
    };

    QObject* menu = openMenu("continueReadingCard_a:e-a", false);
    ASSERT_TRUE(menu);
    choose(menu, "comicDetailItem");
    ASSERT_TRUE(qml.waitFor([&] { return root->property("depth").toInt() == 2; }));
    EXPECT_EQ(root->property("currentItem").value<QObject*>()->property("comicId").toString(), QStringLiteral("a"));
    QMetaObject::invokeMethod(root, "goBack");
    // The depth falls as soon as the page is popped, while the transition may still be running.
    // Waiting for busy to end keeps the next click from landing on a moving page.
    ASSERT_TRUE(qml.waitFor([&] { return root->property("depth").toInt() == 1 && !root->property("busy").toBool(); }));
    qml.settle();

    menu = openMenu("continueReadingCard_b:e-b", true);
    ASSERT_TRUE(menu);
    choose(menu, "deleteHistoryItem");
    ASSERT_TRUE(historyService->deleteReadingHistoryCalls.waitForCalls(1));
    // The recorded arguments are a tuple whose first element is the comic's id. The menu was
    // opened on b, so a menu acting on the first card would be noticed here.
    EXPECT_EQ(std::get<0>(historyService->deleteReadingHistoryCalls.lastArguments()), QStringLiteral("b"));
    EXPECT_TRUE(qml.warnings().isEmpty()) << qPrintable(qml.warnings().join(u'\n'));
}

TEST_F(HomeScreenTest, NoEntriesHideTheSectionAndHeadersOpenTheirScreens)
{
    // Here the section is empty because the history could not be fetched. With nothing to keep
    // from before, it disappears and shows no error.
    historyService->listReadingHistoriesCalls.failWith(APIError::serverError(500));
    recommendationService->getHomeRecommendationsCalls.answer({ comics(3, QStringLiteral("r")), std::nullopt, 3, {} });
    comicService->listComicsCalls.answer({ comics(3, QStringLiteral("l")), std::nullopt, 3 });
    engagementService->getLeaderboardCalls.answer({});
    adService->fetchAdCalls.answer(std::nullopt);
    auto* root = load();
    ASSERT_TRUE(root);
    ASSERT_TRUE(qml.waitFor([&] { return viewModel->recommendations().isLoaded(); }));
    qml.settle();
    EXPECT_FALSE(qml.find(QStringLiteral("continueReadingSection"))->isVisible());
    EXPECT_TRUE(inRail("forYouRail", QStringLiteral("railList"))->isVisible());
    QQuickItem* card = qml.find(QStringLiteral("card_forYou:r0:0"));
    ASSERT_TRUE(card);
    // The badge exists on every card but is shown only in the rankings, so the check is for
    // visibility and not for absence.
    EXPECT_FALSE(card->findChild<QQuickItem*>(QStringLiteral("rankBadge"))->isVisible());

    qml.click(inRail("latestUpdatesRail", QStringLiteral("railHeader")));
    EXPECT_TRUE(qml.waitFor([&] { return root->property("depth").toInt() == 2; }));
    QMetaObject::invokeMethod(root, "goBack");
    ASSERT_TRUE(qml.waitFor([&] { return root->property("depth").toInt() == 1 && !root->property("busy").toBool(); }));
    qml.settle();
    qml.click(qml.find(QStringLiteral("rankingsShortcut")));
    // The home view does not open the rankings itself: it emits a signal, which the hosting
    // StackView above counts.
    EXPECT_EQ(root->property("rankingsTaps").toInt(), 1);
    EXPECT_TRUE(qml.warnings().isEmpty()) << qPrintable(qml.warnings().join(u'\n'));
}

// The feed keeps to the readable column on every width, as the other pages' content does: the
// title, the section titles, the sponsored card and a rail's first card start at one edge, the avatar
// ends at the mirrored one, and a rail runs no wider than the column, centred, rather than to the
// window's edges.
TEST_F(HomeScreenTest, TheFeedAndItsHeaderKeepToTheReadableColumn)
{
    // With the continue-reading section out of the way, the measured parts are those of the
    // header, the ad and the rails.
    historyService->listReadingHistoriesCalls.failWith(APIError::serverError(500));
    recommendationService->getHomeRecommendationsCalls.answer({ comics(12, QStringLiteral("r")), std::nullopt, 12, {} });
    comicService->listComicsCalls.answer({ comics(3, QStringLiteral("l")), std::nullopt, 3 });
    engagementService->getLeaderboardCalls.answer({});
    Ad sponsored;
    sponsored.title = QStringLiteral("Ad");
    sponsored.link = QStringLiteral("https://ads.example/go");
    adService->fetchAdCalls.answer(sponsored);
    // A phone's width and two wide windows, so the column is checked both where it fills the
    // window and where it has to stay centred in it.
    for (const int width : { 390, 1180, 1920 }) {
        SCOPED_TRACE(width);
        ASSERT_TRUE(load({ width, 1000 }));
        ASSERT_TRUE(qml.waitFor([&] { return viewModel->recommendations().isLoaded() && qml.find(QStringLiteral("adCardContent")); }));
        qml.settle();
        // A missing item is recorded as a failure and measured as an empty rectangle, so the test
        // goes on without touching a null pointer.
        const auto rect = [&](QQuickItem* item) {
            EXPECT_TRUE(item);
            return item ? QmlTestHarness::sceneRect(item) : QRectF();
        };
        const QRectF title = rect(qml.find(QStringLiteral("navigationTitle")));
        const QRectF avatar = rect(qml.find(QStringLiteral("headerAvatar")));
        const QRectF rail = rect(inRail("forYouRail", QStringLiteral("railList")));
        const QRectF card = rect(qml.find(QStringLiteral("card_forYou:r0:0")));
        const QRectF ad = rect(qml.find(QStringLiteral("adCardContent")));
        const QRectF section = rect(inRail("forYouRail", QStringLiteral("sectionTitle")));
        EXPECT_LE(rail.width(), MorviLayout::readableWidth) << "a rail runs past the readable column";
        EXPECT_NEAR(rail.center().x(), width / 2.0, 1) << "the rail is not centred in the pane";
        // The rail is as wide as the column and has the page margin inside it, so the title stands
        // one margin in from the rail's left edge. Positions are compared within 1 pixel, which
        // leaves room for rounding.
        EXPECT_NEAR(title.left(), rail.left() + MorviLayout::pageMargin, 1) << "the title is not at the column's edge";
        for (const auto& [name, left] : { std::pair { "a rail's first card", card.left() }, std::pair { "the sponsored card", ad.left() },
                 std::pair { "a section's title", section.left() } })
            EXPECT_NEAR(left, title.left(), 1) << name << " out of line with the title";
        // The space right of the avatar must equal the space left of the title: with the title at
        // 16 in a window 390 wide, the avatar would end at 374.
        EXPECT_NEAR(width - avatar.right(), title.left(), 1) << "the avatar is not at the column's other edge";
    }
    EXPECT_TRUE(qml.warnings().isEmpty()) << qPrintable(qml.warnings().join(u'\n'));
}

// Every rail of the feed goes to its last card by a sideways wheel; an upright wheel over a rail
// scrolls the feed.
TEST_F(HomeScreenTest, EveryRailGoesToItsEndByASidewaysWheelAndLeavesAnUprightOneToTheFeed)
{
    // Five history entries and eight comics in each of the other sections, so that the rails have
    // cards beyond what the window shows.
    QList<ReadingHistoryItem> history;
    for (const QString& id : { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e") })
        history.append(entry(id, 3, 20));
    historyService->listReadingHistoriesCalls.answer({ history, std::nullopt, 5 });
    recommendationService->getHomeRecommendationsCalls.answer({ comics(8, QStringLiteral("r")), std::nullopt, 8, {} });
    comicService->listComicsCalls.answer({ comics(8, QStringLiteral("l")), std::nullopt, 8 });
    LeaderboardData ranked;
    ranked.comics = comics(8, QStringLiteral("x"));
    engagementService->getLeaderboardCalls.answer(ranked);
    adService->fetchAdCalls.answer(std::nullopt);
    ASSERT_TRUE(load());
    // All four sections must be loaded first, since a rail still holding placeholders has no end
    // to reach.
    ASSERT_TRUE(qml.waitFor([&] {
        return viewModel->continueReading().isLoaded() && viewModel->recommendations().isLoaded()
            && viewModel->latestComics().isLoaded() && viewModel->leaderboardPreview().isLoaded();
    }));
    qml.settle();
    const std::pair<const char*, const char*> rails[] = { { "continueReadingSection", "continueReadingCards" },
        { "forYouRail", "railList" }, { "latestUpdatesRail", "railList" }, { "rankingsRail", "railList" } };
    // The continue-reading section names its list differently from the three rails, hence pairs of
    // section and list.
    for (const auto& [section, list] : rails) {
        SCOPED_TRACE(section);
        // Each rail is tried with every kind of sideways wheel in the table; the helper also needs
        // the harness, as it sends the events to the window.
        for (const SidewaysWheel& wheel : kSidewaysWheels)
            expectWheelTakesItToItsEnd(qml, inRail(section, QString::fromLatin1(list)), wheel);
    }
    EXPECT_TRUE(qml.warnings().isEmpty()) << qPrintable(qml.warnings().join(u'\n'));
}

// On a wide window the rows keep a readable width, centred in the pane (a row's rank and its name a
// screen apart no longer read as one row), and the title, the window's picker and the ranking
// picker keep to that column's edges rather than the window's.
TEST(LeaderboardScreen, RowsAndThePickerKeepAReadableWidthCentredOnAWideWindow)
{
    auto service = std::make_shared<FakeEngagementService>();
    LeaderboardData ten;
    ten.comics = comics(10, QStringLiteral("c"));
    service->getLeaderboardCalls.answer(ten);
    // One view model serves all three widths. The scene is loaded again each time, but from the
    // second round on the rows are already there.
    LeaderboardViewModel viewModel(service);
    QmlTestHarness qml;
    for (const int width : { 390, 1180, 1920 }) {
        SCOPED_TRACE(width);
        auto* root = qml.load(QStringLiteral("import MorviComic.Home\nLeaderboardView {}"), { width, 900 },
            { { QStringLiteral("viewModel"), QVariant::fromValue(&viewModel) } });
        ASSERT_TRUE(root);
        ASSERT_TRUE(qml.waitFor([&] { return root->property("contentState").toString() == QStringLiteral("list"); }));
        qml.settle();
        const QRectF row = QmlTestHarness::sceneRect(qml.find(QStringLiteral("rankingRow_0")));
        EXPECT_LE(row.width(), MorviLayout::readableWidth);
        EXPECT_NEAR(row.center().x(), width / 2.0, 1);
        // The lower limit makes sense only where the window is narrower than the column: at 390
        // the row must be at least 350 wide, while on wider windows the readable width decides.
        if (width < MorviLayout::readableWidth) {
            EXPECT_GE(row.width(), width - 40) << "the rows leave a phone's width unused";
        }
        // The row's text starts at its own margin inside the row.
        const qreal textEdge = row.left() + MorviLayout::pageMargin;
        const QRectF title = QmlTestHarness::sceneRect(qml.find(QStringLiteral("navigationTitle")));
        const QRectF picker = QmlTestHarness::sceneRect(qml.find(QStringLiteral("tabPicker")));
        const QRectF window = QmlTestHarness::sceneRect(qml.find(QStringLiteral("windowPicker")));
        EXPECT_NEAR(title.left(), textEdge, 1) << "the title is not in line with the rows";
        EXPECT_NEAR(picker.left(), textEdge, 1) << "the ranking picker is not in line with the rows";
        EXPECT_LE(picker.width(), MorviLayout::narrowestColumn) << "two choices stretched across the column";
        // The ranking picker takes its full width where that fits and otherwise the window less
        // both margins. Together with the check above this pins its width from both sides, with 1
        // pixel for rounding.
        EXPECT_GE(picker.width(), std::min<qreal>(MorviLayout::narrowestColumn, width - 2 * MorviLayout::pageMargin) - 1);
        EXPECT_LE(window.right(), row.right() + 1) << "the window's picker stands past the rows' end";
        // With the check above, the picker's right end has to lie within the last two page margins
        // of the row, allowing 1 pixel beyond.
        EXPECT_GE(window.right(), row.right() - 2 * MorviLayout::pageMargin) << "the window's picker stands short of the rows' end";
    }
}

// One scene is taken through progress, error, empty and list in turn, each state starting from the
// one before, so the order of the steps matters. The ranking switch, the return into view and the
// window picker then build on the loaded list.
TEST(LeaderboardScreen, FourStatesRankColumnAndAppearanceWithRowsSendsNothing)
{
    auto service = std::make_shared<FakeEngagementService>();
    LeaderboardViewModel viewModel(service);
    QmlTestHarness qml;
    auto* root = qml.load(QStringLiteral("import MorviComic.Home\nLeaderboardView {}"), { 390, 844 },
        { { QStringLiteral("viewModel"), QVariant::fromValue(&viewModel) } });
    ASSERT_TRUE(root);
    // Showing the view is enough to send the first request; the test has not called load() itself.
    ASSERT_TRUE(qml.waitFor([&] { return service->getLeaderboardCalls.pendingCount() == 1; }));
    EXPECT_EQ(root->property("contentState").toString(), QStringLiteral("progress"));

    service->getLeaderboardCalls.fail(APIError::serverError(500));
    ASSERT_TRUE(qml.waitFor([&] { return root->property("contentState").toString() == QStringLiteral("error"); }));
    EXPECT_EQ(qml.find(QStringLiteral("rankingsError"))->property("message").toString(),
        QStringLiteral("Failed to load rankings."));

    LeaderboardData empty;
    // Set before the click on retry, so that the new request is answered with an empty list at
    // once.
    service->getLeaderboardCalls.answer(empty);
    qml.click(qml.find(QStringLiteral("rankingsError"))->findChild<QQuickItem*>(QStringLiteral("retryButton")));
    ASSERT_TRUE(qml.waitFor([&] { return root->property("contentState").toString() == QStringLiteral("empty"); }));

    LeaderboardData ten;
    ten.comics = comics(10, QStringLiteral("c"));
    // One comic has a category and the others none, so rows of both kinds are built and either
    // could give rise to a QML warning, checked at the end.
    ten.comics[0].categories = { QStringLiteral("Action") };
    service->getLeaderboardCalls.answer(ten);
    // The test calls load() on the view model itself to bring in the ten rows.
    viewModel.load();
    ASSERT_TRUE(qml.waitFor([&] { return root->property("contentState").toString() == QStringLiteral("list"); }));
    qml.settle();
    EXPECT_EQ(qml.find(QStringLiteral("rankingRow_0"))->findChild<QQuickItem*>(QStringLiteral("rankText"))->property("text").toString(),
        QStringLiteral("1"));

    // Switching the ranking keeps the rows (no progress) until the new list arrives.
    service->getBookmarkLeaderboardCalls.gate();
    qml.click(qml.find(QStringLiteral("tab_bookmarks")));
    // Checked without waiting: the click itself must have sent the request.
    EXPECT_EQ(service->getBookmarkLeaderboardCalls.pendingCount(), 1);
    EXPECT_EQ(root->property("contentState").toString(), QStringLiteral("list"));
    service->getBookmarkLeaderboardCalls.release(ten);
    qml.settle();

    // Coming into view again with rows sends nothing.
    const auto sent = service->getLeaderboardCalls.count() + service->getBookmarkLeaderboardCalls.count();
    root->setVisible(false);
    qml.settle();
    root->setVisible(true);
    qml.settle();
    EXPECT_EQ(service->getLeaderboardCalls.count() + service->getBookmarkLeaderboardCalls.count(), sent);

    // The window list: choosing the current window again still reloads, and it stays the current one.
    service->getBookmarkLeaderboardCalls.answer(ten);
    // Round 0 chooses a new window and round 1 the same one again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        qml.click(qml.find(QStringLiteral("windowPicker")));
        QQuickItem* item = nullptr;
        ASSERT_TRUE(qml.waitFor([&] {
            const auto found = findAllInWindow(qml.window(), QStringLiteral("windowPickerEntry_1"));
            item = found.isEmpty() ? nullptr : found.first();
            // The entry belongs to a popup that may exist before it is laid out, so it is clicked
            // only once it is visible and has a height.
            return item && item->isVisible() && item->height() > 0;
        }));
        qml.settle();
        qml.click(item);
        // The switch to bookmarks was call 1, so round 0 must bring the count to 2 and round 1 to
        // 3.
        EXPECT_TRUE(service->getBookmarkLeaderboardCalls.waitForCalls(2 + round));
        EXPECT_EQ(std::get<0>(service->getBookmarkLeaderboardCalls.lastArguments()), TimeWindow::last7d);
        // Choosing the current entry again must not switch it off, as a plain toggle would.
        EXPECT_TRUE(item->property("chosen").toBool());
        qml.settle();
    }
    EXPECT_EQ(qml.find(QStringLiteral("windowPicker"))->property("displayText").toString(), QStringLiteral("Last 7 Days"));
    EXPECT_TRUE(qml.warnings().isEmpty()) << qPrintable(qml.warnings().join(u'\n'));
}

} // namespace

namespace {

// The continue-reading card's texts stay readable on the whitest and on the blackest cover, in
// both themes.
TEST(ContinueReadingCardScrim, TextKeepsFourAndAHalfToOneOnAWhiteAndABlackCover)
{
    // The two extremes of a cover's brightness: light text is hardest to read on white and dark
    // text on black. Each round has its own server and harness, so nothing loaded for the first
    // cover is left for the second.
    for (const QColor cover : { QColor(Qt::white), QColor(Qt::black) }) {
        FakeHttpServer images;
        // The fallback answers any path with a picture of one colour, so the path in the cover's
        // address below is free to choose.
        images.setFallback({ 200, flatJpeg(cover), { { "Content-Type", "image/jpeg" } } });
        QmlTestHarness qml;
        const QString url = images.baseUrl().toString() + QStringLiteral("/covers/c1.jpg");
        QQuickItem* card = qml.load(QStringLiteral("import MorviComic.Home\nContinueReadingFeaturedCard {}"), { 300, 188 },
            { { "title", QStringLiteral("Lighthouse") }, { "thumbnailUrl", url }, { "episodeOrder", 3 },
                { "pageNumber", 1 }, { "totalPages", 29 }, { "fraction", 0.1 } });
        ASSERT_TRUE(card);
        QQuickItem* framed = qml.find(QStringLiteral("cardCover"));
        QQuickItem* backdrop = qml.find(QStringLiteral("cardBackdrop"));
        ASSERT_TRUE(framed && backdrop);
        // The cover is drawn twice, once whole and once as the backdrop behind the texts. Both
        // must be ready, or the contrast would be measured against a card without its picture.
        ASSERT_TRUE(qml.waitFor([&] { return framed->property("loaded").toBool() && backdrop->property("ready").toBool(); }))
            << "the cover shows";
        qml.settle();
        const QList<QQuickItem*> texts { qml.find(QStringLiteral("cardTitle")), qml.find(QStringLiteral("continueText")),
            qml.find(QStringLiteral("pageText")) };
        // The lowest contrast among the three texts, so a single unreadable one is enough to fail.
        const double contrast = worstTextContrast(qml.window(), texts);
        EXPECT_GE(contrast, 4.5) << "on a " << (cover == Qt::white ? "white" : "black") << " cover";
        // The cover is shown whole at its own shape, not cut to the card's, and no text runs over it.
        EXPECT_NEAR(framed->width() / framed->height(), 480.0 / 720, 0.01);
        const QRectF coverRect = QmlTestHarness::sceneRect(framed);
        // The rectangle is the card's own size as loaded above, so a cover reaching over any edge
        // is caught.
        EXPECT_TRUE(QRectF(0, 0, 300, 188).contains(coverRect));
        for (QQuickItem* text : texts)
            EXPECT_FALSE(QmlTestHarness::sceneRect(text).intersects(coverRect)) << text->objectName().toStdString();
    }
}

} // namespace
