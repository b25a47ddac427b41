#pragma once

// Turns the reader's page-by-page reports into engagement events, samples them so that long
// episodes do not make an event per page, keeps them in memory and sends them in batches of at
// most 50. A send waits for a quiet period after the last event, unless 10 or more are waiting.
//
// Lives on the main thread. One batch is on the network at a time: a flush asked for meanwhile
// waits for it and then sends what is left, so two sends never carry the same events. What the
// service acknowledged leaves the queue by event id; what it failed to take stays, in order, and
// goes out again with the same ids.

#include "MorviKit/Core/Guard.h"
#include "MorviKit/Core/WaitQueue.h"
#include "MorviKit/Engagement/EngagementTrackerProtocol.h"
#include "MorviKit/Networking/APIClientProtocol.h"
#include "MorviKit/Records/Engagement.h"

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace morvi {

class EngagementTracker final : public QObject, public EngagementTrackerProtocol {
    Q_OBJECT
public:
    /// The clock, the id source and the sleep, replaceable so that tests control time.
    struct Environment {
        /// Wall-clock time in milliseconds since 1970-01-01 00:00:00 UTC.
        std::function<qint64()> nowMs;
        /// A new random UUID's text: 36 characters, upper-case hexadecimal, no braces.
        std::function<QString()> newUuid;
        /// Ends after the given time has passed.
        std::function<QCoro::Task<>(std::chrono::milliseconds)> sleep;

        static Environment system();
    };

    static constexpr qsizetype kMaxBatchSize = 50;
    /// A queue this long is sent without waiting for a quiet period.
    static constexpr qsizetype kImmediateSendCount = 10;

    EngagementTracker(APIClientProtocol& apiClient, std::chrono::milliseconds flushDelay,
        Environment environment = Environment::system(), QObject* parent = nullptr);
    ~EngagementTracker() override;

    QCoro::Task<> startSession(QString comicId, QString episodeId, qint64 totalPages) override;
    QCoro::Task<> trackPageViewed(qint64 pageIndex) override;
    QCoro::Task<> endSession() override;

    /// Appends one event and schedules a send: after the quiet period, or at once when the queue
    /// holds 10 or more. Every call restarts the quiet period.
    void enqueue(EngagementEvent event);

    /// Sends one batch from the front of the queue. When a send is already on the network, waits
    /// for it to end first. Never fails: an event the service did not take stays queued.
    QCoro::Task<> flushPending();

    qsizetype pendingEventCount() const { return m_queue.size(); }

    /// For logout: drops every queued event, cancels the scheduled send and closes the reading
    /// session, so nothing read by one user is sent with the next user's token. A send already on
    /// the network ends on its own; whatever its outcome, nothing it carried comes back.
    void clearPending();

private:
    enum class Outcome { Delivered, Rejected, Kept };

    EngagementEvent makeEvent(EngagementEventType type, qint64 pageIndex, std::optional<double> progress,
        std::optional<qint64> timeSpentMs, qint64 clientTsMs) const;
    void cancelScheduledSend() { m_schedule.invalidate(); }
    QCoro::Task<> sendAfterQuietPeriod(Ticket ticket);
    /// A scheduled send carries a ticket of the schedule and gives up, while it waits, once a
    /// newer send is scheduled; a flush asked for directly carries the tracker's lifetime ticket.
    QCoro::Task<> sendOneBatch(Ticket ticket);
    /// Ends when the send on the network has ended (true) or the tracker goes away (false).
    QCoro::Task<bool> sendEnded();
    static Outcome outcomeOf(const APIError& error);

    APIClientProtocol& m_apiClient;
    const std::chrono::milliseconds m_flushDelay;
    const Environment m_environment;

    QList<EngagementEvent> m_queue; // oldest first
    bool m_sending = false;
    // Flushes waiting for the send on the network to end; told false when the tracker goes away.
    WaitQueue<bool> m_sendWaiters;
    Generation m_lifetime; // moves on only when the tracker goes away
    Generation m_schedule; // moves on whenever the scheduled send is cancelled or replaced

    QString m_sessionId; // empty: no session
    QString m_comicId;
    QString m_episodeId;
    qint64 m_totalPages = 0;
    qint64 m_startTimeMs = 0;
    bool m_hasStarted = false;
    bool m_hasCompleted = false;
    qint64 m_lastPageSent = -1;
};

} // namespace morvi
