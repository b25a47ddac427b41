// The reader's view model over the real services against the local stand-in: read an episode,
// leave, and the service and the device agree on where the reader stopped; every engagement
// event of the episode reaches the service exactly once. With faults injected: a position the
// service never got is the one resumed and is sent again; pages without their context still keep
// the position; a reader closed while it loads changes nothing.

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Engagement/EngagementTracker.h"
#include "MorviKit/Networking/APIClient.h"
#include "MorviKit/Services/AdService.h"
#include "MorviKit/Services/ComicService.h"
#include "MorviKit/Services/EpisodeService.h"
#include "MorviKit/Networking/APIError.h"
#include "MorviKit/Services/ReadingHistoryService.h"
#include "Morvi_Comic/Reader/ReaderViewModel.h"
#include "ReaderTestSupport.h"
#include "support/Await.h"
#include "support/StandInService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

using namespace morvi;
using namespace morvi::test;
using namespace std::chrono_literals;

namespace {

class StaticTokens final : public TokenProvider {
public:
    std::optional<QString> token;
    QCoro::Task<std::optional<QString>> accessToken() override
    {
        std::optional<QString> copy = token; // co_return would move from the member
        co_return copy;
    }
    QCoro::Task<bool> refreshTokens() override { co_return false; }
};

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

TEST(ReaderAgainstStandIn, ReadThirtyPagesAndLeaveThenServiceAndDeviceAgree)
{
    StandInService service({ QStringLiteral("--demo-user"), QStringLiteral("reader:password123") });
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    const auto session = service.issueTokens(QStringLiteral("reader"));
    ASSERT_TRUE(session);

    QNetworkAccessManager network;
    StaticTokens tokens;
    tokens.token = session->accessToken;
    auto client = std::make_shared<APIClient>(service.baseUrl(), service.apiKey(), service.signingKey(), &network, &tokens);
    ComicService comics(client);
    auto episodes = std::make_shared<EpisodeService>(client);
    auto history = std::make_shared<ReadingHistoryService>(client);
    auto ads = std::make_shared<AdService>(service.adHost(), &network);
    EngagementTracker tracker(*client, 3s);
    InMemoryUserDefaults defaults;
    ReadingProgressStore store(defaults, QStringLiteral("reader-1"));
    ManualTime time;

    // An episode long enough to need a second batch of pages.
    std::optional<Episode> chosen;
    ComicServiceProtocol& catalogue = comics;
    const ComicsListData list = await(catalogue.listComics(20, std::nullopt, std::nullopt, std::nullopt));
    for (const Comic& comic : list.comics) {
        const EpisodesListData found = await(episodes->listEpisodes(comic.id, 50, std::nullopt, std::nullopt));
        for (const Episode& episode : found.episodes) {
            if (episode.pagesCount >= 35) {
                chosen = episode;
                break;
            }
        }
        if (chosen)
            break;
    }
    ASSERT_TRUE(chosen) << "the stand-in has no episode of 35 pages or more";

    ReaderViewModel::Dependencies dependencies;
    dependencies.episodeId = chosen->id;
    dependencies.totalPages = chosen->pagesCount;
    dependencies.episodeService = episodes;
    dependencies.adService = ads;
    dependencies.engagementTracker = &tracker;
    dependencies.readingProgressStore = &store;
    dependencies.readingHistoryService = history;
    dependencies.userDefaults = &defaults;
    dependencies.environment = time.environment();
    auto viewModel = std::make_unique<ReaderViewModel>(std::move(dependencies));

    await(viewModel->load());
    ASSERT_FALSE(viewModel->hasError()) << qPrintable(viewModel->errorText());
    ASSERT_EQ(viewModel->pageCount(), 25);
    EXPECT_EQ(viewModel->totalPagesCount(), chosen->pagesCount);
    EXPECT_TRUE(viewModel->hasStartAd());
    EXPECT_TRUE(viewModel->hasEndAd());

    for (int page = 0; page < 30; ++page) {
        ASSERT_TRUE(waitUntil([&] { return viewModel->pageCount() > page; })) << "page " << page << " never loaded";
        time.advance(1s); // each save carries a later time than the one before
        viewModel->didViewPage(page);
    }
    await(viewModel->prepareForDismiss());
    viewModel.reset();

    const auto saved = store.get(chosen->comicId);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->episodeId, chosen->id);
    EXPECT_EQ(saved->pageIndex, 29);
    // Earlier saves may still be on their way; the service keeps the newest by its client time.
    ReadingHistorySummary atService;
    ASSERT_TRUE(waitUntil([&] {
        atService = await(history->getReadingHistory(chosen->comicId));
        return atService.pageIndex == 29;
    })) << "the service holds page " << atService.pageIndex;
    EXPECT_EQ(atService.episodeId, chosen->id);

