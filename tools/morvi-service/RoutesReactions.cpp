/*
 * Sets and clears a user's like or tolimo on a comic and answers with the resulting state. The
 * four routes end in one function that takes the kind and the wanted state, so they differ only in
 * those two values and in the JSON they return. Reaction rows, counters and the version are
 * handled in one transaction. Repeating a request changes no reaction: the second call finds the
 * state already reached and reports changed as false.
 */
#include "Clock.h"
#include "Http.h"
#include "Records.h"
#include "Routes.h"
#include "Server.h"
#include "ServiceContext.h"
#include "Store.h"

namespace {

struct ReactionResult
{
    bool active = false;
    bool changed = false;
    qint64 version = 0;
};

const QString kLike = QStringLiteral("like");
const QString kTolimo = QStringLiteral("tolimo");

// Anything but kLike maps to total_tolimo, so a third kind would need its own branch here and
// where react picks the other kind. The names are literals because they are spliced into SQL,
// where a column cannot be bound.
QString counterColumn(const QString& kind)
{
    return kind == kLike ? QStringLiteral("total_likes") : QStringLiteral("total_tolimo");
}

// Like and tolimo exclude each other: setting one takes the other back. The comic's counters
// move with every change and never go below zero; one version covers the user's whole
// reaction state on the comic.
ReactionResult react(ServiceContext& ctx, const QString& userId, const QString& comicId, const QString& kind, bool set)
{
    return ctx.store.transaction([&](QSqlDatabase& db) {
        if (!sql::scalar(db, QStringLiteral("SELECT 1 FROM comics WHERE id = ?"), {comicId}).isValid())
            throw HttpError::notFound(QStringLiteral("Comic not found"));
        const auto has = [&](const QString& k) {
            return sql::scalar(db, QStringLiteral("SELECT 1 FROM comic_reactions WHERE user_id = ? AND comic_id = ? AND kind = ?"),
                               {userId, comicId, k})
                .isValid();
        };
        // To be called only when the row exists: the counter drops by one whether or not the
        // DELETE found anything.
        const auto remove = [&](const QString& k) {
            sql::exec(db, QStringLiteral("DELETE FROM comic_reactions WHERE user_id = ? AND comic_id = ? AND kind = ?"), {userId, comicId, k});
            sql::exec(db, QStringLiteral("UPDATE comics SET %1 = MAX(0, %1 - 1) WHERE id = ?").arg(counterColumn(k)), {comicId});
        };

        ReactionResult result;
        const bool had = has(kind);
        // Say a comic has 5 likes and 2 tolimo, one of them this user's. A like from this user
        // first takes the tolimo back, leaving 1, and then raises the likes to 6.
        if (set && !had) {
            const QString other = kind == kLike ? kTolimo : kLike;
            if (has(other))
                remove(other);
            sql::exec(db, QStringLiteral("INSERT INTO comic_reactions (user_id, comic_id, kind, created_at_ms) VALUES (?, ?, ?, ?)"),
                      {userId, comicId, kind, ctx.clock.nowMs()});
            sql::exec(db, QStringLiteral("UPDATE comics SET %1 = %1 + 1 WHERE id = ?").arg(counterColumn(kind)), {comicId});
            result.changed = true;
        } else if (!set && had) {
            // Clearing touches the named kind alone: an unlike on a comic the user marked tolimo
            // finds no like, and the tolimo stays.
            remove(kind);
            result.changed = true;
        }
        // True for repeats as well, since after the branches above the reaction exists exactly
        // when set is true.
        result.active = set;
        result.version = records::reactionVersion(db, userId, QStringLiteral("comic"), comicId, result.changed);
        return result;
    });
}

} // namespace

void registerReactionRoutes(Router& router, ServiceContext& ctx)
{
    const RouteGuards bearer{true, false, true};

    // Builds the handler for one wanted state. The inner lambda copies set because this outer call
    // has long returned when a request arrives, and a reference to it would dangle.
    const auto like = [&ctx](bool set) {
        return [&ctx, set](RequestContext& rc) {
            const QString comicId = rc.pathParam(0);
            const ReactionResult r = react(ctx, rc.userId, comicId, kLike, set);
            return Reply{QJsonObject{
                {QStringLiteral("comicId"), comicId},
                {QStringLiteral("isLiked"), r.active},
                {QStringLiteral("changed"), r.changed},
                {QStringLiteral("stateVersion"), r.version},
            }};
        };
    };
    const auto tolimo = [&ctx](bool set) {
        return [&ctx, set](RequestContext& rc) {
            const QString comicId = rc.pathParam(0);
            const ReactionResult r = react(ctx, rc.userId, comicId, kTolimo, set);
            return Reply{QJsonObject{
                {QStringLiteral("comicId"), comicId},
                {QStringLiteral("reactionType"), kTolimo},
                {QStringLiteral("isActive"), r.active},
                {QStringLiteral("changed"), r.changed},
                {QStringLiteral("stateVersion"), r.version},
            }};
        };
    };
    router.json("POST", "/comics/([^/]+)/like", QStringLiteral("likeComic"), bearer, like(true));
    router.json("DELETE", "/comics/([^/]+)/like", QStringLiteral("unlikeComic"), bearer, like(false));
    router.json("POST", "/comics/([^/]+)/tolimo", QStringLiteral("tolimoComic"), bearer, tolimo(true));
    router.json("DELETE", "/comics/([^/]+)/tolimo", QStringLiteral("untolimoComic"), bearer, tolimo(false));
}
