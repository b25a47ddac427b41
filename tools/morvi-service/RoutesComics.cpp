/*
 * Serves the comic list, the detail of one comic and two public share previews, all of them
 * read-only through ctx.store.run. The list handler turns the query into a ComicFilter, whose
 * condition, values and scope then drive the count, the page query and the page token. The
 * previews need neither key nor token and go through one helper that picks a few fields from the
 * full record.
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

// Sort orders of the comic list; ties are broken by catalogue position so
// that pages never overlap or skip.
QString orderClause(const QString& sort)
{
    // The result is pasted into the SQL text, so it must be one of these fixed strings and never
    // the client's own words. The alias c is the one the list query gives to comics.
    if (sort == QLatin1String("latest"))
        return QStringLiteral("c.created_at_ms DESC, c.seq");
    if (sort == QLatin1String("updated"))
        return QStringLiteral("c.updated_at_ms DESC, c.seq");
    if (sort == QLatin1String("most_read"))
        return QStringLiteral("c.total_reads DESC, c.seq");
    if (sort == QLatin1String("most_bookmarked"))
        return QStringLiteral("c.total_bookmarks DESC, c.seq");
    if (sort == QLatin1String("most_liked"))
        return QStringLiteral("c.total_likes DESC, c.seq");
    throw HttpError::badRequest(QStringLiteral("sort must be one of latest, updated, most_read, most_bookmarked, most_liked"));
}

// Collects the conditions of one list request. The three fields are extended together by add, so
// that the SQL, its bound values and the page token describe the same list.
struct ComicFilter
{
    // Always true, so the condition is valid without filters and add can put " AND " in front of
    // each clause.
    QString where = QStringLiteral("1 = 1");
    QVariantList binds;
    QString scope = QStringLiteral("comics");

    // The clause needs as many placeholders as there are values, in the same order. Adding the tag
    // "drama" appends one EXISTS clause, binds "drama" and extends the scope by a separator and
    // "tags=drama".
    void add(const QString& clause, const QVariantList& values, const QString& label)
    {
        where += QStringLiteral(" AND ") + clause;
        binds += values;
        for (const QVariant& v : values)
            scope += QLatin1Char('\x1f') + label + QLatin1Char('=') + v.toString();
    }
};

// %1 takes a kind written in the code, since it ends up inside SQL quotes; the client's value is
// bound to the placeholder instead.
const QString kHasValue = QStringLiteral("EXISTS (SELECT 1 FROM comic_values v WHERE v.comic_id = c.id AND v.kind = '%1' AND v.value = ?)");

// What is listed here can be read without signing in, so a field added here becomes public.
QJsonObject sharePreview(QSqlDatabase& db, const ServiceContext& ctx, const QString& comicId)
{
    const auto comic = records::comic(db, ctx, comicId);
    if (!comic)
        throw HttpError::notFound(QStringLiteral("Comic not found"));
    return {
        {QStringLiteral("comicId"), comic->value(QStringLiteral("id"))},
        {QStringLiteral("morCode"), comic->value(QStringLiteral("morCode"))},
        {QStringLiteral("title"), comic->value(QStringLiteral("title"))},
        {QStringLiteral("authors"), comic->value(QStringLiteral("authors"))},
        {QStringLiteral("thumbnailUrl"), comic->value(QStringLiteral("thumbnailUrl"))},
    };
}

} // namespace

void registerComicRoutes(Router& router, ServiceContext& ctx)
{
    router.json("GET", "/comics", QStringLiteral("comics"), RouteGuards{true, false, true}, [&ctx](RequestContext& rc) {
        ComicFilter filter;
        // The default is filled in before the scope is built, so leaving out sort and asking for
        // "latest" give the same scope.
        const QString sort = rc.queryValue(QStringLiteral("sort")).value_or(QStringLiteral("latest"));
        const QString order = orderClause(sort);
        filter.scope += QStringLiteral("\x1fsort=") + sort;
        // The left join keeps titles that have no row in categories, which can then still match by
        // title. The value is passed twice because the clause has two placeholders.
        if (const auto category = rc.queryValue(QStringLiteral("category")))
            // The category title, as comics list it; its id is accepted too.
            filter.add(QStringLiteral("EXISTS (SELECT 1 FROM comic_values v LEFT JOIN categories k ON k.title = v.value"
                                      " WHERE v.comic_id = c.id AND v.kind = 'category' AND (v.value = ? OR k.id = ?))"),
                       {*category, *category}, QStringLiteral("category"));
        // Each tag adds a clause of its own, so a comic must carry all the tags asked for, not
        // just one of them.
        for (const QString& tag : rc.queryValues(QStringLiteral("tags")))
            filter.add(kHasValue.arg(QStringLiteral("tag")), {tag}, QStringLiteral("tags"));
        if (const auto creator = rc.queryValue(QStringLiteral("creatorId")))
            filter.add(QStringLiteral("c.creator_id = ?"), {*creator}, QStringLiteral("creatorId"));
        if (const auto author = rc.queryValue(QStringLiteral("author")))
            filter.add(kHasValue.arg(QStringLiteral("author")), {*author}, QStringLiteral("author"));
        if (const auto team = rc.queryValue(QStringLiteral("translationTeam")))
            filter.add(kHasValue.arg(QStringLiteral("team")), {*team}, QStringLiteral("translationTeam"));

        // This has to follow the last filter: the token is read against the finished scope, and
        // withNextToken below uses that same scope.
        const PageRequest page = readPageRequest(rc, ctx.pageTokens, filter.scope);
        return ctx.store.run([&](QSqlDatabase& db) {
            const qint64 total = sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM comics c WHERE ") + filter.where, filter.binds).toLongLong();
            QSqlQuery rows = sql::exec(db,
                                       QStringLiteral("SELECT c.id FROM comics c WHERE %1 ORDER BY %2 LIMIT ? OFFSET ?").arg(filter.where, order),
                                       filter.binds + QVariantList{page.size, page.offset});
            QStringList ids;
            while (rows.next())
                ids << rows.value(0).toString();
            const QJsonObject list{
                {QStringLiteral("comics"), records::comics(db, ctx, ids)},
                {QStringLiteral("totalCount"), total},
            };
            return Reply{withNextToken(list, ctx.pageTokens, filter.scope, page, total)};
        });
    });

    router.json("GET", "/comics/([^/]+)", QStringLiteral("comicDetail"), RouteGuards{true, true, true}, [&ctx](RequestContext& rc) {
        return ctx.store.run([&](QSqlDatabase& db) {
            const QString comicId = rc.pathParam(0);
            const auto comic = records::comic(db, ctx, comicId);
            if (!comic)
                throw HttpError::notFound(QStringLiteral("Comic not found"));
            const QString creatorId = sql::scalar(db, QStringLiteral("SELECT creator_id FROM comics WHERE id = ?"), {comicId}).toString();
            const auto creator = records::user(db, ctx, creatorId);
            // Broken data and not a mistake of the client, hence a plain runtime_error in place of
            // an HttpError.
            if (!creator)
                throw std::runtime_error("comic without creator");
            return Reply{QJsonObject{
                {QStringLiteral("comic"), *comic},
                {QStringLiteral("creator"), *creator},
                {QStringLiteral("userState"), records::userState(db, ctx, rc.userId, comicId)},
            }};
        });
    });

    // [^/]+ cannot cross a slash, so the pattern of the general preview route below does not match
    // this longer path.
    router.json("GET", "/public/comics/by-mor-code/([^/]+)/share-preview", QStringLiteral("sharePreviewByMorCode"), RouteGuards{},
                [&ctx](RequestContext& rc) {
                    // Text that is no code at all gives 400, while a well-formed code that no
                    // comic has gives 404. The lookup uses the normalized form, which is what
                    // mor_code_key is compared with.
                    const auto code = records::normalizeMorCode(rc.pathParam(0));
                    if (!code)
                        throw HttpError::badRequest(QStringLiteral("Not a short comic code"));
                    return ctx.store.run([&](QSqlDatabase& db) {
                        const QVariant comicId = sql::scalar(db, QStringLiteral("SELECT id FROM comics WHERE mor_code_key = ?"), {*code});
                        if (!comicId.isValid())
                            throw HttpError::notFound(QStringLiteral("No comic has this code"));
                        return Reply{sharePreview(db, ctx, comicId.toString())};
                    });
                });

    router.json("GET", "/public/comics/([^/]+)/share-preview", QStringLiteral("sharePreview"), RouteGuards{}, [&ctx](RequestContext& rc) {
        // An unknown id ends in the 404 thrown by the helper.
        return ctx.store.run([&](QSqlDatabase& db) { return Reply{sharePreview(db, ctx, rc.pathParam(0))}; });
    });
}
