#pragma once

#include "MorviKit/Records/Comics.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace morvi {

class ComicServiceProtocol {
public:
    virtual ~ComicServiceProtocol() = default;

    /// An absent or empty `tags` list sends no tag filter.
    virtual QCoro::Task<ComicsListData> listComics(qint64 pageSize, std::optional<QString> pageToken,
        std::optional<ComicSort> sort, std::optional<QString> category, std::optional<QStringList> tags,
        std::optional<QString> creatorId, std::optional<QString> author, std::optional<QString> translationTeam)
        = 0;
    virtual QCoro::Task<ComicDetailData> getComic(QString id) = 0;
    /// The comic id behind a reference that is either an id or a short comic code. Only a code
    /// costs a request; anything else comes back trimmed, as the id.
    virtual QCoro::Task<QString> resolveComicId(QString publicReference) = 0;
    virtual QCoro::Task<ComicLikeData> likeComic(QString id) = 0;
    virtual QCoro::Task<ComicLikeData> unlikeComic(QString id) = 0;
    virtual QCoro::Task<ComicTolimoData> tolimoComic(QString id) = 0;
    virtual QCoro::Task<ComicTolimoData> untolimoComic(QString id) = 0;

    // Shorter forms with the trailing filters absent. Deliberately not virtual: whatever the
    // implementation, they end in its full listComics.
    QCoro::Task<ComicsListData> listComics(qint64 pageSize, std::optional<QString> pageToken,
        std::optional<ComicSort> sort, std::optional<QString> category)
    {
        return listComics(pageSize, std::move(pageToken), sort, std::move(category), std::nullopt, std::nullopt,
            std::nullopt, std::nullopt);
    }
    QCoro::Task<ComicsListData> listComics(qint64 pageSize, std::optional<QString> pageToken,
        std::optional<ComicSort> sort, std::optional<QString> category, std::optional<QStringList> tags)
    {
        return listComics(pageSize, std::move(pageToken), sort, std::move(category), std::move(tags), std::nullopt,
            std::nullopt, std::nullopt);
    }
    QCoro::Task<ComicsListData> listComics(qint64 pageSize, std::optional<QString> pageToken,
        std::optional<ComicSort> sort, std::optional<QString> category, std::optional<QStringList> tags,
        std::optional<QString> creatorId)
    {
        return listComics(pageSize, std::move(pageToken), sort, std::move(category), std::move(tags),
            std::move(creatorId), std::nullopt, std::nullopt);
    }
};

} // namespace morvi
