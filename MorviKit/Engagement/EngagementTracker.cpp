#include "MorviKit/Engagement/EngagementTracker.h"

#include "MorviKit/Core/Sleeps.h"

#include <QDateTime>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <memory>
#include <utility>

namespace morvi {

namespace {

// Episodes up to this long report every page; longer ones every third page and the last.
constexpr qint64 kEveryPageUpTo = 24;
constexpr double kCompletedAtProgress = 0.7;

} // namespace

EngagementTracker::Environment EngagementTracker::Environment::system()
{
    // The quiet periods end with the last copy of this environment, i.e. with its tracker.
    return {
        [] { return QDateTime::currentMSecsSinceEpoch(); },
        [] { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); },
        ownedSleeps(),
    };
}

EngagementTracker::EngagementTracker(APIClientProtocol& apiClient, std::chrono::milliseconds flushDelay,
    Environment environment, QObject* parent)
    : QObject(parent)
    , m_apiClient(apiClient)
    , m_flushDelay(flushDelay)
    , m_environment(std::move(environment))
    , m_startTimeMs(m_environment.nowMs())
{
}

EngagementTracker::~EngagementTracker()
{
    // Tickets first, so that every coroutine woken below sees the tracker gone and stops; callers
    // awaiting a flush must not hang on a tracker that no longer exists.
    m_lifetime.invalidate();
    m_schedule.invalidate();
    m_sendWaiters.resumeAll(false);
}

QCoro::Task<> EngagementTracker::startSession(QString comicId, QString episodeId, qint64 totalPages)
{
    const Ticket alive = m_lifetime.current();
    cancelScheduledSend();
    // The previous session's events go out first, under their own session id.
    auto flush = flushPending();
    const auto flushed = co_await guarded(alive, std::move(flush));
    if (!flushed)
        co_return;

    m_sessionId = m_environment.newUuid();
    m_comicId = std::move(comicId);
    m_episodeId = std::move(episodeId);
    m_totalPages = totalPages;
    m_startTimeMs = m_environment.nowMs();
    m_hasStarted = false;
    m_hasCompleted = false;
    m_lastPageSent = -1;
}

QCoro::Task<> EngagementTracker::trackPageViewed(qint64 pageIndex)
{
    if (m_sessionId.isEmpty() || m_totalPages < 1)
        co_return;

    const qint64 clientTsMs = m_environment.nowMs();
    const qint64 timeSpentMs = m_environment.nowMs() - m_startTimeMs;
    // In floating point: an index near the integer limit must not overflow.
    double progress = std::max((static_cast<double>(pageIndex) + 1.0) / static_cast<double>(m_totalPages), 0.0);

    if (!m_hasStarted) {
        m_hasStarted = true;
        enqueue(makeEvent(EngagementEventType::episodeStarted, pageIndex, std::nullopt, std::nullopt, clientTsMs));
    }
    if (pageIndex == m_lastPageSent)
        co_return;

    progress = std::min(progress, 1.0);
    const bool lastPage = pageIndex == m_totalPages - 1;
    if (pageIndex % 3 == 0 || lastPage || m_totalPages <= kEveryPageUpTo) {
        m_lastPageSent = pageIndex;
        enqueue(makeEvent(EngagementEventType::pageViewed, pageIndex, progress, timeSpentMs, clientTsMs));
    }
    // Independent of sampling: completion may come on a page that is not reported.
    if (!m_hasCompleted && (progress >= kCompletedAtProgress || lastPage)) {
        m_hasCompleted = true;
        enqueue(makeEvent(EngagementEventType::episodeCompleted, pageIndex, progress, timeSpentMs, clientTsMs));
    }
}

QCoro::Task<> EngagementTracker::endSession()
{
    cancelScheduledSend();
    co_await flushPending();
}

void EngagementTracker::enqueue(EngagementEvent event)
{
    m_queue.append(std::move(event));
    const Ticket ticket = m_schedule.next(); // replaces the send scheduled so far
    if (m_queue.size() >= kImmediateSendCount) {
        // On the next turn of the event loop, so that every event of the report being made now
        // rides in the same batch.
        QMetaObject::invokeMethod(
            this,
            [this, ticket] {
                if (ticket.isCurrent())
                    sendOneBatch(ticket);
            },
            Qt::QueuedConnection);
    } else {
        sendAfterQuietPeriod(ticket);
    }
}

