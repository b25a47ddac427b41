/*
 * Answers comic search, autocomplete, facet counts and the category and tag lists. The search
 * handler checks its parameters, collects the conditions in a ComicMatch and the ordering in a
 * separate SQL fragment, and runs the count, the page and the optional facets on the same
 * conditions, so that their numbers belong together. Paged lists read their page request and make
 * their next token under one scope string, built from the parameters that shape the list. Search
 * text reaches SQL as bound values, so the bind lists must be joined in the order of the
 * placeholders.
 */
#include "Clock.h"
#include "Http.h"
#include "Paging.h"
#include "Records.h"
#include "Routes.h"
#include "Search.h"
#include "Server.h"
#include "ServiceContext.h"
#include "Store.h"

#include <QJsonArray>
#include <QSet>

namespace {

constexpr qint64 kSearchPageSize = 20;
constexpr int kSuggestionCount = 10;
constexpr qsizetype kMaxQueryLength = 500;

// Every word of a query becomes a clause; a bound keeps one request from making thousands.
void checkLength(const QString& text, const char* name)
{
    // size() counts UTF-16 units, so a character outside the basic plane, such as most emoji,
    // counts as two. A text of exactly 500 units passes.
    if (text.size() > kMaxQueryLength)
        throw HttpError::badRequest(QStringLiteral("%1 must be at most %2 characters").arg(QLatin1String(name)).arg(kMaxQueryLength));
}

// A control character separates the parts, so ordinary text does not run into its neighbour: the
// parts "a" and "bc" give a different scope from "ab" and "c".
QString scopeOf(const QString& list, const QStringList& parts)
{
    return list + QLatin1Char('\x1f') + parts.join(QLatin1Char('\x1f'));
}

// Expects the key in the first column and the count in the second, and keeps the order of the
// rows. A query without rows gives an empty array.
QJsonArray buckets(QSqlQuery& rows)
{
    QJsonArray out;
    while (rows.next())
        out.append(QJsonObject{{QStringLiteral("key"), rows.value(0).toString()}, {QStringLiteral("count"), rows.value(1).toLongLong()}});
    return out;
}

// Counts over the whole result set, not only the page: each bucket says how many of the
// matching comics carry that value.
QJsonObject facets(QSqlDatabase& db, const ComicMatch& match)
{
    QJsonObject out;
    // The first name is the key in the reply, the second the kind stored in comic_values; they are
    // not always singular and plural of one word, as translationTeams and team show.
    const QPair<const char*, const char*> kinds[] = {
        {"categories", "category"}, {"tags", "tag"}, {"translationTeams", "team"}, {"languages", "language"}};
    for (const auto& [key, kind] : kinds) {
        // The kind's placeholder comes before those of the subquery, so it is bound first. The
        // conditions hold for the facet's own kind too: with a category filter set, the category
        // buckets count only comics that pass that filter.
        QSqlQuery rows = sql::exec(db,
                                   QStringLiteral("SELECT v.value, COUNT(DISTINCT v.comic_id) AS n FROM comic_values v"
                                                  " WHERE v.kind = ? AND v.comic_id IN (SELECT c.id FROM comics c WHERE %1)"
                                                  " GROUP BY v.value ORDER BY n DESC, v.value")
                                       .arg(match.where),
                                   QVariantList{QString::fromLatin1(kind)} + match.binds);
        out.insert(QLatin1String(key), buckets(rows));
    }
    // The flag becomes text because buckets() reads the key as a string. A state that no matching
    // comic has gets no bucket, rather than one with a count of 0.
    QSqlQuery finished = sql::exec(db,
                                   QStringLiteral("SELECT CASE WHEN c.finished THEN 'true' ELSE 'false' END AS k, COUNT(*) AS n"
                                                  " FROM comics c WHERE %1 GROUP BY k ORDER BY n DESC, k")
                                       .arg(match.where),
                                   match.binds);
    out.insert(QStringLiteral("finished"), buckets(finished));
    return out;
}

// Title matches first (whole title, then its beginning, then anywhere), a short code above
// everything; popularity breaks ties.
QString relevanceOrder(const QString& query, QVariantList& binds)
{
    // Trims the ends and folds runs of white space into one space, so the spacing of the request
    // does not spoil a whole-title match.
    const QString q = query.simplified();
    // This ordering has no placeholders, so `binds` must stay as it is.
    if (q.isEmpty())
        return QStringLiteral("c.total_reads DESC, c.seq");
    // Four values for the four placeholders below, in their order; the last is bound even when the
    // query is no short code, or the count would be off. CASE stops at its first match, so title
    // scores do not add up: for the title "blue sky", the query "blue sky" gives 100, "blue" 60
    // and "sky" 40. A code match adds 200, which beats even a whole-title match on another comic.
    binds << q.toLower() << likePrefix(q) << likeContaining(q) << records::normalizeMorCode(q).value_or(QString());
    return QStringLiteral("(CASE WHEN lower(c.title) = ? THEN 100 WHEN c.title LIKE ? ESCAPE '\\' THEN 60"
                          " WHEN c.title LIKE ? ESCAPE '\\' THEN 40 ELSE 0 END"
                          " + CASE WHEN c.mor_code_key = ? THEN 200 ELSE 0 END) DESC, c.total_reads DESC, c.seq");
}

} // namespace

