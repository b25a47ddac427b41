/*
 * Builds JSON records from SQL rows, one lookup per record, and gives nullopt when the main row
 * does not exist. Records nest by calling each other: bookmarks and full history items embed
 * comicSummary, userState embeds a short history item, and a comment embeds its author through
 * user and its replies through itself. Row values are read by position, so a SELECT list and the
 * indexes used on it must change together. Apart from the version counter in reactionVersion, the
 * code only reads the database.
 */
#include "Records.h"

#include "Clock.h"
#include "ServiceContext.h"
#include "Store.h"

#include <QJsonValue>

#include <stdexcept>

namespace records {

namespace {

// Only SQL NULL becomes JSON null; an empty string stays an empty string.
QJsonValue optionalText(const QVariant& value)
{
    return value.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(value.toString());
}

// A stored 0 is a real time here and is formatted as such; only NULL becomes JSON null.
QJsonValue optionalTime(const QVariant& ms)
{
    return ms.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(ServiceClock::iso(ms.toLongLong()));
}

// Reads the current row, so the caller must have moved the query onto one with next() first. Both
// the single lookup and the list go through here, which keeps their records the same shape.
QJsonObject episodeFromRow(const QSqlQuery& row, const ServiceContext& ctx)
{
    // Columns: id, comic_id, title, pages_count, ep_order, created_at_ms, updated_at_ms
    const QString id = row.value(0).toString();
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("comicId"), row.value(1).toString()},
        {QStringLiteral("title"), row.value(2).toString()},
        {QStringLiteral("pagesCount"), row.value(3).toLongLong()},
        {QStringLiteral("order"), row.value(4).toLongLong()},
        {QStringLiteral("thumbnailUrl"), ctx.imageUrl(QStringLiteral("episodes/%1.jpg").arg(id))},
        {QStringLiteral("createdAt"), optionalTime(row.value(5))},
        {QStringLiteral("updatedAt"), optionalTime(row.value(6))},
    };
}

// The order is what episodeFromRow's indexes 0 to 6 rely on: a new column belongs at the end, or
// the indexes have to move with it. The names carry no table alias, so a query that joins another
// table with an `id` column could not use this list as it is.
const QString kEpisodeColumns = QStringLiteral("id, comic_id, title, pages_count, ep_order, created_at_ms, updated_at_ms");

} // namespace

std::optional<QJsonObject> comic(QSqlDatabase& db, const ServiceContext& ctx, const QString& comicId)
{
    // The two subqueries land in columns 11 and 12. Counting there rather than joining episodes
    // keeps the result at one row per comic. SUM over no rows is NULL in SQL, so COALESCE turns
    // the page total of a comic without episodes into 0.
    QSqlQuery row = sql::exec(db,
                              QStringLiteral("SELECT c.id, c.mor_code, c.title, c.description, c.finished, c.total_reads,"
                                             " c.total_bookmarks, c.total_likes, c.total_tolimo, c.created_at_ms, c.updated_at_ms,"
                                             " (SELECT COUNT(*) FROM episodes e WHERE e.comic_id = c.id),"
                                             " (SELECT COALESCE(SUM(pages_count), 0) FROM episodes e WHERE e.comic_id = c.id)"
                                             " FROM comics c WHERE c.id = ?"),
                              {comicId});
    if (!row.next())
        return std::nullopt;

    QJsonArray authors, teams, categories, tags, languages;
    // All value lists come from one query. Sorting by kind and then position means that each array
    // below is filled in its stored order.
    QSqlQuery values = sql::exec(db,
                                 QStringLiteral("SELECT kind, value FROM comic_values WHERE comic_id = ? ORDER BY kind, position"),
                                 {comicId});
    while (values.next()) {
        const QString kind = values.value(0).toString();
        const QString value = values.value(1).toString();
        // A row whose kind matches none of these names is skipped without an error, so a new kind
        // needs both a branch here and a key in the record.
        if (kind == QLatin1String("author"))
            authors.append(value);
        else if (kind == QLatin1String("team"))
            teams.append(value);
        else if (kind == QLatin1String("category"))
            categories.append(value);
        else if (kind == QLatin1String("tag"))
            tags.append(value);
        else if (kind == QLatin1String("language"))
            languages.append(value);
    }

    return QJsonObject{
        {QStringLiteral("id"), row.value(0).toString()},
        {QStringLiteral("morCode"), optionalText(row.value(1))},
        {QStringLiteral("title"), row.value(2).toString()},
        {QStringLiteral("authors"), authors},
        {QStringLiteral("description"), row.value(3).toString()},
        {QStringLiteral("translationTeams"), teams},
        {QStringLiteral("categories"), categories},
        {QStringLiteral("tags"), tags},
        {QStringLiteral("languages"), languages},
        {QStringLiteral("finished"), row.value(4).toBool()},
        {QStringLiteral("totalEpisodes"), row.value(11).toLongLong()},
        {QStringLiteral("totalPages"), row.value(12).toLongLong()},
        {QStringLiteral("totalReads"), row.value(5).toLongLong()},
        {QStringLiteral("totalBookmarks"), row.value(6).toLongLong()},
        {QStringLiteral("totalLikes"), row.value(7).toLongLong()},
        {QStringLiteral("totalTolimo"), row.value(8).toLongLong()},
        {QStringLiteral("thumbnailUrl"), ctx.imageUrl(QStringLiteral("covers/%1.jpg").arg(comicId))},
        {QStringLiteral("createdAt"), optionalTime(row.value(9))},
        {QStringLiteral("updatedAt"), optionalTime(row.value(10))},
    };
}