    // Every event went out once, all of them for this episode, and the service took them all.
    QHash<QString, int> sent;
    int startedEvents = 0;
    for (const auto& request : service.lastRequests(200, QStringLiteral("engagementEvents"))) {
        EXPECT_EQ(request.status / 100, 2);
        const QJsonArray events = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("events")).toArray();
        for (const QJsonValue& value : events) {
            const QJsonObject event = value.toObject();
            ++sent[event.value(QStringLiteral("eventId")).toString()];
            EXPECT_EQ(event.value(QStringLiteral("episodeId")).toString(), chosen->id);
            if (event.value(QStringLiteral("eventType")).toString() == QStringLiteral("episode_started"))
                ++startedEvents;
        }
    }
    EXPECT_FALSE(sent.isEmpty());
    for (auto it = sent.cbegin(); it != sent.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << "event " << qPrintable(it.key()) << " was sent more than once";
    EXPECT_EQ(startedEvents, 1);
    EXPECT_EQ(tracker.pendingEventCount(), 0);
}

// The real services of one signed-in reader against a fresh stand-in, and an episode of at least
// `minimumPages` pages.
struct StandInReader {
    StandInService service { { QStringLiteral("--demo-user"), QStringLiteral("reader:password123") } };
    QNetworkAccessManager network;
    StaticTokens tokens;
    std::shared_ptr<APIClient> client;
    std::shared_ptr<EpisodeService> episodes;
    std::shared_ptr<ReadingHistoryService> history;
    std::shared_ptr<AdService> ads;
    InMemoryUserDefaults defaults;
    ReadingProgressStore store { defaults, QStringLiteral("reader-1") };
    FakeEngagementTracker tracker;
    ManualTime time;
    Episode episode;

    bool start(qint64 minimumPages)
    {
        if (!service.isRunning())
            return false;
        const auto session = service.issueTokens(QStringLiteral("reader"));
        if (!session)
            return false;
        tokens.token = session->accessToken;
        client = std::make_shared<APIClient>(service.baseUrl(), service.apiKey(), service.signingKey(), &network, &tokens);
        episodes = std::make_shared<EpisodeService>(client);
        history = std::make_shared<ReadingHistoryService>(client);
        ads = std::make_shared<AdService>(service.adHost(), &network);
        ComicService comics(client);
        ComicServiceProtocol& catalogue = comics;
        const ComicsListData list = await(catalogue.listComics(20, std::nullopt, std::nullopt, std::nullopt));
        for (const Comic& comic : list.comics) {
            const EpisodesListData found = await(episodes->listEpisodes(comic.id, 50, std::nullopt, std::nullopt));
            for (const Episode& candidate : found.episodes) {
                if (candidate.pagesCount >= minimumPages) {
                    episode = candidate;
                    return true;
                }
            }
        }
        return false;
    }

    std::unique_ptr<ReaderViewModel> reader(bool openerKnowsTheComic = true)
    {
        ReaderViewModel::Dependencies dependencies;
        dependencies.episodeId = episode.id;
        dependencies.totalPages = episode.pagesCount;
        dependencies.comicId = openerKnowsTheComic ? episode.comicId : QString();
        // The openers that know the comic know the episode's order and title too.
        if (openerKnowsTheComic)
            dependencies.episodeLabel = ReaderViewModel::Dependencies::EpisodeLabel { episode.order, episode.title };
        dependencies.episodeService = episodes;
        dependencies.adService = ads;
        dependencies.engagementTracker = &tracker;
        dependencies.readingProgressStore = &store;
        dependencies.readingHistoryService = history;
        dependencies.userDefaults = &defaults;
        dependencies.environment = time.environment();
        return std::make_unique<ReaderViewModel>(std::move(dependencies));
    }

    void read(ReaderViewModel& viewModel, int from, int to)
    {
        for (int page = from; page <= to; ++page) {
            time.advance(std::chrono::seconds(1)); // each save carries a later time than the one before
            viewModel.didViewPage(page);
        }
        time.advance(ReaderViewModel::kProgressWriteDelay); // the last turn's place goes a moment after it
    }

