/*
 * Declares the episode service that works through an API client; paging state stays with the
 * caller, who hands in the page token on every call.
 */
#pragma once

#include "MorviKit/Networking/APIClientProtocol.h"
#include "MorviKit/Services/EpisodeServiceProtocol.h"

#include <memory>

namespace morvi {

class EpisodeService final : public EpisodeServiceProtocol {
public:
    explicit EpisodeService(std::shared_ptr<APIClientProtocol> apiClient);

    QCoro::Task<EpisodesListData> listEpisodes(QString comicId, qint64 pageSize, std::optional<QString> pageToken,
        std::optional<QString> sortOrder) override;
    QCoro::Task<Episode> getEpisode(QString id) override;
    QCoro::Task<ReaderContext> getReaderContext(QString episodeId, qint64 beforeCount, qint64 afterCount) override;
    QCoro::Task<ComicPagesListData> getComicPages(QString episodeId, qint64 pageSize,
        std::optional<QString> pageToken) override;

private:
    // Shared with the requests in progress: each holds its own reference, so the service may go
    // first.
    std::shared_ptr<APIClientProtocol> m_apiClient;
};

} // namespace morvi
