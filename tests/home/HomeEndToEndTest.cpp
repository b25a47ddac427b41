// The home feed and the rankings in the whole shell against the stand-in service, in the tab and
// the split layout; and the reading history end to end: an episode read shows first in the history
// and on the home feed, and deleting it from the history removes it from both.

#include "Morvi_Comic/App/AppRouter.h"
#include "Morvi_Comic/App/AppScreens.h"
#include "Morvi_Comic/Common/ScreenFactory.h"
#include "Morvi_Comic/Home/HomeViewModel.h"
#include "Morvi_Comic/Home/LeaderboardViewModel.h"
#include "Morvi_Comic/Library/ReadingHistoryListViewModel.h"
#include "Morvi_Comic/Reader/ReaderViewModel.h"

#include "MorviKit/Services/ComicServiceProtocol.h"
#include "MorviKit/Services/EpisodeServiceProtocol.h"
#include "MorviKit/Services/ReadingHistoryServiceProtocol.h"
#include "MorviKit/Stores/ReadingProgressStore.h"
#include "app/ShellTestSupport.h"
#include "support/Await.h"
#include "support/QmlTestHarness.h"
#include "support/StandInService.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::test;

namespace {

const QUrl kRouterView(QStringLiteral("qrc:/qt/qml/MorviComic/AppRouterView.qml"));

// False for a null item, so a lookup result can be passed straight in. QQuickItem::isVisible
// already takes hidden ancestors into account; the size test also turns away an item that is
// visible but has not been given a width or height, which could not be clicked.
bool isShown(QQuickItem* item)
{
    return item && item->isVisible() && item->width() > 0 && item->height() > 0;
}

// Several items in the window can carry the same name, for instance one on a covered page and one
// in front, so this walks all matches and returns the first that is really shown. It returns null
// when none is, which lets the tests poll it inside waitFor both for an item to appear and for one
// to go.
QQuickItem* shownItem(QQuickWindow* window, const QString& name)
{
    for (QQuickItem* item : findAllInWindow(window, name))
        if (isShown(item))
            return item;
    return nullptr;
}

// Runs the real shell, router and view models against a local service process. SetUp signs in and
// builds the router but loads no scene, so a test can first put data on the service and the device
// and then call show(). Members are destroyed in reverse order: the QML scene goes first, then the
// router, the factory and the shell it was bound to, and the service last. Keep that order when
// adding members.
class HomeEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // service that did not start.
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        // The test configuration is kept except for the address, keys and ad host, which have to
        // be the ones this service instance reports about itself.
        AppConfiguration configuration = testConfiguration();
        configuration.apiBaseUrl = service.baseUrl();
        configuration.apiKey = service.apiKey();
        configuration.signingKey = service.signingKey();
        configuration.adHost = service.adHost();
        shell = std::make_unique<Shell>(false, configuration, false);
        // The account is the one handed to the service through --demo-user below; the two must be
        // changed together. Signing in is awaited before the router exists, so its view models
        // start with a session.
        await(shell->auth().login(QStringLiteral("demo"), QStringLiteral("demo-password"), false));
        factory = std::make_unique<ScreenFactory>(screenServicesOf(*shell->container));
        registerAppScreens(*factory);
        // The engine is given a plain pointer while the fixture keeps ownership, so the factory
        // has to outlive the engine; the member order sees to that.
        ScreenFactory::provide(&qml.engine(), factory.get());
        router = std::make_unique<AppRouter>(*shell->container, *shell->theme, *shell->locale);
    }

    // Loads the router view on the first call only. A later call resizes the same root, so the
    // switch to another layout happens with the router and its view models still alive, as when a
    // user resizes the window.
    void show(QSize size)
    {
        if (!root) {
            root = qml.loadUrl(kRouterView, size, { { QStringLiteral("router"), QVariant::fromValue(router.get()) } });
            ASSERT_TRUE(root);
        }
        // The window and the root item are both resized, and the scene is settled before the
        // caller looks up items or clicks by position.
        qml.window()->resize(size);
        root->setSize(size);
        qml.settle();
    }

    /// Reads the comic's first episode as the reader does: the position on the device and the
    /// history on the service.
    void recordReading(const QString& comicId)
    {
        DependencyContainer& container = *shell->container;
        auto episodesTask = container.episodeService()->listEpisodes(comicId, 1, std::nullopt, std::nullopt);
        const EpisodesListData episodes = await(std::move(episodesTask));
        // Guards the first() below, which must not be called on an empty list.
        ASSERT_FALSE(episodes.episodes.isEmpty());
        const Episode& episode = episodes.episodes.first();
        // The device and the service get the same position, page index 2 of 8 in episode 1, so the
        // two sources agree and neither has a page the other lacks.
        ReadingProgressStore::Progress progress { comicId, episode.id, 1, episode.title, 2, 8,
            ReadingProgressStore::timestampFrom(QDateTime::currentDateTimeUtc()) };
        container.readingProgressStore().save(progress);
        UpsertReadingHistoryPayload payload;
        payload.episodeId = episode.id;
        payload.episodeOrder = 1;
        payload.episodeTitle = episode.title;
        payload.pageIndex = 2;
        payload.totalPages = 8;
        auto upsert = container.readingHistoryService()->upsertReadingHistory(comicId, payload);
        // Waiting here means the service has taken this entry before the caller records the next
        // one, which is what gives successive calls a dependable order in the history.
        await(std::move(upsert));
    }

    StandInService service { { QStringLiteral("--demo-user"), QStringLiteral("demo:demo-password") } };
    std::unique_ptr<Shell> shell;
    std::unique_ptr<ScreenFactory> factory;
    std::unique_ptr<AppRouter> router;
    QmlTestHarness qml;
    // Null until show() has loaded the scene; show() uses that to tell its first call from the
    // later ones.
    QQuickItem* root = nullptr;
};

