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
QJsonObject userState(QSqlDatabase& db, const QString& userId, const QString& comicId);

// The short code normalised ("MC" + 7 ASCII digits), or nothing.
std::optional<QString> normalizeMorCode(const QString& text);

} // namespace records
