/*
 * Drives an EngagementTracker from page views and session calls to the batches its API client
 * receives, then checks what a reply does to the queue. A test typically queues events, starts a
 * flush and keeps its task, reads the recorded request, answers it, and then expects the task to
 * be done. Nothing moves by itself: advancing ManualTime ends due sleeps, settle() runs posted
 * work, and a request stays open until the test releases or fails it. Rig owns the client, clock
 * and tracker and tears them down in an order that leaves no coroutine suspended.
 */
#include "MorviKit/Engagement/EngagementTracker.h"
#include "ManualTime.h"
#include "fakes/RecordingAPIClient.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

using namespace morvi;
using morvi::test::RecordingAPIClient;
using morvi::test::ManualTime;
using Type = EngagementEventType;

namespace {

constexpr std::chrono::milliseconds kDelay(3000);

// Fills everything but the id with fixed values, so batches of these can be compared by id alone.
EngagementEvent event(const QString& id)
{
    return { id, Type::pageViewed, QStringLiteral("S"), QStringLiteral("c"), QStringLiteral("e"), 0, 1, 1.0, 0, 0, std::nullopt };
}

// Both ends count: prefix E with 4 and 5 gives E4 and E5. A last below first gives an empty list.
QStringList ids(const QString& prefix, int first, int last)
{
    QStringList out;
    for (int i = first; i <= last; ++i)
        out.append(prefix + QString::number(i));
    return out;
}

// Sends due "at once" start on the next turn of the event loop; nothing else runs it here.
void settle() { QCoreApplication::sendPostedEvents(); }

// Looks at the task as it stands, without turning the event loop, so the work must have finished
// inside the calls made before.
void expectDone(const QCoro::Task<>& task, bool done = true) { EXPECT_EQ(task.isReady(), done); }

// The accepted count stays 1 whatever the batch holds. Batches of 50 still leave the queue whole
// on this reply, so removal does not go by that count.
QByteArray acknowledgement()
{
    return RecordingAPIClient::envelope(R"({"acceptedCount":1,"dedupedCount":0,"invalidCount":0})");
}

// The events of the client's call i; empty when it was not an engagement batch.
QList<EngagementEvent> sentEvents(const RecordingAPIClient& api, qsizetype i)
{
    const auto* batch = std::get<0>(api.requestDataCalls.arguments(i)).as<APIEndpoint::EngagementEvents>();
    return batch ? batch->payload.events : QList<EngagementEvent> {};
}

QStringList sentIds(const RecordingAPIClient& api, qsizetype i)
{
    QStringList out;
    for (const EngagementEvent& e : sentEvents(api, i))
        out.append(e.eventId);
    return out;
}

// A tracker on hand-moved time, sending through a client whose calls wait for the test's answer.
struct Rig {
    // Declaration order matters: the tracker is built from api and from callbacks that use time
    // and idCount, so these come before owned, and the reference tracker comes after it. The
    // callbacks hold this, so a Rig must stay where it was built.
    RecordingAPIClient api;
    ManualTime time;
    int idCount = 0;
    std::unique_ptr<EngagementTracker> owned = std::make_unique<EngagementTracker>(api, kDelay, environment());
    EngagementTracker& tracker = *owned;

    ~Rig()
    {
        // The tracker goes first; then calls still waiting end, so that no coroutine stays parked.
        owned.reset();
        // Once these calls have ended, the members go in reverse order, and ManualTime's
        // destructor ends the sleeps still waiting, with the tracker already gone.
        while (api.requestDataCalls.pendingCount() > 0)
            api.requestDataCalls.fail(APIError::networkError(QStringLiteral("The test ended")));
    }

    std::tuple<RecordingAPIClient&, ManualTime&, EngagementTracker&> parts() { return { api, time, tracker }; }

    // Ids count up from the Rig's counter, padded to 12 digits: the first is
    // 00000000-0000-4000-8000-000000000001. Two trackers built from one Rig share the counter and
    // the clock, so their ids differ too.
    EngagementTracker::Environment environment()
    {
        return {
            [this] { return time.nowMs; },
            [this] { return QStringLiteral("00000000-0000-4000-8000-%1").arg(++idCount, 12, 10, QLatin1Char('0')); },
            [this](std::chrono::milliseconds delay) { return time.sleep(delay); },
        };
    }