TEST_F(HomeEndToEndTest, HomeAndRankingsLoadInBothLayouts)
{
    HomeViewModel* home = router->homeViewModel();
    LeaderboardViewModel* rankings = router->leaderboardViewModel();
    // Both sizes run in one test on one router, the narrow one first. What the first round loaded
    // is therefore still there in the second, which the request count at the end of the loop
    // relies on.
    for (const QSize size : { QSize(390, 844), QSize(1180, 820) }) {
        SCOPED_TRACE(size.width());
        show(size);
        router->selectTab(AppTab::Home);
        ASSERT_TRUE(qml.waitFor(
            [&] { return home->recommendations().isLoaded() && home->latestComics().isLoaded() && home->leaderboardPreview().isLoaded(); },
            10000));
        EXPECT_EQ(home->latestComics().items.size(), 10);
        EXPECT_FALSE(home->leaderboardPreview().items.isEmpty());
        EXPECT_TRUE(home->hasSponsoredAd());
        ASSERT_TRUE(qml.waitFor([&] { return shownItem(qml.window(), QStringLiteral("homeView")) != nullptr; }));
        // The card's name is made of the section, the comic's id and a running number, here 0.
        // Finding it shown proves that the loaded data reached the scene, which the view model's
        // state alone does not.
        ASSERT_TRUE(qml.waitFor([&] { return shownItem(qml.window(), QStringLiteral("card_latestUpdates:") + home->latestComics().items.first().id + QStringLiteral(":0")) != nullptr; }));

        // The home's shortcut opens the rankings, which list the most read comics.
        QQuickItem* shortcut = shownItem(qml.window(), QStringLiteral("rankingsShortcut"));
        ASSERT_TRUE(shortcut);
        qml.settle();
        // Taken after settling and compared as a difference, so requests sent before the click do
        // not matter.
        const qint64 rankingRequests = service.requestCount(QStringLiteral("leaderboards"));
        qml.click(shortcut);
        EXPECT_EQ(router->selectedTab(), AppTab::Leaderboard);
        // Rows alone are not enough to wait for: in the second round they are left over from the
        // first, so the wait also asks that no load is running.
        ASSERT_TRUE(qml.waitFor([&] { return !rankings->comics().isEmpty() && !rankings->isLoading(); }, 10000));
        ASSERT_TRUE(qml.waitFor([&] { return shownItem(qml.window(), QStringLiteral("rankingRow_0")) != nullptr; }));
        // The rankings live with the router: in the second layout they are still there, and
        // coming into view with rows sends nothing.
        EXPECT_EQ(service.requestCount(QStringLiteral("leaderboards")), rankingRequests + (size.width() == 390 ? 1 : 0));
    }
    EXPECT_TRUE(qml.warnings().isEmpty()) << qPrintable(qml.warnings().join(u'\n'));
}

