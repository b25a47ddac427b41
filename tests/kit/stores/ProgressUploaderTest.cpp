// The sender of reading positions that outlives every reader: one send per comic on the network,
// the same position never twice, only under its own account, and nothing touched once closed.

#include "MorviKit/Stores/ProgressUploader.h"
#include "fakes/FakeServices.h"

#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::test;
using Progress = ReadingProgressStore::Progress;

namespace {

Progress at(qint64 page, double timestamp, const QString& comic = QStringLiteral("c1"))
{
    return { comic, QStringLiteral("ep-7"), 7, QStringLiteral("Seven"), page, 24, timestamp, true };
}

struct Uploads {
    InMemoryUserDefaults defaults;
    ReadingProgressStore store { defaults, QStringLiteral("user-a") };
    std::shared_ptr<FakeReadingHistoryService> service = std::make_shared<FakeReadingHistoryService>();
    QString signedIn = QStringLiteral("user-a");
    ProgressUploader uploader { service, [this] { return signedIn; } };

    // Saved as a reader saves it, then handed over; nothing waits for the send.
    void handOver(const Progress& progress)
    {
        store.save(progress);
        (void)uploader.send(store, progress);
    }
    qint64 sentPage(qsizetype call) const { return std::get<1>(service->upsertReadingHistoryCalls.arguments(call)).pageIndex; }
};

TEST(ProgressUploader, TheSamePositionOnItsWayIsNotSentAgainAndANewerOneFollowsIt)
{
    Uploads u;
    u.handOver(at(5, 1));
    u.handOver(at(5, 2)); // the reader closed and reopened while the service is slow
    u.handOver(at(5, 3));
    ASSERT_EQ(u.service->upsertReadingHistoryCalls.count(), 1);
    u.service->upsertReadingHistoryCalls.release({});
    EXPECT_EQ(u.service->upsertReadingHistoryCalls.count(), 1) << "the same place went out twice";
    EXPECT_FALSE(u.store.get(QStringLiteral("c1"))->pendingUpload) << "the service has it";

    // A later page while one is on its way goes right after it, never beside it.
    u.handOver(at(8, 4));
    u.handOver(at(9, 5));
    u.handOver(at(11, 6));
    ASSERT_EQ(u.service->upsertReadingHistoryCalls.count(), 2);
    u.service->upsertReadingHistoryCalls.release({});
    ASSERT_EQ(u.service->upsertReadingHistoryCalls.count(), 3);
    EXPECT_EQ(u.sentPage(1), 8);
    EXPECT_EQ(u.sentPage(2), 11) << "only the newest of those waiting";
    u.service->upsertReadingHistoryCalls.release({});
    EXPECT_EQ(u.uploader.sendsOnTheWay(), 0);
    EXPECT_FALSE(u.store.get(QStringLiteral("c1"))->pendingUpload);

    // A failure ends the lane; the device keeps the newest as pending for the next opening.
    u.handOver(at(12, 7));
    u.handOver(at(13, 8));
    u.service->upsertReadingHistoryCalls.fail(APIError::serverError(503));
    EXPECT_EQ(u.service->upsertReadingHistoryCalls.count(), 4);
    EXPECT_EQ(u.uploader.sendsOnTheWay(), 0);
    EXPECT_TRUE(u.store.get(QStringLiteral("c1"))->pendingUpload);
    EXPECT_EQ(u.store.get(QStringLiteral("c1"))->pageIndex, 13);
}

TEST(ProgressUploader, SendsNothingOutsideItsAccountsSessionNorAPlaceWithoutItsEpisode)
{
    Uploads u;
    u.signedIn = QStringLiteral("user-b");
    u.handOver(at(5, 1));
    u.signedIn.clear();
    u.handOver(at(6, 2, QStringLiteral("c2")));
    u.signedIn = QStringLiteral("user-a");
    Progress unlabelled = at(7, 3, QStringLiteral("c3"));
    unlabelled.episodeOrder = 0;
    unlabelled.episodeTitle.clear();
    unlabelled.awaitingContext = true;
    u.handOver(unlabelled);
    EXPECT_EQ(u.service->upsertReadingHistoryCalls.count(), 0);
    for (const char* comic : { "c1", "c2", "c3" })
        EXPECT_TRUE(u.store.get(QString::fromLatin1(comic))->pendingUpload) << comic << " is kept for its own reader";
}

// The app tears down while a send is on its way: its late answer touches no store, and whoever
// waited for it is answered.
TEST(ProgressUploader, ASendAnsweredAfterCloseTouchesNothing)
{
    Uploads u;
    u.handOver(at(5, 1));
    bool waitedEnded = false;
    auto waiter = [](ProgressUploader& uploader, ReadingProgressStore store, bool& ended) -> QCoro::Task<> {
        co_await uploader.send(store, at(5, 2));
        ended = true;
    };
    auto waiting = waiter(u.uploader, u.store, waitedEnded);
    u.uploader.close();
    EXPECT_TRUE(waitedEnded);
    u.service->upsertReadingHistoryCalls.release({});
    EXPECT_TRUE(u.store.get(QStringLiteral("c1"))->pendingUpload) << "a closed uploader marked the store";
    u.handOver(at(6, 3));
    EXPECT_EQ(u.service->upsertReadingHistoryCalls.count(), 1) << "sent after close";
}

} // namespace
