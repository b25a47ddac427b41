/*
 * Answers read requests about episodes: a comic's list, one episode, the neighbourhood a reader
 * needs around it, and an episode's page images. Database work runs inside ctx.store.run, and an
 * id that matches nothing ends in an HttpError. The two paged lists build a scope string, read the
 * page request with it and pass the same scope on when the next token is made. The page list then
 * leaves the database for ctx.images, which has to prepare the files before their details are
 * read.
 */
#include "Catalogue.h"
#include "Clock.h"
#include "Http.h"
#include "Images.h"
#include "Paging.h"
#include "Records.h"
#include "Routes.h"
#include "Server.h"
#include "ServiceContext.h"
#include "Store.h"

#include <QJsonArray>

namespace {

// An invalid QVariant is how a query without a row shows up here. It becomes JSON null, so the key
// stays in the answer, e.g. nextEpisodeId on the last episode.
QJsonValue textOrNull(const QVariant& value)
{
    return value.isValid() ? QJsonValue(value.toString()) : QJsonValue(QJsonValue::Null);
}

// The plain numbers that handlers calculate with, as opposed to the JSON that records::episode
// gives for the client.
struct EpisodeRow
{
    QString comicId;
    // The comic's seq, not the episode's; page ids are built from it together with order.
    int seq = 0;
    // Treated as counting from 1: the reader context subtracts 1 to get a row offset.
    int order = 0;
    int pagesCount = 0;
    qint64 createdAtMs = 0;
    qint64 updatedAtMs = 0;
};

// Empty when the id is unknown. The inner join needs the comic's row as well, since seq comes from
// there.
std::optional<EpisodeRow> findEpisode(QSqlDatabase& db, const QString& episodeId)
{
    QSqlQuery row = sql::exec(db,
                              QStringLiteral("SELECT e.comic_id, c.seq, e.ep_order, e.pages_count, e.created_at_ms, e.updated_at_ms"
                                             " FROM episodes e JOIN comics c ON c.id = e.comic_id WHERE e.id = ?"),
                              {episodeId});
    if (!row.next())
        return std::nullopt;
    // Values are picked by position, so the SELECT list and the fields of EpisodeRow must keep the
    // same order.
    return EpisodeRow{row.value(0).toString(), row.value(1).toInt(), row.value(2).toInt(), row.value(3).toInt(),
                      row.value(4).toLongLong(), row.value(5).toLongLong()};
}

} // namespace