TEST_F(HomeEndToEndTest, AnEpisodeReadShowsFirstInHistoryAndHomeAndDeletingItRemovesItFromBoth)
{
    DependencyContainer& container = *shell->container;
    auto comicsTask = container.comicService()->listComics(2, std::nullopt, std::nullopt, std::nullopt);
    const ComicsListData list = await(std::move(comicsTask));
    // Two comics are needed: one to delete and one that must stay.
    ASSERT_GE(list.comics.size(), 2);
    // Read as the reader does: the position on the device and the history on the service; the
    // first comic last, so it is the newest.
    for (int i = 1; i >= 0; --i)
        recordReading(list.comics.at(i).id);
    const QString newest = list.comics.at(0).id;

    show({ 390, 844 });
    HomeViewModel* home = router->homeViewModel();
    // The whole feed in place (the ad moves what is below it), so the header stays where it is clicked.
    ASSERT_TRUE(qml.waitFor([&] {
        return home->continueReading().isLoaded() && !home->continueReading().items.isEmpty() && home->hasSponsoredAd();
    }, 10000));
    qml.settle();
    // The loop ran from index 1 down to 0, so comic 0 was saved last and has to lead the feed.
    EXPECT_EQ(home->continueReading().items.first().comicId, newest);

    // The history, opened from the home feed's section header.
    QQuickItem* header = shownItem(qml.window(), QStringLiteral("continueReadingHeader"));
    ASSERT_TRUE(header);
    qml.click(header);
    QQuickItem* history = nullptr;
    qml.settle();
    // The lambda stores the item it finds, so the same poll that waits for the screen also yields
    // the pointer used below.
    ASSERT_TRUE(qml.waitFor([&] { return (history = shownItem(qml.window(), QStringLiteral("readingHistoryScreen"))) != nullptr; }));
    auto* historyModel = history->property("viewModel").value<ReadingHistoryListViewModel*>();
    ASSERT_TRUE(historyModel);
    ASSERT_TRUE(qml.waitFor([&] { return historyModel->count() >= 2; }, 10000));
    EXPECT_EQ(historyModel->items().first().comicId, newest);
    // The list has its rows by now. If the screen were told of a change when first displayed, it
    // would fetch again while the scene settles and the count would grow.
    const auto fetchesBefore = service.requestCount(QStringLiteral("readingHistories"));
    qml.settle();
    EXPECT_EQ(service.requestCount(QStringLiteral("readingHistories")), fetchesBefore) << "not told on first display";

    // Deleted from the history: gone there and, through the shell's notice, from the home feed.
    historyModel->askDeleteHistory(newest);
    historyModel->confirmDeleteHistory();
    // The empty check comes first because first() must not be called on an empty list.
    ASSERT_TRUE(qml.waitFor([&] { return historyModel->items().isEmpty() || historyModel->items().first().comicId != newest; }, 10000));
    ASSERT_TRUE(qml.waitFor([&] {
        const auto& items = home->continueReading().items;
        // none_of is true for an empty list, so the second condition is needed: without it a feed
        // that had lost every entry would pass as well.
        return std::none_of(items.begin(), items.end(), [&](const ReadingHistoryItem& item) { return item.comicId == newest; })
            && !items.isEmpty();
    }, 10000));
    // Comic 1, read before the deleted one, moves up to first place.
    EXPECT_EQ(home->continueReading().items.first().comicId, list.comics.at(1).id);
    EXPECT_TRUE(qml.warnings().isEmpty()) << qPrintable(qml.warnings().join(u'\n'));
}

