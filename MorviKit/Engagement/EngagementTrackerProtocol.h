#pragma once

// What the screens hold to report reading: the reader opens a session per episode, reports each
// page it shows and ends the session when the episode is left; the app shell ends it when the app
// goes to the background. None of the three fails: telemetry never interrupts reading.

#include <QCoroTask>
#include <QString>

namespace morvi {

class EngagementTrackerProtocol {
public:
    virtual ~EngagementTrackerProtocol() = default;

    /// Offers what is still queued to the service, then opens a new reading session.
    virtual QCoro::Task<> startSession(QString comicId, QString episodeId, qint64 totalPages) = 0;
    /// The page with this zero-based index is being shown.
    virtual QCoro::Task<> trackPageViewed(qint64 pageIndex) = 0;
    /// Sends one batch now; ends when that send has ended. The session itself stays open.
    virtual QCoro::Task<> endSession() = 0;
};

} // namespace morvi
