/*
 * Serves paged comic rankings by reads or bookmarks over a time window, and takes in batches of
 * client engagement events. The two halves meet in the reads table: an accepted episode_started
 * event adds a row there, and the read ranking counts those rows on top of the baseline figures.
 * Rankings are computed from the tables on each request. What falls inside a window is decided by
 * the service clock, not by times the client sends.
 */
#include "Clock.h"
#include "Http.h"
#include "Paging.h"
#include "Records.h"
#include "Routes.h"
#include "Server.h"
#include "ServiceContext.h"
#include "Store.h"

#include <QJsonArray>
#include <QSet>

#include <cmath>

namespace {

constexpr qint64 kLeaderboardPageSize = 20;
constexpr qsizetype kMaxBatch = 50;
// The LL suffix keeps window arithmetic in 64 bits: 30 days is 2,592,000,000 ms, more than a
// 32-bit int can hold.
constexpr qint64 kHourMs = 3600LL * 1000;

// The column is a fixed literal from readWindow, not request text, which matters because
// leaderboard splices it into SQL.
struct Window
{
    QString name;
    QString column; // suffix of the baseline columns
    qint64 lengthMs;
};

// An absent parameter is an empty optional that equals none of the three names, so it ends in the
// same 400 as an unknown value; there is no default window.
Window readWindow(const RequestContext& rc)
{
    const auto name = rc.queryValue(QStringLiteral("window"));
    if (name == QLatin1String("24h"))
        return {*name, QStringLiteral("24h"), 24 * kHourMs};
    if (name == QLatin1String("7d"))
        return {*name, QStringLiteral("7d"), 7 * 24 * kHourMs};
    if (name == QLatin1String("30d"))
        return {*name, QStringLiteral("30d"), 30 * 24 * kHourMs};
    throw HttpError::badRequest(QStringLiteral("window must be one of 24h, 7d, 30d"));
}

// One ranking: the catalogue's own activity in the window plus what happened within it here
// (reads from engagement events, bookmarks of the users). Comics without any are not ranked;
// equal scores keep catalogue order, so a ranking depends on the window's activity alone.
Reply leaderboard(ServiceContext& ctx, const RequestContext& rc, bool byBookmarks)
{
    const Window window = readWindow(rc);
    // The scope names both the ranking and the window, and the same string is used to read the
    // page request and to make the next token. An offset into the 24h ranking means nothing in the
    // 7d one, so their scopes must differ.
    const QString scope = (byBookmarks ? QStringLiteral("bookmarkLeaderboard\x1f") : QStringLiteral("leaderboard\x1f")) + window.name;
    const PageRequest page = readPageRequest(rc, ctx.pageTokens, scope, kLeaderboardPageSize);
    const qint64 now = ctx.clock.nowMs();
    // The score is the baseline column plus the rows newer than the cut-off, e.g. a baseline of 12
    // and 3 newer reads give 15. A column name cannot be a bound parameter, so it goes in as text
    // while the cut-off stays a placeholder. The inner join leaves out comics that have no
    // baseline row.
    const QString scored = byBookmarks
        ? QStringLiteral("SELECT c.id, c.seq, b.bookmarks_%1"
                         " + (SELECT COUNT(*) FROM bookmarks k WHERE k.comic_id = c.id AND k.created_at_ms > ?) AS score"
                         " FROM comics c JOIN activity_baseline b ON b.comic_id = c.id")
              .arg(window.column)
        : QStringLiteral("SELECT c.id, c.seq, b.reads_%1"
                         " + (SELECT COUNT(*) FROM reads r WHERE r.comic_id = c.id AND r.at_ms > ?) AS score"
                         " FROM comics c JOIN activity_baseline b ON b.comic_id = c.id")
              .arg(window.column);
    const QVariantList binds{now - window.lengthMs};
    return ctx.store.run([&](QSqlDatabase& db) {
        const qint64 total = sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM (%1) WHERE score > 0").arg(scored), binds).toLongLong();
        // Placeholders fill in textual order: the cut-off inside the subquery first, then LIMIT
        // and OFFSET. The page values must therefore follow binds.
        QSqlQuery rows = sql::exec(db,
                                   QStringLiteral("SELECT id FROM (%1) WHERE score > 0 ORDER BY score DESC, seq LIMIT ? OFFSET ?").arg(scored),
                                   binds + QVariantList{page.size, page.offset});
        QStringList ids;
        while (rows.next())
            ids << rows.value(0).toString();
        const QJsonObject ranking{
            {QStringLiteral("window"), window.name},
            {QStringLiteral("windowEndMs"), now},
            {QStringLiteral("comics"), records::comics(db, ctx, ids)},
            {QStringLiteral("totalCount"), total},
            {QStringLiteral("pageSize"), page.size},
        };
        return Reply{withNextToken(ranking, ctx.pageTokens, scope, page, total)};
    });
}

// Length is counted in UTF-16 units, so 200 passes and 201 fails; a string of spaces counts as
// text.
bool isText(const QJsonValue& v)
{
    return v.isString() && !v.toString().isEmpty() && v.toString().size() <= 200;
}

// Whole numbers pass in either notation, so 3.0 is accepted and 3.5 is not; negative ones pass
// too. The bound of 9.0e15 lies below 2^53, where a double still holds every integer exactly.
bool isInteger(const QJsonValue& v)
{
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    return std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15;
}

// An absent key and an explicit null both pass. The check is a plain function pointer, so a lambda
// given here cannot capture anything.
bool isOptional(const QJsonObject& o, const char* key, bool (*check)(const QJsonValue&))
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() || check(v);
}