TEST_F(HomeEndToEndTest, APullToRefreshWhileTheHistoryFailsKeepsTheContinueReadingEntries)
{
    DependencyContainer& container = *shell->container;
    auto comicsTask = container.comicService()->listComics(1, std::nullopt, std::nullopt, std::nullopt);
    const ComicsListData list = await(std::move(comicsTask));
    ASSERT_FALSE(list.comics.isEmpty());
    recordReading(list.comics.first().id);

    HomeViewModel* home = router->homeViewModel();
    // No scene is shown in this test. The view model's tasks are awaited directly, so each check
    // runs after the load or refresh has ended.
    await(home->loadTask());
    ASSERT_EQ(home->continueReading().items.size(), 1);

    // A server error and a rate limit are both tried, since either could be handled on a path of
    // its own.
    for (const int status : { 500, 429 }) {
        SCOPED_TRACE(status);
        ASSERT_TRUE(service.injectFault(QStringLiteral("readingHistories"), status));
        await(home->refreshTask());
        // The section has to stay in its loaded state as well as keep its entry; an error state
        // would take the cards off the feed.
        ASSERT_TRUE(home->continueReading().isLoaded());
        ASSERT_EQ(home->continueReading().items.size(), 1);
        EXPECT_EQ(home->continueReading().items.first().comicId, list.comics.first().id);
        // Checked apart from the section's items, because this model could be emptied while the
        // items are kept.
        EXPECT_EQ(home->continueReadingModel()->rowCount(), 1);
    }
}