// Keeps the order of `comicIds`, and an id given twice appears twice. Ids without a comic are
// dropped, so the array can be shorter than the input and positions need not match. Each comic
// found costs two queries.
QJsonArray comics(QSqlDatabase& db, const ServiceContext& ctx, const QStringList& comicIds)
{
    QJsonArray out;
    for (const QString& id : comicIds)
        if (const auto record = comic(db, ctx, id))
            out.append(*record);
    return out;
}

// The creation time goes straight to ServiceClock::iso, so a NULL in that column would be read as
// 0 milliseconds, not written as null the way optionalTime does it. The same holds for the times
// of history items, folders, bookmarks and comments.
std::optional<QJsonObject> user(QSqlDatabase& db, const ServiceContext& ctx, const QString& userId)
{
    QSqlQuery row = sql::exec(db,
                              QStringLiteral("SELECT id, display_name, username, bio, avatar_path, created_at_ms FROM users WHERE id = ?"),
                              {userId});
    if (!row.next())
        return std::nullopt;
    return QJsonObject{
        {QStringLiteral("id"), row.value(0).toString()},
        {QStringLiteral("displayName"), row.value(1).toString()},
        {QStringLiteral("username"), row.value(2).toString()},
        {QStringLiteral("bio"), row.value(3).toString()},
        {QStringLiteral("avatarUrl"), ctx.imageUrl(row.value(4).toString())},
        {QStringLiteral("createdAt"), ServiceClock::iso(row.value(5).toLongLong())},
    };
}

std::optional<QJsonObject> episode(QSqlDatabase& db, const ServiceContext& ctx, const QString& episodeId)
{
    // Only the fixed column list is put into the SQL text; the id is bound as a value.
    QSqlQuery row = sql::exec(db, QStringLiteral("SELECT %1 FROM episodes WHERE id = ?").arg(kEpisodeColumns), {episodeId});
    if (!row.next())
        return std::nullopt;
    return episodeFromRow(row, ctx);
}

QJsonArray episodes(QSqlDatabase& db, const ServiceContext& ctx, const QString& comicId, bool descending, qint64 offset,
                    qint64 limit)
{
    // A sort direction cannot be a bound value, so it is inserted as one of two fixed words. The
    // bound values follow the order of the question marks, which puts limit before offset, the
    // reverse of the parameter list.
    QSqlQuery rows = sql::exec(db,
                               QStringLiteral("SELECT %1 FROM episodes WHERE comic_id = ? ORDER BY ep_order %2 LIMIT ? OFFSET ?")
                                   .arg(kEpisodeColumns, descending ? QStringLiteral("DESC") : QStringLiteral("ASC")),
                               {comicId, limit, offset});
    QJsonArray out;
    while (rows.next())
        out.append(episodeFromRow(rows, ctx));
    return out;
}