// The shape of one event; whether its comic and episode exist is checked against the store.
bool wellFormed(const QJsonObject& e)
{
    static const QSet<QString> types{QStringLiteral("page_viewed"), QStringLiteral("episode_started"), QStringLiteral("episode_completed")};
    // toString() gives an empty string for a value that is not a string, and that is not in the
    // set, so a numeric eventType is refused without a type test of its own.
    if (!isText(e.value(QStringLiteral("eventId"))) || !types.contains(e.value(QStringLiteral("eventType")).toString())
        || !isText(e.value(QStringLiteral("sessionId"))) || !isText(e.value(QStringLiteral("comicId")))
        || !isText(e.value(QStringLiteral("episodeId"))) || !isInteger(e.value(QStringLiteral("clientTsMs"))))
        return false;
    if (!isOptional(e, "pageIndex", isInteger) || !isOptional(e, "totalPages", isInteger) || !isOptional(e, "timeSpentMs", isInteger))
        return false;
    const auto fraction = [](const QJsonValue& v) { return v.isDouble() && std::isfinite(v.toDouble()) && v.toDouble() >= 0 && v.toDouble() <= 1; };
    if (!isOptional(e, "progress", fraction))
        return false;
    // Only a flat object of strings passes: {} is fine, while a number or a nested object inside
    // it fails.
    const auto strings = [](const QJsonValue& v) {
        if (!v.isObject())
            return false;
        for (const QJsonValue& item : v.toObject())
            if (!item.isString())
                return false;
        return true;
    };
    return isOptional(e, "metadata", strings);
}

} // namespace

// The handlers hold ctx by reference and run later, when requests come in, so ctx must outlive
// them.
void registerEngagementRoutes(Router& router, ServiceContext& ctx)
{
    const RouteGuards bearer{true, false, true};

    router.json("GET", "/engagement/leaderboards", QStringLiteral("leaderboards"), bearer,
                [&ctx](RequestContext& rc) { return leaderboard(ctx, rc, false); });
    router.json("GET", "/engagement/bookmark-leaderboards", QStringLiteral("bookmarkLeaderboards"), bearer,
                [&ctx](RequestContext& rc) { return leaderboard(ctx, rc, true); });

    // A batch is taken whole or refused whole (400: not a batch, or more than 50 events).
    // Inside an accepted batch each event is counted once: accepted, a duplicate of an event
    // id this user sent before (or earlier in the batch), or invalid. Every accepted
    // "episode_started" is one read of its comic.
    router.json("POST", "/engagement/events", QStringLiteral("engagementEvents"), bearer, [&ctx](RequestContext& rc) {
        const QJsonObject body = rc.jsonBody();
        const QJsonValue events = body.value(QStringLiteral("events"));
        if (!events.isArray())
            throw HttpError::badRequest(QStringLiteral("events must be an array"));
        // An empty array is a valid batch and is answered with three zero counts.
        const QJsonArray batch = events.toArray();
        if (batch.size() > kMaxBatch)
            throw HttpError::badRequest(QStringLiteral("At most %1 events per request").arg(kMaxBatch));

        const qint64 now = ctx.clock.nowMs();
        qint64 accepted = 0, deduped = 0, invalid = 0;
        ctx.store.transaction([&](QSqlDatabase& db) {
            for (const QJsonValue& value : batch) {
                const QJsonObject e = value.toObject();
                const QJsonValue id = e.value(QStringLiteral("eventId"));
                // The duplicate test comes before the shape test, so a resent id counts as deduped
                // even if the rest of the event is malformed. It also sees rows inserted earlier
                // in this loop: valid events with ids a, b, a give two accepted and one deduped.
                // The user id is part of the lookup, so two users may send the same event id.
                if (value.isObject() && isText(id)
                    && sql::scalar(db, QStringLiteral("SELECT 1 FROM engagement_events WHERE user_id = ? AND event_id = ?"),
                                   {rc.userId, id.toString()})
                           .isValid()) {
                    ++deduped;
                    continue;
                }
                const QString comicId = e.value(QStringLiteral("comicId")).toString();
                const QString episodeId = e.value(QStringLiteral("episodeId")).toString();
                // The shape is tested first, so a malformed event does not reach the episode
                // query. That query also demands that the episode belongs to the named comic.
                if (!value.isObject() || !wellFormed(e)
                    || !sql::scalar(db, QStringLiteral("SELECT 1 FROM episodes WHERE id = ? AND comic_id = ?"), {episodeId, comicId}).isValid()) {
                    ++invalid;
                    continue;
                }
                const QString type = e.value(QStringLiteral("eventType")).toString();
                sql::exec(db,
                          QStringLiteral("INSERT INTO engagement_events (user_id, event_id, event_type, session_id, comic_id, episode_id,"
                                         " client_ts_ms, received_at_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                          {rc.userId, id.toString(), type, e.value(QStringLiteral("sessionId")).toString(), comicId, episodeId,
                           e.value(QStringLiteral("clientTsMs")).toInteger(), now});
                if (type == QLatin1String("episode_started")) {
                    // The read is dated by arrival: an episode started offline two days ago and
                    // sent now counts in the 24h ranking. The row and the total_reads counter are
                    // written together so that they stay in step.
                    sql::exec(db, QStringLiteral("INSERT INTO reads (comic_id, user_id, at_ms) VALUES (?, ?, ?)"), {comicId, rc.userId, now});
                    sql::exec(db, QStringLiteral("UPDATE comics SET total_reads = total_reads + 1 WHERE id = ?"), {comicId});
                }
                ++accepted;
            }
        });
        return Reply{QJsonObject{
            {QStringLiteral("acceptedCount"), accepted},
            {QStringLiteral("dedupedCount"), deduped},
            {QStringLiteral("invalidCount"), invalid},
        }};
    });
}
