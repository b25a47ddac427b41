#pragma once

// Tags of the catalogue and a page of them.

#include "MorviKit/Core/Json.h"
#include "MorviKit/Records/APIResponse.h"

#include <QList>
#include <QString>

#include <optional>

namespace morvi {

struct Tag {
    QString id;
    QString title;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;

    static Tag decode(const json::ObjectReader& r);
    bool operator==(const Tag&) const = default; // over every field, not only the id
};

size_t qHash(const Tag& tag, size_t seed = 0);

struct TagsListData {
    QList<Tag> tags;
    std::optional<QString> nextPageToken;
    qint64 totalCount = 0;

    static TagsListData decode(const json::ObjectReader& r);
    bool operator==(const TagsListData&) const = default;
};

MORVI_EXTERN_PAYLOAD(TagsListData)

} // namespace morvi
