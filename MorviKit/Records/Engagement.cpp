/*
 * Turns reading events into JSON and back, and reads the counts that acknowledge a batch. A single
 * event and a batch are both written by writeEvent, so they share one wire form and one check on
 * `progress`; the callers differ in the text that names the event in an error. Metadata has its
 * own decoder, which checks the members one by one.
 */
#include "MorviKit/Records/Engagement.h"

#include <QJsonArray>

#include <cmath>

namespace morvi {

namespace {

// A missing member and an explicit null both give no map, whereas `{}` gives a map that is present
// but empty.
std::optional<QMap<QString, QString>> decodeMetadata(const json::ObjectReader& r)
{
    const json::Value value = r.find("metadata");
    if (value.isMissing() || value.isNull())
        return std::nullopt;
    // Links to the reader's own path by address, so it must not outlive `r`.
    const json::Path path { &r.path(), "metadata" };
    const json::ObjectReader object(value, path);
    // In key order, so the member reported is the same whichever order the keys came in.
    QMap<QString, QString> out;
    const QMap<QString, json::Value> members = object.members();
    for (auto it = members.cbegin(); it != members.cend(); ++it) {
        // The path stops at "metadata", so the type is checked here first to get the key into the
        // message: for `{"b": 1, "a": 2}` the error names 'a'.
        if (it.value().type() != json::Value::Type::String) {
            json::fail(path, QStringLiteral("member '%1' expected a string but found %2")
                                 .arg(it.key(), QLatin1String(json::typeName(it.value()))));
        }
        out.insert(it.key(), json::readString(it.value(), path));
    }
    return out;
}

QJsonObject writeEvent(const EngagementEvent& e, const QString& where)
{
    // Checked before anything is written. An absent progress passes, since it leaves no number in
    // the JSON.
    if (e.progress && !std::isfinite(*e.progress))
        throw EngagementEncodingError(QStringLiteral("%1 has a progress that is not a finite number").arg(where));

    json::ObjectWriter w;
    w.put("eventId", e.eventId)
        .put("eventType", toString(e.eventType))
        .put("sessionId", e.sessionId)
        .put("comicId", e.comicId)
        .put("episodeId", e.episodeId)
        .put("pageIndex", e.pageIndex)
        .put("totalPages", e.totalPages)
        .put("progress", e.progress)
        .put("timeSpentMs", e.timeSpentMs)
        .put("clientTsMs", e.clientTsMs);
    // An empty map is still written, as `{}`, which keeps it distinct from no metadata when the
    // event is decoded again.
    if (e.metadata) {
        QJsonObject metadata;
        for (auto it = e.metadata->cbegin(); it != e.metadata->cend(); ++it)
            metadata.insert(it.key(), it.value());
        w.put("metadata", QJsonValue(metadata));
    }
    return w.object();
}

} // namespace

EngagementEvent EngagementEvent::decode(const json::ObjectReader& r)
{
    EngagementEvent out;
    out.eventId = r.required<QString>("eventId");
    out.eventType = r.required<EngagementEventType>("eventType");
    out.sessionId = r.required<QString>("sessionId");
    out.comicId = r.required<QString>("comicId");
    out.episodeId = r.required<QString>("episodeId");
    out.pageIndex = r.optional<qint64>("pageIndex");
    out.totalPages = r.optional<qint64>("totalPages");
    out.progress = r.optional<double>("progress");
    out.timeSpentMs = r.optional<qint64>("timeSpentMs");
    out.clientTsMs = r.required<qint64>("clientTsMs");
    out.metadata = decodeMetadata(r);
    return out;
}

QJsonObject EngagementEvent::toJson() const
{
    return writeEvent(*this, QStringLiteral("The event"));
}

EngagementEventsPayload EngagementEventsPayload::decode(const json::ObjectReader& r)
{
    EngagementEventsPayload out;
    out.events = r.required<QList<EngagementEvent>>("events");
    return out;
}

// One event that cannot be written abandons the whole batch, as the exception leaves before
// anything is returned. Positions count from 0, so a bad third event is reported as "Event 2 of
// the batch". With no events the body is `{"events": []}`.
QJsonObject EngagementEventsPayload::toJson() const
{
    QJsonArray array;
    for (qsizetype i = 0; i < events.size(); ++i)
        array.append(writeEvent(events[i], QStringLiteral("Event %1 of the batch").arg(i)));
    QJsonObject out;
    out.insert(QLatin1String("events"), array);
    return out;
}

EngagementIngestResponse EngagementIngestResponse::decode(const json::ObjectReader& r)
{
    EngagementIngestResponse out;
    out.acceptedCount = r.required<qint64>("acceptedCount");
    out.dedupedCount = r.required<qint64>("dedupedCount");
    out.invalidCount = r.required<qint64>("invalidCount");
    return out;
}

MORVI_INSTANTIATE_PAYLOAD(EngagementIngestResponse)

} // namespace morvi