    void enqueueAll(const QStringList& eventIds)
    {
        for (const QString& id : eventIds)
            tracker.enqueue(event(id));
    }
};

class EngagementTrackerTest : public ::testing::Test, protected Rig {
protected:
    void track(qint64 pageIndex) { expectDone(tracker.trackPageViewed(pageIndex)); }
    void start(const QString& comicId, const QString& episodeId, qint64 totalPages)
    {
        expectDone(tracker.startSession(comicId, episodeId, totalPages)); // nothing queued: no send to wait for
    }
};

// ---- which events a page sequence makes ----

struct Expected {
    Type type;
    qint64 pageIndex;
    std::optional<double> progress; // also says whether timeSpentMs is present
};

struct SequenceCase {
    const char* name;
    bool openSession;
    qint64 totalPages;
    std::vector<qint64> pages;
    std::vector<Expected> events;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in failures instead
// of the object's bytes.
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class PageSequences : public EngagementTrackerTest, public ::testing::WithParamInterface<SequenceCase> { };

TEST_P(PageSequences, MakeTheSampledEventsInOrder)
{
    const SequenceCase& c = GetParam();
    if (c.openSession)
        start(QStringLiteral("comic-1"), QStringLiteral("ep-1"), c.totalPages);
    for (const qint64 page : c.pages)
        track(page);
    // The queue can pass ten events here, 12 in the ten-page case and 13 in the thirty-page one,
    // without a send starting, because the event loop is not turned. All of them are still there
    // for endSession to take in one batch.
    ASSERT_EQ(tracker.pendingEventCount(), qsizetype(c.events.size()));

    QCoro::Task<> ending = tracker.endSession();
    if (c.events.empty()) {
        EXPECT_EQ(api.requestDataCalls.count(), 0);
        expectDone(ending);
        return;
    }
    ASSERT_EQ(api.requestDataCalls.count(), 1);
    const QList<EngagementEvent> sent = sentEvents(api, 0);
    ASSERT_EQ(sent.size(), qsizetype(c.events.size()));
    for (qsizetype i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "event " << i);
        const EngagementEvent& e = sent[i];
        EXPECT_EQ(e.eventType, c.events[i].type);
        EXPECT_EQ(e.pageIndex, c.events[i].pageIndex);
        ASSERT_EQ(e.progress.has_value(), c.events[i].progress.has_value());
        if (e.progress) {
            EXPECT_DOUBLE_EQ(*e.progress, *c.events[i].progress);
        }
        EXPECT_EQ(e.timeSpentMs.has_value(), e.progress.has_value());
        EXPECT_EQ(e.totalPages, c.totalPages);
        EXPECT_EQ(e.sessionId, sent[0].sessionId);
        EXPECT_EQ(e.comicId, QStringLiteral("comic-1"));
        EXPECT_EQ(e.episodeId, QStringLiteral("ep-1"));
        EXPECT_FALSE(e.metadata.has_value());
    }
    api.requestDataCalls.release(acknowledgement());
    expectDone(ending);
    EXPECT_EQ(tracker.pendingEventCount(), 0);
}

std::vector<qint64> range(qint64 first, qint64 last)
{
    std::vector<qint64> out;
    for (qint64 i = first; i <= last; ++i)
        out.push_back(i);
    return out;
}

constexpr Type kStarted = Type::episodeStarted;
constexpr Type kViewed = Type::pageViewed;
constexpr Type kCompleted = Type::episodeCompleted;

// Progress is (index + 1) / totalPages, capped at 1: index 44 of 40 gives 1.0. Completion is
// reported once, at the first tracked page to reach 0.7, even when that page is not sampled: of 30
// pages, index 20 gives 21/30 = 0.7 and makes only episodeCompleted. A sampled page tracked twice
// in a row is reported once, but 0, 3, 0 reports page 0 twice. episodeStarted comes with the first
// tracked page and carries its index.
INSTANTIATE_TEST_SUITE_P(EngagementTracker, PageSequences,
    ::testing::Values(
        SequenceCase { "TenPagesEveryPageCompletedAtSeven", true, 10, range(0, 9),
            { { kStarted, 0, {} }, { kViewed, 0, 0.1 }, { kViewed, 1, 0.2 }, { kViewed, 2, 0.3 }, { kViewed, 3, 0.4 },
                { kViewed, 4, 0.5 }, { kViewed, 5, 0.6 }, { kViewed, 6, 0.7 }, { kCompleted, 6, 0.7 },
                { kViewed, 7, 0.8 }, { kViewed, 8, 0.9 }, { kViewed, 9, 1.0 } } },
        SequenceCase { "SamePageTwiceReportsOnce", true, 10, { 0, 0 }, { { kStarted, 0, {} }, { kViewed, 0, 0.1 } } },
        SequenceCase { "ThirtyPagesEveryThirdAndTheLast", true, 30, range(0, 29),
            { { kStarted, 0, {} }, { kViewed, 0, 1 / 30.0 }, { kViewed, 3, 4 / 30.0 }, { kViewed, 6, 7 / 30.0 },
                { kViewed, 9, 10 / 30.0 }, { kViewed, 12, 13 / 30.0 }, { kViewed, 15, 16 / 30.0 },
                { kViewed, 18, 19 / 30.0 }, { kCompleted, 20, 0.7 }, { kViewed, 21, 22 / 30.0 },
                { kViewed, 24, 25 / 30.0 }, { kViewed, 27, 28 / 30.0 }, { kViewed, 29, 1.0 } } },
        SequenceCase { "GoingBackReportsThePageAgain", true, 30, { 0, 3, 0 },
            { { kStarted, 0, {} }, { kViewed, 0, 1 / 30.0 }, { kViewed, 3, 4 / 30.0 }, { kViewed, 0, 1 / 30.0 } } },
        SequenceCase { "OnePageEpisode", true, 1, { 0 }, { { kStarted, 0, {} }, { kViewed, 0, 1.0 }, { kCompleted, 0, 1.0 } } },
        SequenceCase { "JumpFromTwoToThirtyFiveOfForty", true, 40, { 0, 1, 2, 35 },
            { { kStarted, 0, {} }, { kViewed, 0, 1 / 40.0 }, { kCompleted, 35, 0.9 } } },
        SequenceCase { "IndexPastTheEndCompletesAtFullProgress", true, 40, { 44 },
            { { kStarted, 44, {} }, { kCompleted, 44, 1.0 } } },
        SequenceCase { "EpisodeWithoutPages", true, 0, { 0, 1 }, {} },
        SequenceCase { "NoSession", false, 0, { 0, 1 }, {} }));

TEST_F(EngagementTrackerTest, EventsCarryTheirTimesAndFreshIds)
{
    const qint64 opened = time.nowMs;
    start(QStringLiteral("comic-1"), QStringLiteral("ep-1"), 10);
    // episodeStarted is made by the first page view, not by startSession, so it carries opened +
    // 1500 as well. Time spent runs from the opening of the session and not from the previous
    // page: 1500 + 250 = 1750. That is under the quiet period, so endSession finds all three
    // events still queued.
    time.advance(1500);
    track(0);
    time.advance(250);
    track(1);

    QCoro::Task<> ending = tracker.endSession();
    const QList<EngagementEvent> sent = sentEvents(api, 0);
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0].clientTsMs, opened + 1500);
    EXPECT_EQ(sent[1].clientTsMs, opened + 1500);
    EXPECT_EQ(sent[1].timeSpentMs, 1500);
    EXPECT_EQ(sent[2].clientTsMs, opened + 1750);
    EXPECT_EQ(sent[2].timeSpentMs, 1750);
    const QStringList eventIds = sentIds(api, 0);
    EXPECT_EQ(QSet<QString>(eventIds.begin(), eventIds.end()).size(), 3);
    EXPECT_FALSE(eventIds.contains(sent[0].sessionId));
    api.requestDataCalls.release(acknowledgement());
}

