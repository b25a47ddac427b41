/*
 * Declares the comic service that works through an API client. Overriding listComics hides the
 * shorter overloads of the base class by C++ name lookup. The using-declaration brings them back,
 * so a four-argument call on this type compiles too.
 */
#pragma once

#include "MorviKit/Networking/APIClientProtocol.h"
#include "MorviKit/Services/ComicServiceProtocol.h"

#include <memory>

namespace morvi {

class ComicService final : public ComicServiceProtocol {
public:
    explicit ComicService(std::shared_ptr<APIClientProtocol> apiClient);

    using ComicServiceProtocol::listComics;

    QCoro::Task<ComicsListData> listComics(qint64 pageSize, std::optional<QString> pageToken,
        std::optional<ComicSort> sort, std::optional<QString> category, std::optional<QStringList> tags,
        std::optional<QString> creatorId, std::optional<QString> author,
        std::optional<QString> translationTeam) override;
    QCoro::Task<ComicDetailData> getComic(QString id) override;
    QCoro::Task<QString> resolveComicId(QString publicReference) override;
    QCoro::Task<ComicLikeData> likeComic(QString id) override;
    QCoro::Task<ComicLikeData> unlikeComic(QString id) override;
    QCoro::Task<ComicTolimoData> tolimoComic(QString id) override;
    QCoro::Task<ComicTolimoData> untolimoComic(QString id) override;

private:
    // Every request copies this pointer into its own coroutine frame, which lets a reply arrive
    // after the service is gone.
    std::shared_ptr<APIClientProtocol> m_apiClient;
};

} // namespace morvi
