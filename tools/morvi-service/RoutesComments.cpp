/*
 * Serves comments on comics: top-level lists, replies, posting, deleting and likes. Comments and
 * replies share one table, where parent_id links a reply to the comment above it and is null at
 * the top level. Both lists run through commentPage and both like routes through like, so paging
 * and like counting are each written once. Writes happen inside a transaction, which keeps
 * total_likes in step with the rows of comment_likes. The order of a list and its page scope come
 * from the same sort value and have to change together.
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
#include <QTextBoundaryFinder>
#include <QUuid>

namespace {

// Counted in characters as a reader sees them, over the whole text with its outer blanks.
constexpr int kMaxContent = 2000;

// The order of a comment list; replies without a sort read as a thread, oldest first.
QString orderFor(const std::optional<QString>& sort, bool replies)
{
    // Without a sort, top-level comments get the same order as most_updated. The rowid at the end
    // of each order settles ties, so that pages do not overlap when times or likes are equal.
    if (!sort)
        return replies ? QStringLiteral("created_at_ms, rowid") : QStringLiteral("updated_at_ms DESC, rowid DESC");
    if (*sort == QLatin1String("most_updated"))
        return QStringLiteral("updated_at_ms DESC, rowid DESC");
    if (*sort == QLatin1String("most_liked"))
        return QStringLiteral("total_likes DESC, updated_at_ms DESC, rowid DESC");
    throw HttpError::badRequest(QStringLiteral("sort must be most_updated or most_liked"));
}

// The type is checked first: a wrong type is a 400, a missing comic a 404. Callers can then rely
// on the comic being there for the rest of the same store call.
void requireTarget(QSqlDatabase& db, const QString& targetType, const QString& targetId)
{
    if (targetType != QLatin1String("comic"))
        throw HttpError::badRequest(QStringLiteral("targetType must be comic"));
    if (!sql::scalar(db, QStringLiteral("SELECT 1 FROM comics WHERE id = ?"), {targetId}).isValid())
        throw HttpError::notFound(QStringLiteral("Comic not found"));
}

// Builds one page of comments for both lists. The condition and the order are pasted into the SQL,
// so callers pass fixed text and put client values into binds. The scope must be the one the page
// request was read with, or the next token would belong to another list.
Reply commentPage(ServiceContext& ctx, const RequestContext& rc, QSqlDatabase& db, const QString& where, const QVariantList& binds,
                  const QString& order, const PageRequest& page, const QString& scope, int depth)
{
    const qint64 total = sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM comments WHERE ") + where, binds).toLongLong();
    QSqlQuery rows = sql::exec(db, QStringLiteral("SELECT id FROM comments WHERE %1 ORDER BY %2 LIMIT ? OFFSET ?").arg(where, order),
                               binds + QVariantList{page.size, page.offset});
    QStringList ids;
    while (rows.next())
        ids << rows.value(0).toString();
    QJsonArray comments;
    // A comment whose record cannot be built is skipped, though the total still counts it.
    for (const QString& id : ids)
        if (const auto comment = records::comment(db, ctx, rc.userId, id, depth))
            comments.append(*comment);
    const QJsonObject list{{QStringLiteral("comments"), comments}, {QStringLiteral("totalCount"), total}};
    return Reply{withNextToken(list, ctx.pageTokens, scope, page, total)};
}

// Brings the like of this user to the wanted state, and repeating a request changes nothing.
// Liking with no earlier like gives had = false, set = true and so changed = true; liking again
// gives had = true and changed = false, and neither the row nor the counter is touched.
Reply like(ServiceContext& ctx, const RequestContext& rc, bool set)
{
    const QString commentId = rc.pathParam(0);
    return ctx.store.transaction([&](QSqlDatabase& db) {
        // Without this check a like could be stored for a comment that does not exist.
        if (!sql::scalar(db, QStringLiteral("SELECT 1 FROM comments WHERE id = ?"), {commentId}).isValid())
            throw HttpError::notFound(QStringLiteral("Comment not found"));
        const bool had = sql::scalar(db, QStringLiteral("SELECT 1 FROM comment_likes WHERE user_id = ? AND comment_id = ?"), {rc.userId, commentId}).isValid();
        const bool changed = had != set;
        if (changed && set) {
            sql::exec(db, QStringLiteral("INSERT INTO comment_likes (user_id, comment_id, created_at_ms) VALUES (?, ?, ?)"),
                      {rc.userId, commentId, ctx.clock.nowMs()});
            sql::exec(db, QStringLiteral("UPDATE comments SET total_likes = total_likes + 1 WHERE id = ?"), {commentId});
        } else if (changed) {
            sql::exec(db, QStringLiteral("DELETE FROM comment_likes WHERE user_id = ? AND comment_id = ?"), {rc.userId, commentId});
            // MAX keeps a counter that is already 0 from going negative.
            sql::exec(db, QStringLiteral("UPDATE comments SET total_likes = MAX(0, total_likes - 1) WHERE id = ?"), {commentId});
        }
        // isLiked reports the state after the call, and changed tells whether this call brought it
        // about. The version is obtained inside the transaction, so it belongs to the same state.
        return Reply{QJsonObject{
            {QStringLiteral("commentId"), commentId},
            {QStringLiteral("isLiked"), set},
            {QStringLiteral("changed"), changed},
            {QStringLiteral("stateVersion"), records::reactionVersion(db, rc.userId, QStringLiteral("comment"), commentId, changed)},
        }};
    });
}

} // namespace

void registerCommentRoutes(Router& router, ServiceContext& ctx)
{
    const RouteGuards bearer{true, false, true};

    router.json("GET", "/comments", QStringLiteral("listComments"), bearer, [&ctx](RequestContext& rc) {
        const QString targetType = rc.requiredQuery(QStringLiteral("targetType"));
        const QString targetId = rc.requiredQuery(QStringLiteral("targetId"));
        const auto sort = rc.queryValue(QStringLiteral("sort"));
        // A bad sort is refused here, before the page token is read or the store is opened.
        const QString order = orderFor(sort, false);
        // The three-argument arg fills the places in a single pass, so a "%2" inside the client's
        // targetType stays as it is and is not replaced in turn.
        const QString scope = QStringLiteral("comments\x1f%1\x1f%2\x1f%3").arg(targetType, targetId, sort.value_or(QString()));
        const PageRequest page = readPageRequest(rc, ctx.pageTokens, scope);
        return ctx.store.run([&](QSqlDatabase& db) {
            requireTarget(db, targetType, targetId);
            // Only top-level comments are listed and counted; replies do not add to totalCount.
            return commentPage(ctx, rc, db, QStringLiteral("target_type = ? AND target_id = ? AND parent_id IS NULL"), {targetType, targetId},
                               order, page, scope, 2);
        });
    });

    router.json("GET", "/comments/([^/]+)/replies", QStringLiteral("listReplies"), bearer, [&ctx](RequestContext& rc) {
        const QString commentId = rc.pathParam(0);
        const auto sort = rc.queryValue(QStringLiteral("sort"));
        const QString order = orderFor(sort, true);
        const QString scope = QStringLiteral("replies\x1f%1\x1f%2").arg(commentId, sort.value_or(QString()));
        const PageRequest page = readPageRequest(rc, ctx.pageTokens, scope);
        return ctx.store.run([&](QSqlDatabase& db) {
            // Without this, an unknown comment would look like one that has no replies.
            if (!sql::scalar(db, QStringLiteral("SELECT 1 FROM comments WHERE id = ?"), {commentId}).isValid())
                throw HttpError::notFound(QStringLiteral("Comment not found"));
            return commentPage(ctx, rc, db, QStringLiteral("parent_id = ?"), {commentId}, order, page, scope, 1);
        });
    });

    // The text is kept as written; a reply makes its parent "updated".
    router.json("POST", "/comments", QStringLiteral("createComment"), bearer, [&ctx](RequestContext& rc) {
        const QJsonObject body = rc.jsonBody();
        const QString targetType = RequestContext::requiredString(body, QStringLiteral("targetType"));
        const QString targetId = RequestContext::requiredString(body, QStringLiteral("targetId"));
        const QString content = RequestContext::requiredString(body, QStringLiteral("content"));
        const auto parentId = RequestContext::optionalString(body, QStringLiteral("parentId"));
        // Trimmed for this test only: a text of nothing but blanks is refused, while blanks around
        // real text are stored.
        if (content.trimmed().isEmpty())
            throw HttpError::badRequest(QStringLiteral("content must not be empty"));
        // Counts grapheme clusters, so a letter with a combining accent is one character.
        // toNextBoundary gives -1 at the end of the text and stops the loop.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, content);
        int length = 0;
        while (finder.toNextBoundary() > 0)
            ++length;
        if (length > kMaxContent)
            throw HttpError::badRequest(QStringLiteral("content must be at most %1 characters").arg(kMaxContent));

        // One time serves the new comment, its parent and the reply sent back, so createdAt and
        // updatedAt are equal for a new comment.
        const qint64 now = ctx.clock.nowMs();
        const QString id = QStringLiteral("cm-") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        ctx.store.transaction([&](QSqlDatabase& db) {
            requireTarget(db, targetType, targetId);
            if (parentId) {
                QSqlQuery parent = sql::exec(db, QStringLiteral("SELECT target_type, target_id FROM comments WHERE id = ?"), {*parentId});
                if (!parent.next())
                    throw HttpError::notFound(QStringLiteral("Parent comment not found"));
                // A reply must be on the same comic as its parent, or a thread would spread over
                // two comics.
                if (parent.value(0).toString() != targetType || parent.value(1).toString() != targetId)
                    throw HttpError::badRequest(QStringLiteral("The parent comment belongs to another target"));
                // Only the direct parent is touched. A reply to a reply does not move the
                // top-level comment up in the list.
                sql::exec(db, QStringLiteral("UPDATE comments SET updated_at_ms = ? WHERE id = ?"), {now, *parentId});
            }
            // A missing parentId is bound as NULL, which is what the top-level list looks for.
            sql::exec(db,
                      QStringLiteral("INSERT INTO comments (id, target_type, target_id, user_id, parent_id, content, total_likes, total_tolimo,"
                                     " created_at_ms, updated_at_ms) VALUES (?, ?, ?, ?, ?, ?, 0, 0, ?, ?)"),
                      {id, targetType, targetId, rc.userId, parentId ? QVariant(*parentId) : QVariant(), content, now, now});
        });
        // Put together from the values just stored, without reading the row again. A top-level
        // comment has parentId as an explicit null, not as a missing key.
        return Reply{QJsonObject{
                         {QStringLiteral("id"), id},
                         {QStringLiteral("targetType"), targetType},
                         {QStringLiteral("targetId"), targetId},
                         {QStringLiteral("userId"), rc.userId},
                         {QStringLiteral("parentId"), parentId ? QJsonValue(*parentId) : QJsonValue(QJsonValue::Null)},
                         {QStringLiteral("content"), content},
                         {QStringLiteral("createdAt"), ServiceClock::iso(now)},
                         {QStringLiteral("updatedAt"), ServiceClock::iso(now)},
                     },
                     201, QStringLiteral("Comment posted")};
    });

    // Only the author may delete; the replies below go with the comment.
    router.json("DELETE", "/comments/([^/]+)", QStringLiteral("deleteComment"), bearer, [&ctx](RequestContext& rc) {
        const QString commentId = rc.pathParam(0);
        ctx.store.transaction([&](QSqlDatabase& db) {
            // One query gives both answers: no row means 404, and another user's comment means
            // 403.
            const QVariant author = sql::scalar(db, QStringLiteral("SELECT user_id FROM comments WHERE id = ?"), {commentId});
            if (!author.isValid())
                throw HttpError::notFound(QStringLiteral("Comment not found"));
            if (author.toString() != rc.userId)
                throw HttpError::forbidden(QStringLiteral("Only the author can delete a comment"));
            // Starts with the comment and keeps adding replies to what it has found. If B answers
            // A and C answers B, the set grows from A to A, B and then A, B, C. UNION drops ids
            // already found, so the walk comes to an end.
            const QString thread = QStringLiteral("WITH RECURSIVE thread(id) AS (SELECT ? UNION SELECT c.id FROM comments c JOIN thread t ON c.parent_id = t.id)");
            // The likes go first because the thread is found through the rows of comments. Once
            // those are deleted, the replies could no longer be traced and their likes would stay
            // behind.
            sql::exec(db, thread + QStringLiteral(" DELETE FROM comment_likes WHERE comment_id IN (SELECT id FROM thread)"), {commentId});
            sql::exec(db, thread + QStringLiteral(" DELETE FROM comments WHERE id IN (SELECT id FROM thread)"), {commentId});
        });
        return Reply{QJsonObject{{QStringLiteral("success"), true}}};
    });

    // Both verbs answer with the full like state, so a repeated request succeeds with changed set
    // to false.
    router.json("POST", "/comments/([^/]+)/like", QStringLiteral("likeComment"), bearer, [&ctx](RequestContext& rc) { return like(ctx, rc, true); });
    router.json("DELETE", "/comments/([^/]+)/like", QStringLiteral("unlikeComment"), bearer, [&ctx](RequestContext& rc) { return like(ctx, rc, false); });
}