TEST(EngagementTrackerEnvironment, SystemIdsAreUpperCaseWithoutBracesAndTimeIsEpochMs)
{
    const auto system = EngagementTracker::Environment::system();
    const QRegularExpression uuid(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    const QString first = system.newUuid();
    EXPECT_TRUE(uuid.match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(system.newUuid(), first);
    // The two clock readings are taken at different moments, hence the tolerance of a second.
    EXPECT_LE(std::abs(system.nowMs() - QDateTime::currentMSecsSinceEpoch()), 1000);
}

// ---- when a send happens ----

TEST(EngagementTracker, QuietPeriodOrTenEventsStartASend)
{
    const struct {
        const char* name;
        int events;
        bool sentAtOnce;
    } cases[] = { { "nine wait for the quiet period", 9, false }, { "ten go at once", 10, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        auto [api, time, tracker] = rig.parts();

        // One event a second: each restarts the quiet period before it runs out.
        for (int i = 1; i <= c.events; ++i) {
            if (i > 1)
                time.advance(1000);
            tracker.enqueue(event(QStringLiteral("E%1").arg(i)));
        }
        settle();
        if (c.sentAtOnce) {
            ASSERT_EQ(api.requestDataCalls.count(), 1);
        } else {
            // The ninth event comes 8000 ms after the first, well past kDelay, with nothing sent.
            // The period counts from that ninth event: 2999 ms later there is still no request,
            // and at 3000 it is made inside advance(), with no settle() needed.
            time.advance(kDelay.count() - 1);
            EXPECT_EQ(api.requestDataCalls.count(), 0);
            time.advance(1);
            ASSERT_EQ(api.requestDataCalls.count(), 1);
        }
        EXPECT_EQ(sentIds(api, 0), ids(QStringLiteral("E"), 1, c.events));
        api.requestDataCalls.release(acknowledgement());
        // Gives a leftover sleep and a leftover posted send their chance to run; a count still at
        // one shows that neither was due.
        time.advance(kDelay.count());
        settle();
        EXPECT_EQ(api.requestDataCalls.count(), 1);
        EXPECT_EQ(tracker.pendingEventCount(), 0);
    }
}

TEST_F(EngagementTrackerTest, SendsAtMostFiftyAndTheNextEventSendsTheNextFifty)
{
    enqueueAll(ids(QStringLiteral("E"), 1, 120));
    QCoro::Task<> ending = tracker.endSession();
    ASSERT_EQ(api.requestDataCalls.count(), 1);
    EXPECT_EQ(sentIds(api, 0), ids(QStringLiteral("E"), 1, 50));
    api.requestDataCalls.release(acknowledgement());
    expectDone(ending);
    EXPECT_EQ(tracker.pendingEventCount(), 70);

    // The 120 events had made a send due at once; the flush took its place, so turning the loop
    // starts nothing.
    settle();
    EXPECT_EQ(api.requestDataCalls.count(), 1) << "one call of endSession sends one batch";
    // The queue is already past ten, so this event makes a send due at once instead of after the
    // quiet period. The queue then holds 71, and 71 - 50 leaves 21.
    tracker.enqueue(event(QStringLiteral("E121")));
    settle();
    ASSERT_EQ(api.requestDataCalls.count(), 2);
    EXPECT_EQ(sentIds(api, 1), ids(QStringLiteral("E"), 51, 100));
    api.requestDataCalls.release(acknowledgement());
    EXPECT_EQ(tracker.pendingEventCount(), 21);
}

// ---- what a reply does to the queue ----

struct OutcomeCase {
    const char* name;
    std::function<void(RecordingAPIClient&)> answer;
    bool batchLeavesTheQueue;
};

void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

class SendOutcomes : public EngagementTrackerTest, public ::testing::WithParamInterface<OutcomeCase> { };

TEST_P(SendOutcomes, AcknowledgedOrRefusedBatchesLeaveOthersStay)
{
    const OutcomeCase& c = GetParam();
    enqueueAll(ids(QStringLiteral("E"), 1, 60));
    QCoro::Task<> ending = tracker.endSession();
    ASSERT_EQ(api.requestDataCalls.count(), 1);

    // Arrive during the send; their send is due at once and waits for the one on the network.
    enqueueAll(ids(QStringLiteral("E"), 61, 62));
    settle();
    EXPECT_EQ(api.requestDataCalls.count(), 1);

    c.answer(api);
    // The flush ends with its own batch, whatever the reply. The waiting send then starts inside
    // the answer, without another turn of the loop.
    expectDone(ending);
    ASSERT_EQ(api.requestDataCalls.count(), 2);
    if (c.batchLeavesTheQueue) {
        // Events on the network still count as pending: 62 - 50 = 12, and all 12 are in the second
        // request.
        EXPECT_EQ(tracker.pendingEventCount(), 12);
        EXPECT_EQ(sentIds(api, 1), ids(QStringLiteral("E"), 51, 62));
    } else {
        EXPECT_EQ(tracker.pendingEventCount(), 62);
        EXPECT_EQ(sentIds(api, 1), ids(QStringLiteral("E"), 1, 50)) << "the same events, with the same ids";
    }
}

// Refusals of the request itself (badRequest, notFound, conflict) drop the batch, while trouble
// that may pass (network, server, too many requests, unauthorized) keeps it for another send. A
// successful reply counts as an acknowledgement even if its body can't be parsed.
INSTANTIATE_TEST_SUITE_P(EngagementTracker, SendOutcomes,
    ::testing::Values(
        OutcomeCase { "Acknowledged", [](RecordingAPIClient& api) { api.requestDataCalls.release(acknowledgement()); }, true },
        OutcomeCase { "AcknowledgedWithAnUnreadableBody", [](RecordingAPIClient& api) { api.requestDataCalls.release("<html>ok</html>"); }, true },
        OutcomeCase { "BadRequest", [](RecordingAPIClient& api) { api.requestDataCalls.fail(APIError::badRequest(QStringLiteral("Invalid events"))); }, true },
        OutcomeCase { "NotFound", [](RecordingAPIClient& api) { api.requestDataCalls.fail(APIError::notFound()); }, true },
        OutcomeCase { "Conflict", [](RecordingAPIClient& api) { api.requestDataCalls.fail(APIError::conflict(QStringLiteral("Conflict"))); }, true },
        OutcomeCase { "Offline", [](RecordingAPIClient& api) { api.requestDataCalls.fail(APIError::networkError(QStringLiteral("Host unreachable"))); }, false },
        OutcomeCase { "ServerError", [](RecordingAPIClient& api) { api.requestDataCalls.fail(APIError::serverError()); }, false },
        OutcomeCase { "TooManyRequests", [](RecordingAPIClient& api) { api.requestDataCalls.fail(APIError::tooManyRequests()); }, false },
        OutcomeCase { "Unauthorized", [](RecordingAPIClient& api) { api.requestDataCalls.fail(APIError::unauthorized()); }, false }));

// ---- overlapping flushes ----

TEST(EngagementTracker, AFlushDuringASendWaitsForItThenSendsWhatRemains)
{
    const struct {
        const char* name;
        bool firstSucceeds;
        QStringList secondBatch;
    } cases[] = {
        { "first send acknowledged", true, ids(QStringLiteral("E"), 4, 5) },
        { "first send failed", false, ids(QStringLiteral("E"), 1, 5) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        auto [api, time, tracker] = rig.parts();

        rig.enqueueAll(ids(QStringLiteral("E"), 1, 3));
        QCoro::Task<> first = tracker.endSession();
        rig.enqueueAll(ids(QStringLiteral("E"), 4, 5));
        // Parks behind the first flush and picks its batch only after that one's reply: E4 and E5
        // if E1 to E3 were acknowledged, E1 to E5 if they stayed.
        QCoro::Task<> second = tracker.endSession();
        EXPECT_EQ(api.requestDataCalls.count(), 1) << "never two sends at once";

        if (c.firstSucceeds)
            api.requestDataCalls.release(acknowledgement());
        else
            api.requestDataCalls.fail(APIError::serverError());
        expectDone(first);
        expectDone(second, false);
        ASSERT_EQ(api.requestDataCalls.count(), 2);
        EXPECT_EQ(sentIds(api, 1), c.secondBatch);

        api.requestDataCalls.release(acknowledgement());
        expectDone(second);
        EXPECT_EQ(tracker.pendingEventCount(), 0);
        // Queuing the events had scheduled sends after the quiet period; letting it pass must not
        // bring a third request.
        time.advance(kDelay.count());
        settle();
        EXPECT_EQ(api.requestDataCalls.count(), 2) << "the flushes replaced the scheduled sends";
    }
}

// ---- sessions ----

TEST_F(EngagementTrackerTest, NewSessionSendsThePreviousSessionsEventsFirst)
{
    start(QStringLiteral("comic-1"), QStringLiteral("ep-1"), 10);
    track(0);
    track(1);
    // Called directly and not through start(), which expects the task to finish at once: the queue
    // holds episodeStarted and two pageViewed events, and the switch waits for their send.
    QCoro::Task<> switching = tracker.startSession(QStringLiteral("comic-2"), QStringLiteral("ep-9"), 5);
    ASSERT_EQ(api.requestDataCalls.count(), 1);
    const QList<EngagementEvent> previous = sentEvents(api, 0);
    ASSERT_EQ(previous.size(), 3);
    for (const EngagementEvent& e : previous)
        EXPECT_EQ(e.sessionId, previous[0].sessionId);
    expectDone(switching, false);

    api.requestDataCalls.release(acknowledgement());
    expectDone(switching);
    track(0);
    QCoro::Task<> ending = tracker.endSession();
    ASSERT_EQ(api.requestDataCalls.count(), 2);
    const QList<EngagementEvent> next = sentEvents(api, 1);
    ASSERT_EQ(next.size(), 2);
    EXPECT_EQ(next[0].eventType, Type::episodeStarted);
    EXPECT_NE(next[0].sessionId, previous[0].sessionId);
    EXPECT_EQ(next[0].comicId, QStringLiteral("comic-2"));
    EXPECT_EQ(next[0].episodeId, QStringLiteral("ep-9"));
    EXPECT_EQ(next[0].totalPages, 5);
    api.requestDataCalls.release(acknowledgement());
}

TEST_F(EngagementTrackerTest, EndSessionKeepsTheSessionOpen)
{
    start(QStringLiteral("comic-1"), QStringLiteral("ep-1"), 10);
    track(0);
    QCoro::Task<> ending = tracker.endSession();
    api.requestDataCalls.release(acknowledgement());
    expectDone(ending);
    // Makes a single pageViewed event under the same session id; episodeStarted is not made again
    // after endSession.
    track(1);
    ASSERT_EQ(tracker.pendingEventCount(), 1);
    time.advance(kDelay.count());
    ASSERT_EQ(api.requestDataCalls.count(), 2);
    EXPECT_EQ(sentEvents(api, 1).at(0).sessionId, sentEvents(api, 0).at(0).sessionId);
    EXPECT_EQ(sentEvents(api, 1).at(0).pageIndex, 1);
}

TEST_F(EngagementTrackerTest, ClearPendingForgetsQueueAndSessionAndTheSendInFlightBringsNothingBack)
{
    start(QStringLiteral("comic-1"), QStringLiteral("ep-1"), 10);
    track(0);
    QCoro::Task<> flushing = tracker.flushPending();
    ASSERT_EQ(api.requestDataCalls.count(), 1);
    track(1); // schedules a send after the quiet period

    tracker.clearPending();
    EXPECT_EQ(tracker.pendingEventCount(), 0);
    track(2);
    EXPECT_EQ(tracker.pendingEventCount(), 0) << "no session after logout";
    time.advance(kDelay.count());
    EXPECT_EQ(api.requestDataCalls.count(), 1) << "the scheduled send was cancelled";

    // The next user's events arrive before the old send is acknowledged; only what that send
    // carried may leave the queue.
    tracker.enqueue(event(QStringLiteral("N1")));
    // The old batch carried two events, episodeStarted and the view of page 0. Taking two off the
    // front of the queue by count would lose N1.
    api.requestDataCalls.release(acknowledgement());
    expectDone(flushing);
    EXPECT_EQ(tracker.pendingEventCount(), 1);
    time.advance(kDelay.count());
    ASSERT_EQ(api.requestDataCalls.count(), 2);
    EXPECT_EQ(sentIds(api, 1), QStringList { QStringLiteral("N1") });
}

TEST_F(EngagementTrackerTest, DestroyedTrackerReleasesItsWaitersAndIgnoresLateReplies)
{
    // A second tracker on the Rig's client and clock, so that it can be destroyed while both live
    // on.
    auto doomed = std::make_unique<EngagementTracker>(api, kDelay, environment());
    doomed->enqueue(event(QStringLiteral("E1")));
    QCoro::Task<> first = doomed->endSession();
    doomed->enqueue(event(QStringLiteral("E2"))); // a send scheduled after the quiet period
    QCoro::Task<> waiting = doomed->endSession();
    ASSERT_EQ(api.requestDataCalls.count(), 1);

    // The second flush is parked behind the first, so the destructor has to wake it, and it ends
    // without sending E2. The first waits on the client's reply, so it stays suspended until that
    // comes.
    doomed.reset();
    expectDone(waiting);
    expectDone(first, false);
    // Resumes a coroutine whose tracker is gone, so from here on it must not touch the tracker.
    api.requestDataCalls.release(acknowledgement());
    expectDone(first);
    // ManualTime still holds the sleep started for E2, which outlives the tracker; waking it must
    // not send anything.
    time.advance(kDelay.count());
    settle();
    EXPECT_EQ(api.requestDataCalls.count(), 1);
}

} // namespace
