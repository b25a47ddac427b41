#include "Records.h"

#include "Clock.h"
#include "ServiceContext.h"
#include "Store.h"

#include <QJsonValue>

namespace records {

namespace {

QJsonValue optionalText(const QVariant& value)
{
    return value.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(value.toString());
}

QJsonValue optionalTime(const QVariant& ms)
{
    return ms.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(ServiceClock::iso(ms.toLongLong()));
}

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

const QString kEpisodeColumns = QStringLiteral("id, comic_id, title, pages_count, ep_order, created_at_ms, updated_at_ms");

} // namespace

std::optional<QJsonObject> comic(QSqlDatabase& db, const ServiceContext& ctx, const QString& comicId)
{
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
    QSqlQuery values = sql::exec(db,
                                 QStringLiteral("SELECT kind, value FROM comic_values WHERE comic_id = ? ORDER BY kind, position"),
                                 {comicId});
    while (values.next()) {
        const QString kind = values.value(0).toString();
        const QString value = values.value(1).toString();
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

QJsonArray comics(QSqlDatabase& db, const ServiceContext& ctx, const QStringList& comicIds)
{
    QJsonArray out;
    for (const QString& id : comicIds)
        if (const auto record = comic(db, ctx, id))
            out.append(*record);
    return out;
}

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
    QSqlQuery row = sql::exec(db, QStringLiteral("SELECT %1 FROM episodes WHERE id = ?").arg(kEpisodeColumns), {episodeId});
    if (!row.next())
        return std::nullopt;
    return episodeFromRow(row, ctx);
}

QJsonArray episodes(QSqlDatabase& db, const ServiceContext& ctx, const QString& comicId, bool descending, qint64 offset,
                    qint64 limit)
{
    QSqlQuery rows = sql::exec(db,
                               QStringLiteral("SELECT %1 FROM episodes WHERE comic_id = ? ORDER BY ep_order %2 LIMIT ? OFFSET ?")
                                   .arg(kEpisodeColumns, descending ? QStringLiteral("DESC") : QStringLiteral("ASC")),
                               {comicId, limit, offset});
    QJsonArray out;
    while (rows.next())
        out.append(episodeFromRow(rows, ctx));
    return out;
}

QJsonObject userState(QSqlDatabase& db, const QString& userId, const QString& comicId)
{
    const auto reacted = [&](const char* kind) {
        return sql::scalar(db, QStringLiteral("SELECT 1 FROM comic_reactions WHERE user_id = ? AND comic_id = ? AND kind = ?"),
                           {userId, comicId, QString::fromLatin1(kind)})
            .isValid();
    };
    const bool bookmarked =
        sql::scalar(db, QStringLiteral("SELECT 1 FROM bookmarks WHERE user_id = ? AND comic_id = ?"), {userId, comicId}).isValid();

    QJsonValue summary = QJsonValue::Null;
    QSqlQuery history = sql::exec(db,
                                  QStringLiteral("SELECT comic_id, episode_id, episode_order, episode_title, page_index, total_pages,"
                                                 " last_read_at_ms FROM reading_history WHERE user_id = ? AND comic_id = ?"),
                                  {userId, comicId});
    if (history.next()) {
        summary = QJsonObject{
            {QStringLiteral("comicId"), history.value(0).toString()},
            {QStringLiteral("episodeId"), history.value(1).toString()},
            {QStringLiteral("episodeOrder"), history.value(2).toLongLong()},
            {QStringLiteral("episodeTitle"), history.value(3).toString()},
            {QStringLiteral("pageIndex"), history.value(4).toLongLong()},
            {QStringLiteral("totalPages"), history.value(5).toLongLong()},
            {QStringLiteral("lastReadAt"), ServiceClock::iso(history.value(6).toLongLong())},
        };
    }
    return {
        {QStringLiteral("isLiked"), reacted("like")},
        {QStringLiteral("isBookmarked"), bookmarked},
        {QStringLiteral("isTolimo"), reacted("tolimo")},
        {QStringLiteral("readingHistorySummary"), summary},
    };
}

std::optional<QString> normalizeMorCode(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() < 3 || trimmed.size() > 9 || !trimmed.startsWith(QLatin1String("mc"), Qt::CaseInsensitive))
        return std::nullopt;
    const QString digits = trimmed.mid(2);
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return QStringLiteral("MC") + digits.rightJustified(7, QLatin1Char('0'));
}

} // namespace records