void registerEpisodeRoutes(Router& router, ServiceContext& ctx)
{
    const RouteGuards bearer{true, false, true};

    router.json("GET", "/episodes", QStringLiteral("episodes"), bearer, [&ctx](RequestContext& rc) {
        const QString comicId = rc.requiredQuery(QStringLiteral("comicId"));
        const QString sortOrder = rc.queryValue(QStringLiteral("sortOrder")).value_or(QStringLiteral("asc"));
        if (sortOrder != QLatin1String("asc") && sortOrder != QLatin1String("desc"))
            throw HttpError::badRequest(QStringLiteral("sortOrder must be asc or desc"));
        // The sort order belongs in the scope because an offset points at different rows in each
        // direction: offset 0 is the first episode with asc and the last with desc.
        const QString scope = QStringLiteral("episodes\x1f") + comicId + QLatin1Char('\x1f') + sortOrder;
        const PageRequest page = readPageRequest(rc, ctx.pageTokens, scope);
        return ctx.store.run([&](QSqlDatabase& db) {
            // Checked first so that an unknown comic is a 404, while a known comic without
            // episodes gets a normal answer with a totalCount of 0.
            if (!sql::scalar(db, QStringLiteral("SELECT 1 FROM comics WHERE id = ?"), {comicId}).isValid())
                throw HttpError::notFound(QStringLiteral("Comic not found"));
            const qint64 total = sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM episodes WHERE comic_id = ?"), {comicId}).toLongLong();
            const QJsonObject list{
                {QStringLiteral("episodes"), records::episodes(db, ctx, comicId, sortOrder == QLatin1String("desc"), page.offset, page.size)},
                {QStringLiteral("totalCount"), total},
            };
            return Reply{withNextToken(list, ctx.pageTokens, scope, page, total)};
        });
    });

    router.json("GET", "/episodes/([^/]+)", QStringLiteral("episodeDetail"), bearer, [&ctx](RequestContext& rc) {
        const auto episode = ctx.store.run([&](QSqlDatabase& db) { return records::episode(db, ctx, rc.pathParam(0)); });
        if (!episode)
            throw HttpError::notFound(QStringLiteral("Episode not found"));
        return Reply{*episode};
    });

    router.json("GET", "/episodes/([^/]+)/reader-context", QStringLiteral("episodeReaderContext"), bearer, [&ctx](RequestContext& rc) {
        const auto before = rc.queryInt(QStringLiteral("beforeCount"), 0, 50);
        const auto after = rc.queryInt(QStringLiteral("afterCount"), 0, 50);
        // This tests whether a value is there, not whether it is zero: beforeCount=0 is valid and
        // asks for no earlier episodes.
        if (!before || !after)
            throw HttpError::badRequest(QStringLiteral("beforeCount and afterCount are required"));
        return ctx.store.run([&](QSqlDatabase& db) {
            const QString episodeId = rc.pathParam(0);
            const auto current = records::episode(db, ctx, episodeId);
            const auto row = findEpisode(db, episodeId);
            if (!current || !row)
                throw HttpError::notFound(QStringLiteral("Episode not found"));
            const qint64 total = sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM episodes WHERE comic_id = ?"), {row->comicId}).toLongLong();
            // The neighbourhood includes the current episode, in reading order.
            const qint64 first = qMax<qint64>(1, row->order - *before);
            // With order 10, before 3 and after 2, first is 7, the offset 6 and the count 10 + 2 -
            // 7 + 1 = 6, meaning episodes 7 to 12. Near the start the window is cut, not shifted:
            // order 2 with before 5 and after 2 gives first 1 and a count of 4, episodes 1 to 4.
            const QJsonArray around = records::episodes(db, ctx, row->comicId, false, first - 1, row->order + *after - first + 1);
            // Looked up apart from the window, so the neighbours' ids are given even when
            // beforeCount or afterCount is 0. Each query takes the nearest existing order on its
            // side and finds no row at the end of the comic.
            const QVariant prev = sql::scalar(db,
                                              QStringLiteral("SELECT id FROM episodes WHERE comic_id = ? AND ep_order < ? ORDER BY ep_order DESC LIMIT 1"),
                                              {row->comicId, row->order});
            const QVariant next = sql::scalar(db,
                                              QStringLiteral("SELECT id FROM episodes WHERE comic_id = ? AND ep_order > ? ORDER BY ep_order ASC LIMIT 1"),
                                              {row->comicId, row->order});
            return Reply{QJsonObject{
                {QStringLiteral("currentEpisode"), *current},
                {QStringLiteral("episodes"), around},
                {QStringLiteral("totalCount"), total},
                {QStringLiteral("currentOrder"), row->order},
                {QStringLiteral("prevEpisodeId"), textOrNull(prev)},
                {QStringLiteral("nextEpisodeId"), textOrNull(next)},
            }};
        });
    });

    router.json("GET", "/comic-pages", QStringLiteral("comicPages"), RouteGuards{true, true, true}, [&ctx](RequestContext& rc) {
        const QString episodeId = rc.requiredQuery(QStringLiteral("episodeId"));
        const QString scope = QStringLiteral("pages\x1f") + episodeId;
        const PageRequest page = readPageRequest(rc, ctx.pageTokens, scope);
        // Only the lookup runs inside the store call; the image work below starts after it has
        // returned.
        const auto episode = ctx.store.run([&](QSqlDatabase& db) { return findEpisode(db, episodeId); });
        if (!episode)
            throw HttpError::notFound(QStringLiteral("Episode not found"));

        // The last page of the list is cut at the episode's end: 45 pages, offset 40 and size 20
        // give end 45, so i runs from 40 to 44 and the files are 41.jpg to 45.jpg. An offset at or
        // past the end leaves both loops empty.
        const qint64 end = qMin<qint64>(episode->pagesCount, page.offset + page.size);
        QStringList paths;
        for (qint64 i = page.offset; i < end; ++i)
            paths << QStringLiteral("pages/%1/%2.jpg").arg(episodeId).arg(i + 1);
        // The listing states each file's size, so the files must exist first.
        ctx.images.prepare(paths);

        QJsonArray pages;
        for (qint64 i = page.offset; i < end; ++i) {
            // The path list starts at the page offset, so the index is shifted back: i 42 with
            // offset 40 is entry 2.
            const QString path = paths.at(i - page.offset);
            const auto info = ctx.images.info(path);
            // The episode was found and its files were just prepared, so a gap here is the
            // service's failure and not a 404.
            if (!info)
                throw std::runtime_error("page image missing");
            // The page id takes the zero-based i, while the file name above uses i + 1.
            pages.append(QJsonObject{
                {QStringLiteral("id"), catalogue::pageId(episode->seq, episode->order, int(i))},
                {QStringLiteral("episodeId"), episodeId},
                {QStringLiteral("comicId"), episode->comicId},
                {QStringLiteral("mediaUrl"), ctx.imageUrl(path)},
                {QStringLiteral("width"), info->width},
                {QStringLiteral("height"), info->height},
                {QStringLiteral("fileSize"), info->fileSize},
                {QStringLiteral("createdAt"), ServiceClock::iso(episode->createdAtMs)},
                {QStringLiteral("updatedAt"), ServiceClock::iso(episode->updatedAtMs)},
            });
        }
        // This list has no totalCount.
        return Reply{withNextToken(QJsonObject{{QStringLiteral("pages"), pages}}, ctx.pageTokens, scope, page, episode->pagesCount)};
    });
}