    /// The page the service holds for the episode's comic, -1 for none.
    qint64 pageAtService()
    {
        try {
            const ReadingHistorySummary summary = await(history->getReadingHistory(episode.comicId));
            return summary.episodeId == episode.id ? summary.pageIndex : -1;
        } catch (const APIError&) {
            return -1;
        }
    }
};

TEST(ReaderAgainstStandIn, APositionTheServiceNeverGotIsResumedAndSentAgainOtherwiseTheServicesWins)
{
    StandInReader f;
    ASSERT_TRUE(f.start(12)) << qPrintable(f.service.errorString());

    auto first = f.reader();
    await(first->load());
    ASSERT_EQ(first->currentPageIndex(), 0);
    f.read(*first, 0, 2);
    ASSERT_TRUE(waitUntil([&] { return f.pageAtService() == 2; }));

    // The service stops taking positions: the device goes on to page 8, the service stays at 2.
    ASSERT_TRUE(f.service.injectFault(QStringLiteral("upsertReadingHistory"), 500, 100));
    f.read(*first, 3, 8);
    await(first->prepareForDismiss());
    first.reset();
    // The uploads turned away meanwhile are answered before the service comes back: one still on
    // its way would land after and be counted as the reopened reader's.
    ASSERT_TRUE(waitUntil([&] {
        const QList<QNetworkReply*> replies = f.network.findChildren<QNetworkReply*>();
        return std::all_of(replies.cbegin(), replies.cend(), [](QNetworkReply* reply) { return reply->isFinished(); });
    }));
    ASSERT_TRUE(f.store.get(f.episode.comicId));
    EXPECT_EQ(f.store.get(f.episode.comicId)->pageIndex, 8);
    EXPECT_TRUE(f.store.get(f.episode.comicId)->pendingUpload);
    EXPECT_EQ(f.pageAtService(), 2);

    // Reopened once the service is back: page 8 is where reading resumes, and the service hears
    // of it, once.
    ASSERT_TRUE(f.service.clearFaults());
    ASSERT_TRUE(f.service.resetCounters());
    auto second = f.reader();
    await(second->load());
    EXPECT_EQ(second->currentPageIndex(), 8);
    EXPECT_TRUE(second->isResuming());
    ASSERT_TRUE(waitUntil([&] { return f.pageAtService() == 8; })) << "the service holds " << f.pageAtService();
    // The service has it as soon as it stores it; the device learns so only from the reply.
    EXPECT_TRUE(waitUntil([&] { return !f.store.get(f.episode.comicId)->pendingUpload; }));
    EXPECT_EQ(f.service.requestCount(QStringLiteral("upsertReadingHistory")), 1);
    f.time.advance(std::chrono::seconds(1)); // the resume settles
    second.reset();

    // Where both agree that the service's entry is the newer (another device read on to page 10
    // since), the service's wins.
    UpsertReadingHistoryPayload elsewhere;
    elsewhere.episodeId = f.episode.id;
    elsewhere.episodeOrder = f.episode.order;
    elsewhere.episodeTitle = f.episode.title;
    elsewhere.pageIndex = 10;
    elsewhere.totalPages = f.episode.pagesCount;
    elsewhere.clientTsMs = ReadingProgressStore::epochMillisecondsFrom(f.store.get(f.episode.comicId)->timestamp) + 60'000;
    (void)await(f.history->upsertReadingHistory(f.episode.comicId, elsewhere));
    auto third = f.reader();
    await(third->load());
    EXPECT_EQ(third->currentPageIndex(), 10);
}

