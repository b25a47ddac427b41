#pragma once

// The reading history: where the user stopped in a comic, the history entries and their pages,
// and the one body of this area that the client sends, the upsert.

#include "MorviKit/Core/Json.h"
#include "MorviKit/Records/APIResponse.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace morvi {

/// The last reading position in one comic.
struct ReadingHistorySummary {
    QString comicId;
    QString episodeId;
    qint64 episodeOrder = 0;
    QString episodeTitle;
    qint64 pageIndex = 0; // from 0
    qint64 totalPages = 0;
    QString lastReadAt; // passed through as the service sends it

    /// comicId + ":" + episodeId, unescaped; the same for an item of the same pair.
    QString id() const;

    static ReadingHistorySummary decode(const json::ObjectReader& r);
    bool operator==(const ReadingHistorySummary&) const = default;
};

struct ReadingHistoryComic {
    QString title;
    QList<QString> authors;
    QList<QString> tags;
    QString thumbnailUrl;

    static ReadingHistoryComic decode(const json::ObjectReader& r);
    bool operator==(const ReadingHistoryComic&) const = default;
};

/// One entry of the history.
struct ReadingHistoryItem {
    QString comicId;
    QString episodeId;
    qint64 episodeOrder = 0;
    QString episodeTitle;
    qint64 pageIndex = 0;
    qint64 totalPages = 0;
    QString lastReadAt;
    QString createdAt;
    QString updatedAt;
    std::optional<ReadingHistoryComic> comic;

    /// comicId + ":" + episodeId, unescaped: a colon inside either id can make two pairs collide.
    QString id() const;

    static ReadingHistoryItem decode(const json::ObjectReader& r);
    bool operator==(const ReadingHistoryItem&) const = default;
};

struct ReadingHistoriesListData {
    QList<ReadingHistoryItem> readingHistories;
    std::optional<QString> nextPageToken;
    qint64 totalCount = 0;

    static ReadingHistoriesListData decode(const json::ObjectReader& r);
    bool operator==(const ReadingHistoriesListData&) const = default;
};

struct ReadingHistoryDeleteAction {
    bool success = false;
    qint64 deletedCount = 0;

    static ReadingHistoryDeleteAction decode(const json::ObjectReader& r);
    bool operator==(const ReadingHistoryDeleteAction&) const = default;
};

/// The body of an upsert; the comic is named in the request path.
struct UpsertReadingHistoryPayload {
    QString episodeId;
    qint64 episodeOrder = 0;
    QString episodeTitle;
    qint64 pageIndex = 0;
    qint64 totalPages = 0;
    std::optional<qint64> clientTsMs; // epoch milliseconds; left out of the JSON when absent

    QJsonObject toJson() const;
    bool operator==(const UpsertReadingHistoryPayload&) const = default;
};

MORVI_EXTERN_PAYLOAD(ReadingHistoryDeleteAction)
MORVI_EXTERN_PAYLOAD(ReadingHistorySummary)
MORVI_EXTERN_PAYLOAD(ReadingHistoryItem)
MORVI_EXTERN_PAYLOAD(ReadingHistoriesListData)

} // namespace morvi