QCoro::Task<> EngagementTracker::flushPending()
{
    const Ticket alive = m_lifetime.current();
    co_await sendOneBatch(alive);
}

void EngagementTracker::clearPending()
{
    cancelScheduledSend();
    m_queue.clear();
    m_sessionId.clear();
    m_comicId.clear();
    m_episodeId.clear();
    m_totalPages = 0;
    m_hasStarted = false;
    m_hasCompleted = false;
    m_lastPageSent = -1;
}

EngagementEvent EngagementTracker::makeEvent(EngagementEventType type, qint64 pageIndex,
    std::optional<double> progress, std::optional<qint64> timeSpentMs, qint64 clientTsMs) const
{
    return { m_environment.newUuid(), type, m_sessionId, m_comicId, m_episodeId, pageIndex, m_totalPages,
        progress, timeSpentMs, clientTsMs, std::nullopt };
}

QCoro::Task<> EngagementTracker::sendAfterQuietPeriod(Ticket ticket)
{
    auto quiet = m_environment.sleep(m_flushDelay);
    // A newer event, a session change or an explicit flush takes over while this one sleeps.
    const auto slept = co_await guarded(ticket, std::move(quiet));
    if (!slept)
        co_return;
    co_await sendOneBatch(ticket);
}

QCoro::Task<bool> EngagementTracker::sendEnded()
{
    co_return co_await m_sendWaiters.park();
}

QCoro::Task<> EngagementTracker::sendOneBatch(Ticket ticket)
{
    const Ticket alive = m_lifetime.current();
    while (m_sending) {
        auto ended = sendEnded();
        const auto open = co_await guarded(ticket, std::move(ended));
        if (!open || !*open)
            co_return;
    }
    if (m_queue.isEmpty())
        co_return;

    const QList<EngagementEvent> batch = m_queue.first(std::min(m_queue.size(), kMaxBatchSize));
    m_sending = true;
    Outcome outcome = Outcome::Kept;
    // Built before the co_await: GCC 12 destroys a braced temporary inside a co_await expression
    // twice.
    APIEndpoint endpoint = APIEndpoint::EngagementEvents { { batch } };
    try {
        auto send = m_apiClient.request<EngagementIngestResponse>(std::move(endpoint));
        // The outcome is the tracker's to settle even when the schedule has moved on meanwhile.
        const auto answered = co_await guarded(alive, std::move(send));
        if (!answered)
            co_return;
        outcome = Outcome::Delivered;
    } catch (const APIError& error) {
        outcome = outcomeOf(error);
    } catch (...) {
        outcome = Outcome::Kept;
    }

    m_sending = false;
    if (outcome != Outcome::Kept) {
        // By id, not by count: the queue may have been cleared or grown since the batch was taken.
        QSet<QString> sent;
        sent.reserve(batch.size());
        for (const EngagementEvent& event : batch)
            sent.insert(event.eventId);
        m_queue.removeIf([&sent](const EngagementEvent& event) { return sent.contains(event.eventId); });
    }
    // A woken flush may find another send started and park again; it joins the next round.
    m_sendWaiters.resumeAll(true);
}

EngagementTracker::Outcome EngagementTracker::outcomeOf(const APIError& error)
{
    switch (error.kind()) {
    case APIError::Kind::DecodingError:
        // Only a 2xx reply gets as far as decoding: the service took the batch.
        return Outcome::Delivered;
    case APIError::Kind::BadRequest:
    case APIError::Kind::NotFound:
    case APIError::Kind::Conflict:
        // Sending the same batch again would only be refused again, and would hold up the rest.
        return Outcome::Rejected;
    case APIError::Kind::NetworkError:
    // Nothing was sent. The events wait for the next flush (not a retry of their own), when the
    // service may present a certificate the app trusts; they are never dropped for it.
    case APIError::Kind::InsecureConnection:
    case APIError::Kind::Unauthorized:
    case APIError::Kind::TooManyRequests:
    case APIError::Kind::ServerError:
    case APIError::Kind::NotModified:
        break;
    }
    return Outcome::Kept;
}

} // namespace morvi
