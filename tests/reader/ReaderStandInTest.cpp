// The reader's view model over the real services against the local stand-in: read an episode,
// leave, and the service and the device agree on where the reader stopped; every engagement
// event of the episode reaches the service exactly once.

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Engagement/EngagementTracker.h"
#include "MorviKit/Networking/APIClient.h"
#include "MorviKit/Services/AdService.h"
#include "MorviKit/Services/ComicService.h"
#include "MorviKit/Services/EpisodeService.h"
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
#include <gtest/gtest.h>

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
    ReadingProgressStore store(defaults);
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

} // namespace
