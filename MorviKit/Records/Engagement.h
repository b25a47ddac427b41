#pragma once

// Reading telemetry on the wire: the events the tracker queues, the batch it sends, and the
// service's acknowledgement of a batch.

#include "MorviKit/Core/Json.h"
#include "MorviKit/Records/APIResponse.h"
#include "MorviKit/Records/EnumStrings.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <stdexcept>

namespace morvi {

enum class EngagementEventType { pageViewed, episodeStarted, episodeCompleted };

template <>
struct EnumStrings<EngagementEventType> {
    static constexpr std::array<std::pair<EngagementEventType, const char*>, 3> cases { {
        { EngagementEventType::pageViewed, "page_viewed" },
        { EngagementEventType::episodeStarted, "episode_started" },
        { EngagementEventType::episodeCompleted, "episode_completed" },
    } };
    static constexpr bool listsAllCases = false;
};

inline size_t qHash(EngagementEventType value, size_t seed = 0) noexcept { return hashByString(value, seed); }

/// An event or batch that JSON cannot express (a progress that is NaN or infinite). JSON has no
/// such numbers and Qt would quietly write null in their place, so the body is refused instead.
class EngagementEncodingError : public std::runtime_error {
public:
    explicit EngagementEncodingError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) { }
    QString message() const { return m_message; }

private:
    QString m_message;
};

/// One reading event. Absent optionals are left out of the JSON, never written as null.
struct EngagementEvent {
    QString eventId; // made once with the event; a resent event keeps it
    EngagementEventType eventType = EngagementEventType::pageViewed;
    QString sessionId;
    QString comicId;
    QString episodeId;
    std::optional<qint64> pageIndex; // from 0
    std::optional<qint64> totalPages;
    std::optional<double> progress; // 0 to 1
    std::optional<qint64> timeSpentMs;
    qint64 clientTsMs = 0; // epoch milliseconds
    std::optional<QMap<QString, QString>> metadata;

    static EngagementEvent decode(const json::ObjectReader& r);
    bool operator==(const EngagementEvent&) const = default;
    /// Throws EngagementEncodingError when `progress` is not a finite number.
    QJsonObject toJson() const;
};

/// The body of one batch, events in queue order.
struct EngagementEventsPayload {
    QList<EngagementEvent> events;

    static EngagementEventsPayload decode(const json::ObjectReader& r);
    bool operator==(const EngagementEventsPayload&) const = default;
    /// Throws EngagementEncodingError naming the first event that cannot be written.
    QJsonObject toJson() const;
};

struct EngagementIngestResponse {
    qint64 acceptedCount = 0;
    qint64 dedupedCount = 0;
    qint64 invalidCount = 0;

    static EngagementIngestResponse decode(const json::ObjectReader& r);
    bool operator==(const EngagementIngestResponse&) const = default;
};

MORVI_EXTERN_PAYLOAD(EngagementIngestResponse)

} // namespace morvi
