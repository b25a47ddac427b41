/*
 * Keeps one reading position per user and comic, and lists, returns, deletes and updates these
 * entries. Each query here on reading_history carries rc.userId, so the work stays within the
 * caller's own entries. Routes that name a comic check that it exists before they touch the
 * history, which keeps an unknown comic apart from one never read. The update has the longest
 * path: validate the body, check the episode, compare client times, write unless stale, then read
 * the entry back for the answer.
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

namespace {

// Upper bound for the episode order and the page numbers a client may send in an update.
constexpr qint64 kMaxCount = 1000000;

// Takes the caller's db so that the check runs in the same store call as the work relying on it,
// and for an update in the same transaction.
void requireComic(QSqlDatabase& db, const QString& comicId)
{
    if (!sql::scalar(db, QStringLiteral("SELECT 1 FROM comics WHERE id = ?"), {comicId}).isValid())
        throw HttpError::notFound(QStringLiteral("Comic not found"));
}

QJsonObject deleted(qint64 count)
{
    return {{QStringLiteral("success"), true}, {QStringLiteral("deletedCount"), count}};
}

} // namespace

void registerHistoryRoutes(Router& router, ServiceContext& ctx)
{
    const RouteGuards bearer{true, false, true};

    // Most recently read first.
    router.json("GET", "/reading-history", QStringLiteral("readingHistories"), bearer, [&ctx](RequestContext& rc) {
        // The user id is in the scope because an offset has meaning only within one user's list.
        const QString scope = QStringLiteral("history\x1f") + rc.userId;
        const PageRequest page = readPageRequest(rc, ctx.pageTokens, scope);
        return ctx.store.run([&](QSqlDatabase& db) {
            const qint64 total = sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM reading_history WHERE user_id = ?"), {rc.userId}).toLongLong();
            // The comic_id tie-break gives entries with equal times a fixed order; without it,
            // pages cut by OFFSET could repeat one entry and skip another.
            QSqlQuery rows = sql::exec(db,
                                       QStringLiteral("SELECT comic_id FROM reading_history WHERE user_id = ?"
                                                      " ORDER BY last_read_at_ms DESC, comic_id LIMIT ? OFFSET ?"),
                                       {rc.userId, page.size, page.offset});
            // The ids are read out in full before the loop below runs further queries on the same
            // connection.
            QStringList comics;
            while (rows.next())
                comics << rows.value(0).toString();
            QJsonArray items;
            for (const QString& comicId : comics)
                if (const auto item = records::readingHistoryItem(db, ctx, rc.userId, comicId))
                    items.append(*item);
            const QJsonObject list{{QStringLiteral("readingHistories"), items}, {QStringLiteral("totalCount"), total}};
            return Reply{withNextToken(list, ctx.pageTokens, scope, page, total)};
        });
    });

    router.json("DELETE", "/reading-history", QStringLiteral("deleteAllReadingHistories"), bearer, [&ctx](RequestContext& rc) {
        const qint64 count = ctx.store.run([&](QSqlDatabase& db) {
            return qint64(sql::exec(db, QStringLiteral("DELETE FROM reading_history WHERE user_id = ?"), {rc.userId}).numRowsAffected());
        });
        return Reply{deleted(count)};
    });

    router.json("GET", "/reading-history/([^/]+)", QStringLiteral("readingHistory"), bearer, [&ctx](RequestContext& rc) {
        return ctx.store.run([&](QSqlDatabase& db) {
            requireComic(db, rc.pathParam(0));
            const auto summary = records::readingHistoryItem(db, ctx, rc.userId, rc.pathParam(0), true);
            // The comic exists at this point, so this 404 means that the user has no entry for it;
            // its message differs from the one in requireComic.
            if (!summary)
                throw HttpError::notFound(QStringLiteral("No reading history for this comic"));
            return Reply{*summary};
        });
    });

    // Deleting what is not there succeeds with a count of 0; only an unknown comic is a 404.
    router.json("DELETE", "/reading-history/([^/]+)", QStringLiteral("deleteReadingHistory"), bearer, [&ctx](RequestContext& rc) {
        return ctx.store.run([&](QSqlDatabase& db) {
            requireComic(db, rc.pathParam(0));
            const int count = sql::exec(db, QStringLiteral("DELETE FROM reading_history WHERE user_id = ? AND comic_id = ?"),
                                        {rc.userId, rc.pathParam(0)})
                                  .numRowsAffected();
            return Reply{deleted(count)};
        });
    });

    // Positions arrive out of order when a device was offline: one taken (clientTsMs) before
    // the stored one does not overwrite it, and the stored entry is answered instead.
    router.json("PUT", "/reading-history/([^/]+)", QStringLiteral("upsertReadingHistory"), bearer, [&ctx](RequestContext& rc) {
        // The fields are checked before the transaction opens, so a malformed body is refused
        // without any write.
        const QJsonObject body = rc.jsonBody();
        const QString episodeId = RequestContext::requiredString(body, QStringLiteral("episodeId"));
        const qint64 episodeOrder = RequestContext::requiredInt(body, QStringLiteral("episodeOrder"), 0, kMaxCount);
        const QString episodeTitle = RequestContext::requiredString(body, QStringLiteral("episodeTitle"));
        const qint64 pageIndex = RequestContext::requiredInt(body, QStringLiteral("pageIndex"), 0, kMaxCount);
        const qint64 totalPages = RequestContext::requiredInt(body, QStringLiteral("totalPages"), 0, kMaxCount);
        // The upper limit is 2^53, up to which a double holds every integer exactly. A request
        // without this time is allowed and is not treated as stale.
        const auto clientTs = RequestContext::optionalInt(body, QStringLiteral("clientTsMs"), 0, 9007199254740992LL);
        const QString comicId = rc.pathParam(0);
        const qint64 now = ctx.clock.nowMs();
        return ctx.store.transaction([&](QSqlDatabase& db) {
            requireComic(db, comicId);
            // The episode id comes from the body and the comic id from the path, so they may
            // disagree. An unknown episode is a 404, and one that belongs to another comic is a
            // 400.
            const QVariant owner = sql::scalar(db, QStringLiteral("SELECT comic_id FROM episodes WHERE id = ?"), {episodeId});
            if (!owner.isValid())
                throw HttpError::notFound(QStringLiteral("Episode not found"));
            if (owner.toString() != comicId)
                throw HttpError::badRequest(QStringLiteral("The episode belongs to another comic"));
            const QVariant stored = sql::scalar(db, QStringLiteral("SELECT client_ts_ms FROM reading_history WHERE user_id = ? AND comic_id = ?"),
                                                {rc.userId, comicId});
            // An invalid value means no entry yet, and a null one means an entry written without a
            // client time; neither can make the request stale. With 5000 stored, 4000 is stale,
            // while 5000 and 6000 overwrite.
            const bool stale = clientTs && stored.isValid() && !stored.isNull() && *clientTs < stored.toLongLong();
            if (!stale) {
                // The conflict key allows one entry per user and comic, so reading another episode
                // replaces the position. created_at_ms is left out of the update and keeps the
                // time of the first insert. COALESCE keeps the stored client time when the request
                // has none: after 5000, an update without a time replaces the position but leaves
                // 5000, so a late 4000 is still refused. last_read_at_ms is the service's time,
                // which is what the list sorts by.
                sql::exec(db,
                          QStringLiteral("INSERT INTO reading_history (user_id, comic_id, episode_id, episode_order, episode_title, page_index,"
                                         " total_pages, last_read_at_ms, created_at_ms, updated_at_ms, client_ts_ms)"
                                         " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                                         " ON CONFLICT (user_id, comic_id) DO UPDATE SET episode_id = excluded.episode_id,"
                                         " episode_order = excluded.episode_order, episode_title = excluded.episode_title,"
                                         " page_index = excluded.page_index, total_pages = excluded.total_pages,"
                                         " last_read_at_ms = excluded.last_read_at_ms, updated_at_ms = excluded.updated_at_ms,"
                                         " client_ts_ms = COALESCE(excluded.client_ts_ms, client_ts_ms)"),
                          {rc.userId, comicId, episodeId, episodeOrder, episodeTitle, pageIndex, totalPages, now, now, now,
                           clientTs ? QVariant(*clientTs) : QVariant()});
            }
            // Reading the entry back serves both outcomes: the new position after a write, the
            // kept one when the request was stale. A stale request implies a stored row, so an
            // entry is expected either way.
            const auto item = records::readingHistoryItem(db, ctx, rc.userId, comicId);
            if (!item)
                throw std::runtime_error("history entry missing after upsert");
            return Reply{*item};
        });
    });
}
