// The engagement tracker against the real stand-in: a long reading run, with the service failing
// some batches on the way, must deliver every event exactly once by the service's own count.

#include "MorviKit/Engagement/EngagementTracker.h"
#include "MorviKit/Networking/APIClient.h"
#include "MorviKit/Records/Comics.h"
#include "MorviKit/Records/Episodes.h"
#include "support/Await.h"
#include "support/StandInService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QSet>
#include <gtest/gtest.h>

#include <memory>

using namespace morvi;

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

/// Passes every call on and adds up what the service said about each batch it took.
class CountingClient final : public APIClientProtocol {
public:
    explicit CountingClient(APIClientProtocol& inner) : m_inner(inner) { }

    QSet<QString> offeredIds; // every event id that went out at least once
    qint64 batches = 0;
    qint64 failedBatches = 0;
    qint64 accepted = 0;
    qint64 deduped = 0;
    qint64 invalid = 0;

    QCoro::Task<QByteArray> requestData(APIEndpoint endpoint) override
    {
        if (const auto* batch = endpoint.as<APIEndpoint::EngagementEvents>()) {
            for (const EngagementEvent& event : batch->payload.events)
                offeredIds.insert(event.eventId);
        }
        ++batches;
        QByteArray body;
        try {
            body = co_await m_inner.requestData(std::move(endpoint));
        } catch (const APIError&) {
            ++failedBatches;
            throw;
        }
        const EngagementIngestResponse ack = decodePayload<EngagementIngestResponse>(body);
        accepted += ack.acceptedCount;
        deduped += ack.dedupedCount;
        invalid += ack.invalidCount;
        co_return body;
    }

    QCoro::Task<QByteArray> uploadMultipartData(QString, QByteArray, QString, QString, QString) override
    {
        throw APIError::networkError(QStringLiteral("Not used here"));
        co_return {};
    }

private:
    APIClientProtocol& m_inner;
};

void pump(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

TEST(EngagementAgainstStandIn, ThousandPageViewsArriveExactlyOnce)
{
    test::StandInService service { { QStringLiteral("--comics"), QStringLiteral("4"), QStringLiteral("--demo-user"),
        QStringLiteral("reader:password123") } };
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    const auto session = service.issueTokens(QStringLiteral("reader"));
    ASSERT_TRUE(session);

    QNetworkAccessManager nam;
    StaticTokens tokens;
    tokens.token = session->accessToken;
    APIClient client(service.baseUrl(), service.apiKey(), service.signingKey(), &nam, &tokens);

    const ComicsListData catalogue = test::await(client.request<ComicsListData>(APIEndpoint::Comics { 4, {}, {}, {}, {}, {}, {}, {} }));
    ASSERT_FALSE(catalogue.comics.isEmpty());
    const QString comicId = catalogue.comics.first().id;
    const EpisodesListData episodes = test::await(client.request<EpisodesListData>(APIEndpoint::Episodes { comicId, 50, {}, {} }));
    ASSERT_FALSE(episodes.episodes.isEmpty());

    // Short episodes report every page, long ones every third; 1,000 page views make 392 events.
    const QList<qint64> pageCounts { 100, 20, 250, 24, 1, 5, 300, 40, 60, 200 };
    constexpr qsizetype kExpectedEvents = 392;

    ASSERT_TRUE(service.injectFault(QStringLiteral("engagementEvents"), 503, 3));

    CountingClient counting(client);
    EngagementTracker tracker(counting, std::chrono::milliseconds(20));
    qint64 pageViews = 0;
    for (qsizetype e = 0; e < pageCounts.size(); ++e) {
        const QString episodeId = episodes.episodes.at(e % episodes.episodes.size()).id;
        test::await(tracker.startSession(comicId, episodeId, pageCounts[e]));
        for (qint64 page = 0; page < pageCounts[e]; ++page) {
            test::await(tracker.trackPageViewed(page));
            ++pageViews;
            // Let sends start and replies arrive while pages keep coming.
            if (page % 5 == 0)
                pump(1);
        }
        test::await(tracker.endSession());
        if (e == pageCounts.size() / 2) {
            // Slow replies from here on: pages and flushes pile up behind sends on the network.
            test::StandInService::Fault slow;
            slow.delayMs = 40;
            slow.times = 20;
            ASSERT_TRUE(service.injectFault(QStringLiteral("engagementEvents"), slow));
        }
    }
    // Failed batches stay queued; each flush sends one batch.
    for (int attempt = 0; tracker.pendingEventCount() > 0 && attempt < 50; ++attempt)
        test::await(tracker.endSession());

    EXPECT_EQ(pageViews, 1000);
    EXPECT_EQ(tracker.pendingEventCount(), 0);
    EXPECT_EQ(counting.offeredIds.size(), kExpectedEvents);
    EXPECT_GE(counting.failedBatches, 3) << "the injected failures were met and survived";
    EXPECT_EQ(counting.accepted, kExpectedEvents);
    EXPECT_EQ(counting.deduped, 0);
    EXPECT_EQ(counting.invalid, 0);
    EXPECT_EQ(service.requestCount(QStringLiteral("engagementEvents")), counting.batches);
}

} // namespace