void registerSearchRoutes(Router& router, ServiceContext& ctx)
{
    const RouteGuards bearer{true, false, true};

    router.json("GET", "/comic-search", QStringLiteral("search"), bearer, [&ctx](RequestContext& rc) {
        const auto query = rc.queryValue(QStringLiteral("query"));
        if (!query)
            throw HttpError::badRequest(QStringLiteral("query is required (it may be empty)"));
        checkLength(*query, "query");
        const QString sort = rc.queryValue(QStringLiteral("sort")).value_or(QStringLiteral("relevance"));
        // Stays empty for the sorts other than relevance, whose orderings have no placeholders.
        QVariantList orderBinds;
        QString order;
        // The sort name only selects one of these fixed fragments and is not put into the SQL
        // itself. Each ordering ends in c.seq to settle ties, since pages cut by OFFSET need the
        // same order from one request to the next.
        if (sort == QLatin1String("relevance"))
            order = relevanceOrder(*query, orderBinds);
        else if (sort == QLatin1String("latest"))
            order = QStringLiteral("c.created_at_ms DESC, c.seq");
        else if (sort == QLatin1String("most_read"))
            order = QStringLiteral("c.total_reads DESC, c.seq");
        else if (sort == QLatin1String("most_bookmarked"))
            order = QStringLiteral("c.total_bookmarks DESC, c.seq");
        else if (sort == QLatin1String("most_liked"))
            order = QStringLiteral("c.total_likes DESC, c.seq");
        else
            throw HttpError::badRequest(QStringLiteral("sort must be one of relevance, latest, most_read, most_bookmarked, most_liked"));

        ComicMatch match;
        match.addQuery(*query);
        // Holds what decides which comics are listed and in what order. includeFacets is left out
        // because it changes neither. The query goes in as written, so two queries that differ
        // only in spacing have different scopes although they find the same comics.
        QStringList scope{*query, sort};
        const QPair<const char*, const char*> lists[] = {
            {"categories", "category"}, {"tags", "tag"}, {"translationTeams", "team"}, {"languages", "language"}};
        for (const auto& [name, kind] : lists) {
            // The parameter may be repeated; a comic needs one of the values within a list, but
            // must satisfy every list that has values.
            const QStringList values = rc.queryValues(QLatin1String(name));
            match.addAnyOf(QLatin1String(kind), values);
            // Values are joined with a different control character from the one between scope
            // parts, so a value is not mistaken for a part. A list that was not sent still adds
            // its name, for example "tags=".
            scope << QLatin1String(name) + QLatin1Char('=') + values.join(QLatin1Char('\x1e'));
        }
        // Three states: absent adds no condition, while true and false each restrict the result.
        if (const auto finished = rc.queryValue(QStringLiteral("finished"))) {
            if (*finished != QLatin1String("true") && *finished != QLatin1String("false"))
                throw HttpError::badRequest(QStringLiteral("finished must be true or false"));
            match.addFinished(*finished == QLatin1String("true"));
            scope << QStringLiteral("finished=") + *finished;
        }
        const QString includeFacets = rc.queryValue(QStringLiteral("includeFacets")).value_or(QStringLiteral("false"));
        if (includeFacets != QLatin1String("true") && includeFacets != QLatin1String("false"))
            throw HttpError::badRequest(QStringLiteral("includeFacets must be true or false"));

        const QString listScope = scopeOf(QStringLiteral("search"), scope);
        const PageRequest page = readPageRequest(rc, ctx.pageTokens, listScope, kSearchPageSize);
        return ctx.store.run([&](QSqlDatabase& db) {
            // Counts all matches, not just this page, and has no ORDER BY, so orderBinds must not
            // be passed here.
            const qint64 total = sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM comics c WHERE ") + match.where, match.binds).toLongLong();
            // The binds follow the statement's text: conditions, ordering, then LIMIT and OFFSET.
            QSqlQuery rows = sql::exec(db, QStringLiteral("SELECT c.id FROM comics c WHERE %1 ORDER BY %2 LIMIT ? OFFSET ?").arg(match.where, order),
                                       match.binds + orderBinds + QVariantList{page.size, page.offset});
            QStringList ids;
            while (rows.next())
                ids << rows.value(0).toString();
            QJsonObject result{
                {QStringLiteral("comics"), records::comics(db, ctx, ids)},
                {QStringLiteral("totalCount"), total},
            };
            // Facets take five more statements, one for each of the four kinds and one for the
            // finished flag, so they run only on request.
            if (includeFacets == QLatin1String("true"))
                result.insert(QStringLiteral("facets"), facets(db, match));
            return Reply{withNextToken(result, ctx.pageTokens, listScope, page, total)};
        });
    });

    router.json("GET", "/comic-search/autocomplete", QStringLiteral("autocomplete"), bearer, [&ctx](RequestContext& rc) {
        const auto prefix = rc.queryValue(QStringLiteral("prefix"));
        if (!prefix)
            throw HttpError::badRequest(QStringLiteral("prefix is required"));
        checkLength(*prefix, "prefix");
        const QString p = prefix->simplified();
        QStringList suggestions;
        // A blank prefix would become the pattern "%" and match every title, so it gets an empty
        // list without a query.
        if (!p.isEmpty()) {
            ctx.store.run([&](QSqlDatabase& db) {
                // Shared by the three statements below and keyed by lower-case text, so a title
                // and a tag that differ only in case appear once, in the spelling met first.
                QSet<QString> seen;
                const auto collect = [&](const QString& statement, const QVariantList& binds) {
                    QSqlQuery rows = sql::exec(db, statement, binds);
                    // The limit is applied here and not in the SQL, because duplicates are dropped
                    // here: ten rows from the statement might hold fewer than ten different
                    // suggestions. Once the list is full, the later statements add nothing.
                    while (rows.next() && suggestions.size() < kSuggestionCount) {
                        const QString text = rows.value(0).toString();
                        if (!seen.contains(text.toLower())) {
                            seen.insert(text.toLower());
                            suggestions << text;
                        }
                    }
                };
                // Titles that begin with the text, then titles with a word that does, then
                // people and tags.
                collect(QStringLiteral("SELECT title FROM comics WHERE title LIKE ? ESCAPE '\\' ORDER BY total_reads DESC, seq"), {likePrefix(p)});
                // The wildcard and the space stand outside the escaped text: "sky" gives "% sky%",
                // which finds "blue sky" but not "bluesky". Only a space starts a word here, not a
                // hyphen or a bracket.
                collect(QStringLiteral("SELECT title FROM comics WHERE title LIKE ? ESCAPE '\\' ORDER BY total_reads DESC, seq"),
                        {QStringLiteral("% ") + likePrefix(p)});
                // Grouping merges a value that occurs under several kinds, and the values with the
                // most rows come first.
                collect(QStringLiteral("SELECT value FROM comic_values WHERE kind IN ('author', 'team', 'tag') AND value LIKE ? ESCAPE '\\'"
                                       " GROUP BY value ORDER BY COUNT(*) DESC, value"),
                        {likePrefix(p)});
            });
        }
        return Reply{QJsonObject{{QStringLiteral("suggestions"), QJsonArray::fromStringList(suggestions)}}};
    });

    router.json("GET", "/comic-search/filters", QStringLiteral("searchFilters"), bearer, [&ctx](RequestContext& rc) {
        ComicMatch match;
        // Without a query the match keeps its initial "1 = 1", so the facets count over all
        // comics.
        if (const auto query = rc.queryValue(QStringLiteral("query"))) {
            checkLength(*query, "query");
            match.addQuery(*query);
        }
        return ctx.store.run([&](QSqlDatabase& db) { return Reply{QJsonObject{{QStringLiteral("facets"), facets(db, match)}}}; });
    });

    router.json("GET", "/categories", QStringLiteral("categories"), bearer, [&ctx](RequestContext& rc) {
        // No parameter filters this list, so a fixed scope is enough.
        const QString scope = QStringLiteral("categories");
        const PageRequest page = readPageRequest(rc, ctx.pageTokens, scope);
        return ctx.store.run([&](QSqlDatabase& db) {
            const qint64 total = sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM categories")).toLongLong();
            QSqlQuery rows = sql::exec(db,
                                       QStringLiteral("SELECT id, title, description, created_at_ms, updated_at_ms FROM categories"
                                                      " ORDER BY position LIMIT ? OFFSET ?"),
                                       {page.size, page.offset});
            QJsonArray categories;
            while (rows.next()) {
                const QString id = rows.value(0).toString();
                categories.append(QJsonObject{
                    {QStringLiteral("id"), id},
                    {QStringLiteral("title"), rows.value(1).toString()},
                    {QStringLiteral("description"), rows.value(2).toString()},
                    {QStringLiteral("thumbnailUrl"), ctx.imageUrl(QStringLiteral("categories/%1.jpg").arg(id))},
                    {QStringLiteral("createdAt"), ServiceClock::iso(rows.value(3).toLongLong())},
                    {QStringLiteral("updatedAt"), ServiceClock::iso(rows.value(4).toLongLong())},
                });
            }
            const QJsonObject list{{QStringLiteral("categories"), categories}, {QStringLiteral("totalCount"), total}};
            return Reply{withNextToken(list, ctx.pageTokens, scope, page, total)};
        });
    });

    router.json("GET", "/tags", QStringLiteral("tags"), bearer, [&ctx](RequestContext& rc) {
        // A missing or blank keyword becomes the pattern "%%", which lets every title through.
        // Simplifying before the scope is built lets requests that differ only in spacing share
        // their page tokens.
        const QString keyword = rc.queryValue(QStringLiteral("keyword")).value_or(QString()).simplified();
        const QString scope = scopeOf(QStringLiteral("tags"), {keyword});
        const PageRequest page = readPageRequest(rc, ctx.pageTokens, scope);
        return ctx.store.run([&](QSqlDatabase& db) {
            // The count and the page use the same condition and binds, so the total fits the list;
            // the page only appends its size and offset.
            const QVariantList binds{likeContaining(keyword)};
            const QString where = QStringLiteral("title LIKE ? ESCAPE '\\'");
            const qint64 total = sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM tags WHERE ") + where, binds).toLongLong();
            QSqlQuery rows = sql::exec(db,
                                       QStringLiteral("SELECT id, title, created_at_ms, updated_at_ms FROM tags WHERE %1"
                                                      " ORDER BY title LIMIT ? OFFSET ?")
                                           .arg(where),
                                       binds + QVariantList{page.size, page.offset});
            QJsonArray tags;
            while (rows.next()) {
                tags.append(QJsonObject{
                    {QStringLiteral("id"), rows.value(0).toString()},
                    {QStringLiteral("title"), rows.value(1).toString()},
                    {QStringLiteral("createdAt"), ServiceClock::iso(rows.value(2).toLongLong())},
                    {QStringLiteral("updatedAt"), ServiceClock::iso(rows.value(3).toLongLong())},
                });
            }
            const QJsonObject list{{QStringLiteral("tags"), tags}, {QStringLiteral("totalCount"), total}};
            return Reply{withNextToken(list, ctx.pageTokens, scope, page, total)};
        });
    });
}
