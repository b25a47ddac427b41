/*
 * Checks the fakes that other tests rely on. Each faked operation has a recorder that stores the
 * arguments of its calls and decides how they end: held until released, answered at once, or
 * failed at once. The tests switch between these modes, release held calls out of order, and wait
 * for calls made later from the event loop. The last one does the same for the recording API
 * client, whose answers still pass through decoding.
 */
#include "fakes/FakeServices.h"
#include "fakes/RecordingAPIClient.h"
#include "support/Await.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::test;

namespace {

Episode episode(const char* id)
{
    Episode e;
    e.id = QString::fromLatin1(id);
    return e;
}

TEST(RecordingFakes, GatedCallsWaitAndAreReleasedInAnyOrder)
{
    // No answer is set, so calls wait by default.
    FakeEpisodeService fake;
    auto first = fake.getEpisode(QStringLiteral("e1"));
    auto second = fake.getEpisode(QStringLiteral("e2"));
    auto third = fake.getEpisode(QStringLiteral("e3"));
    ASSERT_EQ(fake.getEpisodeCalls.pendingCount(), 3) << "all three are in flight together";
    EXPECT_FALSE(first.isReady());
    EXPECT_EQ(fake.getEpisodeCalls.arguments(1), std::make_tuple(QStringLiteral("e2")));

    // Positions count from 0 among the waiting calls, so this releases e2. That leaves e1 and e3:
    // the fail below takes e1, and the release after it takes e3.
    fake.getEpisodeCalls.releaseAt(1, episode("second"));
    EXPECT_TRUE(second.isReady()) << "a release resumes its caller at once";
    EXPECT_FALSE(first.isReady());
    fake.getEpisodeCalls.fail(APIError::notFound()); // the oldest still waiting: e1
    fake.getEpisodeCalls.release(episode("third"));

    EXPECT_EQ(errorOf<APIError>(std::move(first)), APIError::notFound());
    EXPECT_EQ(await(std::move(second)).id, "second");
    EXPECT_EQ(await(std::move(third)).id, "third");
    EXPECT_EQ(fake.getEpisodeCalls.pendingCount(), 0);
    // With nothing waiting, a release throws instead of being stored for a later call.
    EXPECT_THROW(fake.getEpisodeCalls.release(episode("none")), std::out_of_range);
}

TEST(RecordingFakes, CannedAnswersAndErrorsComeAtOnceUntilChanged)
{
    FakeUserService fake;
    User user;
    user.id = QStringLiteral("u1");
    fake.getUserCalls.answer(user);
    EXPECT_EQ(await(fake.getUser(QStringLiteral("a"))).id, "u1");
    EXPECT_EQ(await(fake.getUser(QStringLiteral("b"))).id, "u1");

    // Replaces the canned answer; later calls fail until the mode is changed again.
    fake.getUserCalls.failWith(APIError::tooManyRequests());
    EXPECT_EQ(errorOf<APIError>(fake.getUser(QStringLiteral("c"))), APIError::tooManyRequests());

    // Puts the recorder back to holding calls, so the answer given earlier no longer applies and
    // the next call waits.
    fake.getUserCalls.gate();
    auto waiting = fake.getUser(QStringLiteral("d"));
    EXPECT_EQ(fake.getUserCalls.pendingCount(), 1);
    fake.getUserCalls.release(user);
    EXPECT_EQ(await(std::move(waiting)).id, "u1");

    // Counts the two answered calls, the failed one and the held one.
    EXPECT_EQ(fake.getUserCalls.count(), 4);
    EXPECT_EQ(fake.getUserCalls.lastArguments(), std::make_tuple(QStringLiteral("d")));
}

TEST(RecordingFakes, ShortListComicsFormsLandInTheFullOperation)
{
    FakeComicService fake;
    fake.listComicsCalls.answer(ComicsListData {});
    // Passes five arguments; the three that the short form lacks must be recorded as nullopt.
    await(fake.listComics(20, QStringLiteral("p2"), ComicSort::updated, QStringLiteral("drama"),
        QStringList { QStringLiteral("night") }));
    ASSERT_EQ(fake.listComicsCalls.count(), 1);
    // Each element made in place: GCC 14 takes moving an empty optional<QString> into a tuple for
    // a read of its unset payload (-Wmaybe-uninitialized).
    const std::tuple<qint64, OptionalText, std::optional<ComicSort>, OptionalText, std::optional<QStringList>,
        OptionalText, OptionalText, OptionalText>
        expected { 20, QStringLiteral("p2"), ComicSort::updated, QStringLiteral("drama"),
            QStringList { QStringLiteral("night") }, std::nullopt, std::nullopt, std::nullopt };
    EXPECT_EQ(fake.listComicsCalls.arguments(0), expected);
}

TEST(RecordingFakes, WaitForCallsRunsTheEventLoopUntilTheyArrive)
{
    FakeAdService fake;
    fake.fetchAdCalls.answer(std::nullopt);
    // Declared out here so the task outlives the timer's callback, and optional because there is
    // no task until the timer fires.
    std::optional<QCoro::Task<std::optional<Ad>>> later;
    QTimer::singleShot(0, [&] { later.emplace(fake.fetchAd(QStringLiteral("zone_47"))); });
    // A zero timer still needs the event loop, so the call cannot have happened yet.
    EXPECT_EQ(fake.fetchAdCalls.count(), 0);
    ASSERT_TRUE(fake.fetchAdCalls.waitForCalls(1));
    EXPECT_EQ(std::get<0>(fake.fetchAdCalls.arguments(0)), "zone_47");
    // No second call is coming, so this one has to run into its 50 ms limit.
    EXPECT_FALSE(fake.fetchAdCalls.waitForCalls(2, 50));
}

TEST(RecordingFakes, ClientRecordsEndpointsAndUploads)
{
    auto client = std::make_shared<RecordingAPIClient>();
    // The same envelope answers both requests below. It fits BioUpdateData but not User, so the
    // second request fails in decoding although the client itself answered.
    client->requestDataCalls.answer(RecordingAPIClient::envelope(R"({"bio":"hi"})"));
    client->uploadCalls.failWith(APIError::serverError());

    EXPECT_EQ(await(client->request<BioUpdateData>(APIEndpoint::UpdateBio { QStringLiteral("hi") })).bio, "hi");
    const auto wrongShape = errorOf<APIError>(client->request<User>(APIEndpoint::CurrentUser {}));
    ASSERT_TRUE(wrongShape);
    EXPECT_EQ(wrongShape->kind(), APIError::Kind::DecodingError) << "decoded as the real client's payloads are";
    EXPECT_EQ(errorOf<APIError>(client->uploadMultipart<AvatarUpdateData>(QStringLiteral("/p"), {}, QStringLiteral("f"),
                  QStringLiteral("n"), QStringLiteral("m"))),
        APIError::serverError());
    // The endpoint whose payload failed to decode is recorded too, in call order; the upload is
    // kept apart in uploadCalls.
    EXPECT_EQ(client->endpoints(),
        (QList<APIEndpoint> { APIEndpoint::UpdateBio { QStringLiteral("hi") }, APIEndpoint::CurrentUser {} }));
    EXPECT_EQ(client->uploadCalls.count(), 1);
}

} // namespace
