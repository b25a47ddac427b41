/*
 * Serves two paged comic lists, ranked by how many category and tag values a comic shares with a
 * set of source comics. Each handler reads the page request under a scope string, then chooses
 * between the overlap ranking and a most-read fallback and describes it as SQL fragments in a
 * Candidates. page() turns those fragments into a total, one page of ids and the reply. The scope
 * used to read the page request must also be the one used to make the next token.
 */
#include "Http.h"
#include "Paging.h"
#include "Records.h"
#include "Routes.h"
#include "Server.h"
#include "ServiceContext.h"
#include "Store.h"

#include <QJsonArray>

namespace {

const QString kModelVersion = QStringLiteral("stand-in-overlap-1");

// How many category and tag values a comic shares with the comics of `source` (a
// subquery of comic ids with its own parameters).
QString overlapScore(const QString& source)
{
    // The caller must bind the parameters of `source` wherever this expression lands in the
    // statement. EXISTS counts a row of the comic once, however many source comics share it: with
    // ten source comics tagged A, a comic's own tag A still adds 1, not 10.
    return QStringLiteral("(SELECT COUNT(*) FROM comic_values v WHERE v.comic_id = c.id AND v.kind IN ('category', 'tag')"
                          " AND EXISTS (SELECT 1 FROM comic_values s WHERE s.kind = v.kind AND s.value = v.value"
                          " AND s.comic_id IN (%1)))")
        .arg(source);
}

// Placeholders are positional, so each bind list must follow the order of the question marks in
// its own fragment.
struct Candidates
{
    QString where;
    QVariantList whereBinds;
    QString order;
    QVariantList orderBinds;
};

Reply page(ServiceContext& ctx, QSqlDatabase& db, const Candidates& c, const PageRequest& page, const QString& scope, bool fallback)
{
    const qint64 total = sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM comics c WHERE ") + c.where, c.whereBinds).toLongLong();
    // The binds follow the text: WHERE first, then ORDER BY, then LIMIT and OFFSET. The count
    // above has no ORDER BY and so takes only the WHERE binds.
    QSqlQuery rows = sql::exec(db, QStringLiteral("SELECT c.id FROM comics c WHERE %1 ORDER BY %2 LIMIT ? OFFSET ?").arg(c.where, c.order),
                               c.whereBinds + c.orderBinds + QVariantList{page.size, page.offset});
    QStringList ids;
    while (rows.next())
        ids << rows.value(0).toString();
    const QJsonObject list{
        {QStringLiteral("comics"), records::comics(db, ctx, ids)},
        {QStringLiteral("totalCount"), total},
        {QStringLiteral("meta"), QJsonObject{{QStringLiteral("modelVersion"), kModelVersion}, {QStringLiteral("fallbackUsed"), fallback}}},
    };
    return Reply{withNextToken(list, ctx.pageTokens, scope, page, total)};
}

} // namespace

void registerRecommendationRoutes(Router& router, ServiceContext& ctx)
{
    const RouteGuards bearer{true, false, true};

    // Comics like the ones the user read, liked or bookmarked, leaving out what is already in
    // the reading history; without any of those, the most read comics (the fallback).
    router.json("GET", "/recommendations/home", QStringLiteral("homeRecommendations"), bearer, [&ctx](RequestContext& rc) {
        const QString scope = QStringLiteral("home\x1f") + rc.userId;
        const PageRequest request = readPageRequest(rc, ctx.pageTokens, scope);
        // Each of the three SELECTs has its own placeholder, so the user id is bound three times.
        const QString taste = QStringLiteral("SELECT comic_id FROM reading_history WHERE user_id = ?"
                                               " UNION SELECT comic_id FROM comic_reactions WHERE user_id = ? AND kind = 'like'"
                                               " UNION SELECT comic_id FROM bookmarks WHERE user_id = ?");
        const QVariantList tasteBinds{rc.userId, rc.userId, rc.userId};
        return ctx.store.run([&](QSqlDatabase& db) {
            // An invalid value means the subquery gave no row, so there is no taste to compare
            // with.
            const bool fallback = !sql::scalar(db, QStringLiteral("SELECT 1 FROM (%1)").arg(taste), tasteBinds).isValid();
            Candidates c;
            if (fallback) {
                c = {QStringLiteral("1 = 1"), {}, QStringLiteral("c.total_reads DESC, c.seq"), {}};
            } else {
                // Only comics in the history are left out; a liked or bookmarked one that was not
                // read can still appear.
                c = {QStringLiteral("c.id NOT IN (SELECT comic_id FROM reading_history WHERE user_id = ?)"), {rc.userId},
                     overlapScore(taste) + QStringLiteral(" DESC, c.total_reads DESC, c.seq"), tasteBinds};
            }
            return page(ctx, db, c, request, scope, fallback);
        });
    });

    // Comics sharing categories or tags with this one, most shared first; the most read other
    // comics when none shares anything.
    router.json("GET", "/recommendations/comics/([^/]+)", QStringLiteral("similarComics"), bearer, [&ctx](RequestContext& rc) {
        const QString comicId = rc.pathParam(0);
        const QString scope = QStringLiteral("similar\x1f") + comicId;
        const PageRequest request = readPageRequest(rc, ctx.pageTokens, scope);
        return ctx.store.run([&](QSqlDatabase& db) {
            // Without this check an unknown id would share nothing with any comic and get the
            // fallback list instead of a 404.
            if (!sql::scalar(db, QStringLiteral("SELECT 1 FROM comics WHERE id = ?"), {comicId}).isValid())
                throw HttpError::notFound(QStringLiteral("Comic not found"));
            const QString score = overlapScore(QStringLiteral("?"));
            // The first bind is for the inequality, the second for the placeholder inside the
            // score.
            const bool fallback =
                !sql::scalar(db, QStringLiteral("SELECT 1 FROM comics c WHERE c.id <> ? AND %1 > 0").arg(score), {comicId, comicId}).isValid();
            Candidates c;
            if (fallback)
                c = {QStringLiteral("c.id <> ?"), {comicId}, QStringLiteral("c.total_reads DESC, c.seq"), {}};
            else
                c = {QStringLiteral("c.id <> ? AND %1 > 0").arg(score), {comicId, comicId},
                     score + QStringLiteral(" DESC, c.total_reads DESC, c.seq"), {comicId}};
            return page(ctx, db, c, request, scope, fallback);
        });
    });
}