// Does not check that the user or the comic exists: without matching rows the flags are false and
// the history summary is null.
QJsonObject userState(QSqlDatabase& db, const ServiceContext& ctx, const QString& userId, const QString& comicId)
{
    // The query selects the constant 1, so only the presence of a row matters: a valid QVariant
    // means that the reaction is set, an invalid one that it is not.
    const auto reacted = [&](const char* kind) {
        return sql::scalar(db, QStringLiteral("SELECT 1 FROM comic_reactions WHERE user_id = ? AND comic_id = ? AND kind = ?"),
                           {userId, comicId, QString::fromLatin1(kind)})
            .isValid();
    };
    const bool bookmarked =
        sql::scalar(db, QStringLiteral("SELECT 1 FROM bookmarks WHERE user_id = ? AND comic_id = ?"), {userId, comicId}).isValid();

    // Passing true leaves out the times and the embedded comic, and so also saves the queries of
    // comicSummary.
    const auto summary = readingHistoryItem(db, ctx, userId, comicId, true);
    return {
        {QStringLiteral("isLiked"), reacted("like")},
        {QStringLiteral("isBookmarked"), bookmarked},
        {QStringLiteral("isTolimo"), reacted("tolimo")},
        {QStringLiteral("readingHistorySummary"), summary ? QJsonValue(*summary) : QJsonValue(QJsonValue::Null)},
    };
}

// A lighter form of comic for embedding: it reads the title and two value lists and leaves out the
// episode totals. The title query also serves as the test that the comic exists.
std::optional<QJsonObject> comicSummary(QSqlDatabase& db, const ServiceContext& ctx, const QString& comicId)
{
    const QVariant title = sql::scalar(db, QStringLiteral("SELECT title FROM comics WHERE id = ?"), {comicId});
    if (!title.isValid())
        return std::nullopt;
    QJsonArray authors, tags;
    QSqlQuery values = sql::exec(db,
                                 QStringLiteral("SELECT kind, value FROM comic_values WHERE comic_id = ? AND kind IN ('author', 'tag')"
                                                " ORDER BY kind, position"),
                                 {comicId});
    // The SQL lets only 'author' and 'tag' through, so whatever is not an author is a tag. Another
    // kind added to the IN list would end up among the tags unless this choice is changed too.
    while (values.next())
        (values.value(0).toString() == QLatin1String("author") ? authors : tags).append(values.value(1).toString());
    return QJsonObject{
        {QStringLiteral("title"), title.toString()},
        {QStringLiteral("authors"), authors},
        {QStringLiteral("tags"), tags},
        {QStringLiteral("thumbnailUrl"), ctx.imageUrl(QStringLiteral("covers/%1.jpg").arg(comicId))},
    };
}

// The episode's order and title come from the history row itself, not from the episodes table. An
// item can therefore be built even when the episode has no row there, and it shows the values
// stored with the history entry. Only the first matching row is read, which assumes one entry per
// user and comic.
std::optional<QJsonObject> readingHistoryItem(QSqlDatabase& db, const ServiceContext& ctx, const QString& userId,
                                              const QString& comicId, bool summaryOnly)
{
    QSqlQuery row = sql::exec(db,
                              QStringLiteral("SELECT episode_id, episode_order, episode_title, page_index, total_pages, last_read_at_ms,"
                                             " created_at_ms, updated_at_ms FROM reading_history WHERE user_id = ? AND comic_id = ?"),
                              {userId, comicId});
    if (!row.next())
        return std::nullopt;
    QJsonObject item{
        {QStringLiteral("comicId"), comicId},
        {QStringLiteral("episodeId"), row.value(0).toString()},
        {QStringLiteral("episodeOrder"), row.value(1).toLongLong()},
        {QStringLiteral("episodeTitle"), row.value(2).toString()},
        {QStringLiteral("pageIndex"), row.value(3).toLongLong()},
        {QStringLiteral("totalPages"), row.value(4).toLongLong()},
        {QStringLiteral("lastReadAt"), ServiceClock::iso(row.value(5).toLongLong())},
    };
    if (!summaryOnly) {
        item.insert(QStringLiteral("createdAt"), ServiceClock::iso(row.value(6).toLongLong()));
        item.insert(QStringLiteral("updatedAt"), ServiceClock::iso(row.value(7).toLongLong()));
        // A history entry outlives its comic: if the comic has no row, the item is still returned
        // with "comic" set to null.
        const auto summary = comicSummary(db, ctx, comicId);
        item.insert(QStringLiteral("comic"), summary ? QJsonValue(*summary) : QJsonValue(QJsonValue::Null));
    }
    return item;
}

