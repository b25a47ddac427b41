#pragma once

// The page images of one episode.

#include "MorviKit/Core/Json.h"
#include "MorviKit/Records/APIResponse.h"

#include <QList>
#include <QString>

#include <optional>

namespace morvi {

struct ComicPage {
    QString id;
    QString episodeId;
    std::optional<QString> comicId;
    QString mediaUrl;
    // As the service reports them; a missing size stays unknown and is never read as 0, so the
    // reader does not reserve a zero-height row for it.
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<qint64> fileSize;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;

    static ComicPage decode(const json::ObjectReader& r);
    bool operator==(const ComicPage&) const = default;
};

size_t qHash(const ComicPage& page, size_t seed = 0);

/// One page of an episode's images. It carries no total count; one sent anyway is ignored.
struct ComicPagesListData {
    QList<ComicPage> pages;
    std::optional<QString> nextPageToken;

    static ComicPagesListData decode(const json::ObjectReader& r);
    bool operator==(const ComicPagesListData&) const = default;
};

MORVI_EXTERN_PAYLOAD(ComicPagesListData)

} // namespace morvi