// Read on to page 8 while the service took no saves: the service's history (and so the home
// card and the history row) still says page 2. Continuing from the card, then from the history
// row, opens the reader at page 8, and the device keeps page 8 for the service to learn.
TEST_F(HomeEndToEndTest, ContinuingFromTheCardOrTheHistoryRowResumesTheNewerPageTheServiceNeverGot)
{
    DependencyContainer& container = *shell->container;
    auto comicsTask = container.comicService()->listComics(10, std::nullopt, std::nullopt, std::nullopt);
    const ComicsListData list = await(std::move(comicsTask));
    std::optional<Episode> chosen;
    for (const Comic& comic : list.comics) {
        auto episodesTask = container.episodeService()->listEpisodes(comic.id, 20, std::nullopt, std::nullopt);
        const EpisodesListData found = await(std::move(episodesTask));
        for (const Episode& episode : found.episodes) {
            // Page index 8 must exist in the episode and not be its end, hence at least 12 pages.
            // Once an episode is chosen, the test on chosen keeps later ones from replacing it.
            if (episode.pagesCount >= 12 && !chosen)
                chosen = episode;
        }
    }
    ASSERT_TRUE(chosen);
    // One base time for both stamps: the service's entry lies 600 seconds back and the device's
    // 60, so the device is newer by 540 seconds however long the setup takes.
    const QDateTime readAt = QDateTime::currentDateTimeUtc();
    UpsertReadingHistoryPayload atService;
    atService.episodeId = chosen->id;
    atService.episodeOrder = chosen->order;
    atService.episodeTitle = chosen->title;
    atService.pageIndex = 2;
    atService.totalPages = chosen->pagesCount;
    atService.clientTsMs = readAt.addSecs(-600).toMSecsSinceEpoch();
    auto upsert = container.readingHistoryService()->upsertReadingHistory(chosen->comicId, atService);
    await(std::move(upsert));
    ReadingProgressStore& store = container.readingProgressStore();
    ReadingProgressStore::Progress onDevice { chosen->comicId, chosen->id, chosen->order, chosen->title, 8,
        chosen->pagesCount, ReadingProgressStore::timestampFrom(readAt.addSecs(-60)), true };
    // Page 8 goes into the device's store only, marked as still waiting for upload, while the
    // service stays at page 2.
    store.save(onDevice);
    // Injected after the save of page 2 above, which has to succeed, and before the scene is
    // shown, so that the shell's own attempts to upload page 8 meet the fault.
    ASSERT_TRUE(service.injectFault(QStringLiteral("upsertReadingHistory"), 500, 1000));

    show({ 390, 844 });
    HomeViewModel* home = router->homeViewModel();
    ASSERT_TRUE(qml.waitFor([&] {
        return home->continueReading().isLoaded() && !home->continueReading().items.isEmpty() && home->hasSponsoredAd();
    }, 10000));
    qml.settle();
    // Card names join the comic's id and the episode's id with a colon.
    const QString entry = chosen->comicId + QLatin1Char(':') + chosen->id;

    // Shared by both ways in. It waits for the reader, checks the page and the stored progress,
    // then goes back, so that the next step starts from the screen the reader was opened on.
    const auto readerOpensAtPage8 = [&](const char* from) {
        SCOPED_TRACE(from);
        ReaderViewModel* reader = nullptr;
        ASSERT_TRUE(qml.waitFor([&] {
            QQuickItem* view = shownItem(qml.window(), QStringLiteral("readerView"));
            // Looked up again at each poll, since the view may not be there yet or may not have
            // its view model.
            reader = view ? view->property("viewModel").value<ReaderViewModel*>() : nullptr;
            return reader && !reader->isLoading() && reader->hasReaderContext();
        }, 15000));
        // The resume follows the service's answer about the comic.
        EXPECT_TRUE(qml.waitFor([&] { return reader->currentPageIndex() == 8; }, 10000))
            << "resumed at " << reader->currentPageIndex();
        const auto kept = store.get(chosen->comicId);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->pageIndex, 8);
        // Still pending after the resume: the reader must not mark the page as delivered while the
        // service refuses it.
        EXPECT_TRUE(kept->pendingUpload);
        qml.keyClick(Qt::Key_Escape); // back, after the reader's own save
        ASSERT_TRUE(qml.waitFor([&] { return !shownItem(qml.window(), QStringLiteral("readerView")); }, 10000));
        qml.settle();
    };

    QQuickItem* card = shownItem(qml.window(), QStringLiteral("continueReadingCard_") + entry);
    ASSERT_TRUE(card);
    // Page numbers count from 1 and indexes from 0: the device's index 8 shows as 9, while the
    // service's index 2 would show as 3.
    EXPECT_EQ(card->property("pageNumber").toInt(), 9) << "the card shows the device's newer page, not the service's";
    qml.click(card->findChild<QQuickItem*>(QStringLiteral("continueReadingCardButton")));
    readerOpensAtPage8("home card");

    QQuickItem* header = shownItem(qml.window(), QStringLiteral("continueReadingHeader"));
    ASSERT_TRUE(header);
    qml.click(header);
    QQuickItem* history = nullptr;
    ASSERT_TRUE(qml.waitFor([&] { return (history = shownItem(qml.window(), QStringLiteral("readingHistoryScreen"))) != nullptr; }));
    auto* historyModel = history->property("viewModel").value<ReadingHistoryListViewModel*>();
    ASSERT_TRUE(historyModel);
    ASSERT_TRUE(qml.waitFor([&] { return historyModel->count() >= 1; }, 10000));
    // Makes sure that row 0, activated below, is the prepared episode.
    ASSERT_EQ(historyModel->items().first().episodeId, chosen->id);
    QQuickItem* row = nullptr;
    ASSERT_TRUE(qml.waitFor([&] { return (row = shownItem(qml.window(), QStringLiteral("historyRow_0"))) != nullptr; }));
    // From the keyboard, as a row is reached by Tab.
    row->forceActiveFocus();
    qml.keyClick(Qt::Key_Return);
    readerOpensAtPage8("history row");
    EXPECT_TRUE(qml.warnings().isEmpty()) << qPrintable(qml.warnings().join(u'\n'));
}

} // namespace
