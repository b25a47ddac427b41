#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>

#include <optional>

struct ServiceContext;

// Database rows as the JSON records of the wire format. Keys are the field
// names exactly; optional fields without a value are written as null.
// All functions expect the caller to hold the store lock.
namespace records {

std::optional<QJsonObject> comic(QSqlDatabase& db, const ServiceContext& ctx, const QString& comicId);
QJsonArray comics(QSqlDatabase& db, const ServiceContext& ctx, const QStringList& comicIds);

// {id, displayName, username, bio, avatarUrl, createdAt}: User, Creator and
// CommentUser share this shape.
std::optional<QJsonObject> user(QSqlDatabase& db, const ServiceContext& ctx, const QString& userId);

std::optional<QJsonObject> episode(QSqlDatabase& db, const ServiceContext& ctx, const QString& episodeId);
// Episodes of one comic ordered by their number, within [offset, offset+limit).
QJsonArray episodes(QSqlDatabase& db, const ServiceContext& ctx, const QString& comicId, bool descending, qint64 offset,
                    qint64 limit);

// The signed-in user's relation to one comic.
QJsonObject userState(QSqlDatabase& db, const ServiceContext& ctx, const QString& userId, const QString& comicId);

// {title, authors, tags, thumbnailUrl}: the comic summary inside a bookmark or a history entry.
std::optional<QJsonObject> comicSummary(QSqlDatabase& db, const ServiceContext& ctx, const QString& comicId);

// The user's reading-history entry for one comic: the full item with its times and comic
// summary, or with `summaryOnly` just the seven fields of a summary.
std::optional<QJsonObject> readingHistoryItem(QSqlDatabase& db, const ServiceContext& ctx, const QString& userId,
                                              const QString& comicId, bool summaryOnly = false);

std::optional<QJsonObject> folder(QSqlDatabase& db, const QString& userId, const QString& folderId);
std::optional<QJsonObject> bookmark(QSqlDatabase& db, const ServiceContext& ctx, const QString& userId, const QString& comicId);

// One comment as the caller sees it (isLiked), with up to `replyPreview` latest replies, each
// carrying its own preview while `depth` allows.
std::optional<QJsonObject> comment(QSqlDatabase& db, const ServiceContext& ctx, const QString& viewerId, const QString& commentId,
                                   int depth = 2);

// Raises the version of a user's reaction state on one target and returns the new value; or
// returns the current one (0 when none) without `raise`.
qint64 reactionVersion(QSqlDatabase& db, const QString& userId, const QString& kind, const QString& targetId, bool raise);

// The short code normalised ("MC" + 7 ASCII digits), or nothing.
std::optional<QString> normalizeMorCode(const QString& text);

} // namespace records
