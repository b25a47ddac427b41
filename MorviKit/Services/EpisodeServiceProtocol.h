/*
 * Declares awaitable access to episodes, reader context and comic pages, independent of how they
 * are fetched.
 */
#pragma once

#include "MorviKit/Records/ComicPages.h"
#include "MorviKit/Records/Episodes.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace morvi {

class EpisodeServiceProtocol {
public:
    virtual ~EpisodeServiceProtocol() = default;

    /// `sortOrder` is free text, passed on as the caller wrote it.
    virtual QCoro::Task<EpisodesListData> listEpisodes(QString comicId, qint64 pageSize,
        std::optional<QString> pageToken, std::optional<QString> sortOrder)
        = 0;
    virtual QCoro::Task<Episode> getEpisode(QString id) = 0;
    // Both counts are plain signed numbers, and the interface itself sets no lower or upper limit
    // on them.
    virtual QCoro::Task<ReaderContext> getReaderContext(QString episodeId, qint64 beforeCount, qint64 afterCount) = 0;
    // Pages are looked up by episode id, not by comic id as in listEpisodes.
    virtual QCoro::Task<ComicPagesListData> getComicPages(QString episodeId, qint64 pageSize,
        std::optional<QString> pageToken)
        = 0;
};

} // namespace morvi