TEST(ReaderAgainstStandIn, PagesWithoutTheirContextKeepThePositionOnTheDeviceUntilTheServiceCanLearnIt)
{
    StandInReader f;
    ASSERT_TRUE(f.start(8)) << qPrintable(f.service.errorString());
    ASSERT_TRUE(f.service.injectFault(QStringLiteral("episodeReaderContext"), 500, 1000));

    auto viewModel = f.reader();
    await(viewModel->load());
    ASSERT_FALSE(viewModel->hasError());
    ASSERT_FALSE(viewModel->hasReaderContext());
    ASSERT_GE(viewModel->pageCount(), 8);
    f.read(*viewModel, 0, 2);
    // Every turn asked for the context again; none of them could send a position.
    // The turns' fetches are on their way; the stand-in counts them as they arrive.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.service.requestCount(QStringLiteral("episodeReaderContext")) >= 2; }, 10000));
    const auto kept = f.store.get(f.episode.comicId);
    ASSERT_TRUE(kept) << "the device keeps the position while the context is missing";
    EXPECT_EQ(kept->episodeId, f.episode.id);
    EXPECT_EQ(kept->pageIndex, 2);
    EXPECT_TRUE(kept->pendingUpload);
    EXPECT_EQ(f.service.requestCount(QStringLiteral("upsertReadingHistory")), 0);

    // The context comes back at a later turn: the reader carries on where it is and the service
    // learns the kept position.
    ASSERT_TRUE(f.service.clearFaults());
    f.read(*viewModel, 3, 3);
    ASSERT_TRUE(waitUntil([&] { return viewModel->hasReaderContext() && f.pageAtService() == 2; }));
    EXPECT_EQ(viewModel->currentPageIndex(), 3);
    EXPECT_TRUE(f.store.isEpisodeRead(f.episode.comicId, f.episode.id));
    EXPECT_TRUE(waitUntil([&] { return !f.store.get(f.episode.comicId)->pendingUpload; }));
    f.read(*viewModel, 4, 5);
    EXPECT_TRUE(waitUntil([&] { return f.pageAtService() == 5; }));
}

// A position kept while the context is missing names the episode's order and title from its opener,
// on the device and, once sent, at the service; never order 0 and an empty title.
TEST(ReaderAgainstStandIn, APositionKeptWithoutTheContextCarriesTheEpisodesOrderAndTitle)
{
    StandInReader f;
    ASSERT_TRUE(f.start(8)) << qPrintable(f.service.errorString());
    ASSERT_GT(f.episode.order, 0);
    ASSERT_FALSE(f.episode.title.isEmpty());
    ASSERT_TRUE(f.service.injectFault(QStringLiteral("episodeReaderContext"), 500, 1000));
    ASSERT_TRUE(f.service.injectFault(QStringLiteral("upsertReadingHistory"), 500, 1000));

    auto first = f.reader();
    await(first->load());
    ASSERT_FALSE(first->hasReaderContext());
    f.read(*first, 0, 5);
    await(first->prepareForDismiss());
    first.reset();
    const auto kept = f.store.get(f.episode.comicId);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->pageIndex, 5);
    EXPECT_EQ(kept->episodeOrder, f.episode.order);
    EXPECT_EQ(kept->episodeTitle, f.episode.title);
    EXPECT_TRUE(kept->pendingUpload);

    // Opened again with the service back: the kept position reaches it as it was kept.
    ASSERT_TRUE(f.service.clearFaults());
    auto second = f.reader();
    await(second->load());
    EXPECT_EQ(second->currentPageIndex(), 5);
    ASSERT_TRUE(waitUntil([&] { return f.pageAtService() == 5; }));
    const ReadingHistorySummary atService = await(f.history->getReadingHistory(f.episode.comicId));
    EXPECT_EQ(atService.episodeOrder, f.episode.order);
    EXPECT_EQ(atService.episodeTitle, f.episode.title);
    f.time.advance(std::chrono::seconds(1)); // the resume settles
}

TEST(ReaderAgainstStandIn, AReaderClosedWhileItLoadsMarksNothingStartsNoSessionAndSavesNothing)
{
    StandInReader f;
    ASSERT_TRUE(f.start(3)) << qPrintable(f.service.errorString());
    StandInService::Fault slow;
    slow.delayMs = 300;
    ASSERT_TRUE(f.service.injectFault(QStringLiteral("comicPages"), slow));

    auto viewModel = f.reader();
    auto loading = viewModel->load();
    viewModel->handleDisappear(); // the screen closes before the pages arrive
    viewModel->handleScenePhaseChange(ReaderViewModel::ScenePhase::Background);
    await(std::move(loading));
    ASSERT_TRUE(waitUntil([&] { return f.service.requestCount(QStringLiteral("comicPages")) == 1; }));
    viewModel->didViewPage(0);

    EXPECT_TRUE(viewModel->isClosed());
    EXPECT_FALSE(f.store.isEpisodeRead(f.episode.comicId, f.episode.id));
    EXPECT_FALSE(f.store.get(f.episode.comicId));
    EXPECT_EQ(f.tracker.startSessionCalls.count(), 0);
    EXPECT_EQ(f.tracker.trackPageViewedCalls.count(), 0);
    EXPECT_EQ(f.service.requestCount(QStringLiteral("upsertReadingHistory")), 0);
}

} // namespace
