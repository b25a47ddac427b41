#pragma once

// A comic's episodes, one page of them, and the neighbourhood of the episode being read.

#include "MorviKit/Core/Json.h"
#include "MorviKit/Records/APIResponse.h"

#include <QList>
#include <QString>

#include <optional>

namespace morvi {

struct Episode {
    QString id;
    QString comicId;
    QString title;
    qint64 pagesCount = 0;
    qint64 order = 0; // the episode's number within the comic
    QString thumbnailUrl;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;

    static Episode decode(const json::ObjectReader& r);
    // Over every field: a refreshed episode with a new title or page count is a change.
    bool operator==(const Episode&) const = default;
};

size_t qHash(const Episode& episode, size_t seed = 0);

struct EpisodesListData {
    QList<Episode> episodes;
    std::optional<QString> nextPageToken;
    qint64 totalCount = 0;

    static EpisodesListData decode(const json::ObjectReader& r);
    bool operator==(const EpisodesListData&) const = default;
};

/// The episode opened in the reader and the episodes around it.
struct ReaderContext {
    Episode currentEpisode;
    QList<Episode> episodes;
    qint64 totalCount = 0;
    qint64 currentOrder = 0;
    std::optional<QString> prevEpisodeId; // absent on the first episode
    std::optional<QString> nextEpisodeId; // absent on the last episode

    static ReaderContext decode(const json::ObjectReader& r);
    bool operator==(const ReaderContext&) const = default;
};

MORVI_EXTERN_PAYLOAD(ReaderContext)
MORVI_EXTERN_PAYLOAD(EpisodesListData)
MORVI_EXTERN_PAYLOAD(Episode)

} // namespace morvi