// The user id is part of the condition, so another user's folder gives the same empty result as an
// id that does not exist.
std::optional<QJsonObject> folder(QSqlDatabase& db, const QString& userId, const QString& folderId)
{
    QSqlQuery row = sql::exec(db,
                              QStringLiteral("SELECT id, name, is_default, created_at_ms, updated_at_ms FROM bookmark_folders"
                                             " WHERE user_id = ? AND id = ?"),
                              {userId, folderId});
    if (!row.next())
        return std::nullopt;
    return QJsonObject{
        {QStringLiteral("id"), row.value(0).toString()},
        {QStringLiteral("name"), row.value(1).toString()},
        {QStringLiteral("isDefault"), row.value(2).toBool()},
        {QStringLiteral("createdAt"), ServiceClock::iso(row.value(3).toLongLong())},
        {QStringLiteral("updatedAt"), ServiceClock::iso(row.value(4).toLongLong())},
    };
}

// Looked up by user and comic, not by the bookmark's own id. As in a history item, a comic without
// a row leaves "comic" null and does not suppress the bookmark.
std::optional<QJsonObject> bookmark(QSqlDatabase& db, const ServiceContext& ctx, const QString& userId, const QString& comicId)
{
    QSqlQuery row = sql::exec(db,
                              QStringLiteral("SELECT id, folder_id, created_at_ms, updated_at_ms FROM bookmarks WHERE user_id = ? AND comic_id = ?"),
                              {userId, comicId});
    if (!row.next())
        return std::nullopt;
    const auto summary = comicSummary(db, ctx, comicId);
    return QJsonObject{
        {QStringLiteral("id"), row.value(0).toString()},
        {QStringLiteral("comicId"), comicId},
        {QStringLiteral("folderId"), row.value(1).toString()},
        {QStringLiteral("createdAt"), ServiceClock::iso(row.value(2).toLongLong())},
        {QStringLiteral("updatedAt"), ServiceClock::iso(row.value(3).toLongLong())},
        {QStringLiteral("comic"), summary ? QJsonValue(*summary) : QJsonValue(QJsonValue::Null)},
    };
}

