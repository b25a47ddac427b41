#pragma once

// Categories of the catalogue and a page of them.

#include "MorviKit/Core/Json.h"
#include "MorviKit/Records/APIResponse.h"

#include <QList>
#include <QString>

#include <optional>

namespace morvi {

struct Category {
    QString id;
    QString title;
    QString description; // may be empty, never missing
    QString thumbnailUrl;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;

    static Category decode(const json::ObjectReader& r);
    // Over every field: a renamed category is a changed value, not the same one.
    bool operator==(const Category&) const = default;
};

size_t qHash(const Category& category, size_t seed = 0);

struct CategoriesListData {
    QList<Category> categories;
    std::optional<QString> nextPageToken;
    qint64 totalCount = 0;

    static CategoriesListData decode(const json::ObjectReader& r);
    bool operator==(const CategoriesListData&) const = default;
};

MORVI_EXTERN_PAYLOAD(CategoriesListData)

} // namespace morvi