// Calls itself for the reply previews with `depth` lowered by one, which ends the recursion. With
// depth 2 a comment shows up to 3 replies, each of those up to 3 of its own, and that last level
// has depth 0: at most 1 + 3 + 9 = 13 comments, each with its own queries. At depth 0
// "latestReplies" is null, meaning not loaded, while an empty array means that there are no
// replies.
std::optional<QJsonObject> comment(QSqlDatabase& db, const ServiceContext& ctx, const QString& viewerId, const QString& commentId,
                                   int depth)
{
    constexpr int kReplyPreview = 3;
    // The viewer's id is bound first because its question mark, in the EXISTS clause, stands
    // before the one in the WHERE clause. The reply count covers all direct replies, not just
    // those in the preview, and no deeper ones.
    QSqlQuery row = sql::exec(db,
                              QStringLiteral("SELECT c.target_type, c.target_id, c.user_id, c.parent_id, c.content, c.created_at_ms,"
                                             " c.updated_at_ms, c.total_likes, c.total_tolimo,"
                                             " (SELECT COUNT(*) FROM comments r WHERE r.parent_id = c.id),"
                                             " EXISTS (SELECT 1 FROM comment_likes l WHERE l.comment_id = c.id AND l.user_id = ?)"
                                             " FROM comments c WHERE c.id = ?"),
                              {viewerId, commentId});
    if (!row.next())
        return std::nullopt;
    // A missing comment is a normal empty result, but a missing author means inconsistent data and
    // throws. As replies are built by the same function, one such reply makes the whole call fail.
    const auto author = user(db, ctx, row.value(2).toString());
    if (!author)
        throw std::runtime_error("comment without author");

    QJsonValue latest = QJsonValue::Null;
    if (depth > 0) {
        // The newest replies, shown oldest first as a thread reads.
        QSqlQuery replies = sql::exec(db,
                                      QStringLiteral("SELECT id FROM comments WHERE parent_id = ?"
                                                     " ORDER BY created_at_ms DESC, rowid DESC LIMIT ?"),
                                      {commentId, kReplyPreview});
        // The query yields newest first and prepend reverses that: replies 5, 4, 3 become 3, 4, 5.
        // Sorting ascending in SQL instead would make LIMIT pick the oldest replies. For equal
        // times the higher rowid counts as newer.
        QStringList ids;
        while (replies.next())
            ids.prepend(replies.value(0).toString());
        QJsonArray list;
        for (const QString& id : ids)
            if (const auto reply = comment(db, ctx, viewerId, id, depth - 1))
                list.append(*reply);
        latest = list;
    }
    return QJsonObject{
        {QStringLiteral("id"), commentId},
        {QStringLiteral("targetType"), row.value(0).toString()},
        {QStringLiteral("targetId"), row.value(1).toString()},
        {QStringLiteral("user"), *author},
        {QStringLiteral("parentId"), optionalText(row.value(3))},
        {QStringLiteral("content"), row.value(4).toString()},
        {QStringLiteral("createdAt"), ServiceClock::iso(row.value(5).toLongLong())},
        {QStringLiteral("updatedAt"), ServiceClock::iso(row.value(6).toLongLong())},
        {QStringLiteral("totalLikes"), row.value(7).toLongLong()},
        {QStringLiteral("totalReplies"), row.value(9).toLongLong()},
        {QStringLiteral("latestReplies"), latest},
        {QStringLiteral("isLiked"), row.value(10).toBool()},
        // No operation sets a reader's tolimo on a comment; only the seeded count exists.
        {QStringLiteral("isTolimo"), false},
        {QStringLiteral("totalTolimo"), row.value(8).toLongLong()},
    };
}

// The first raise inserts version 1, and each later one adds 1 to the existing row; the conflict
// clause needs a unique key over the three id columns. The value is read back by a second
// statement, so another writer between the two could make this return a later version than its
// own. Without `raise` nothing is written, and a missing row reads as 0.
qint64 reactionVersion(QSqlDatabase& db, const QString& userId, const QString& kind, const QString& targetId, bool raise)
{
    if (raise)
        sql::exec(db,
                  QStringLiteral("INSERT INTO reaction_versions (user_id, target_kind, target_id, version) VALUES (?, ?, ?, 1)"
                                 " ON CONFLICT (user_id, target_kind, target_id) DO UPDATE SET version = version + 1"),
                  {userId, kind, targetId});
    return sql::scalar(db,
                       QStringLiteral("SELECT version FROM reaction_versions WHERE user_id = ? AND target_kind = ? AND target_id = ?"),
                       {userId, kind, targetId})
        .toLongLong();
}

// Accepts "mc" in either case followed by 1 to 7 digits, with spaces around it ignored. For
// example " mc42 " is trimmed to 4 characters, leaves the digits "42", and gives "MC0000042".
std::optional<QString> normalizeMorCode(const QString& text)
{
    const QString trimmed = text.trimmed();
    // The limits are the 2 letters plus 1 to 7 digits. The upper one matters for the padding
    // below, since rightJustified would leave a longer number at its full length.
    if (trimmed.size() < 3 || trimmed.size() > 9 || !trimmed.startsWith(QLatin1String("mc"), Qt::CaseInsensitive))
        return std::nullopt;
    const QString digits = trimmed.mid(2);
    // Compares with '0' and '9' because QChar::isDigit would also accept digits of other scripts.
    // A space or sign after the prefix is refused here too.
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return QStringLiteral("MC") + digits.rightJustified(7, QLatin1Char('0'));
}

} // namespace records
