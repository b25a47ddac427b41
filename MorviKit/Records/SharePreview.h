#pragma once

// What a short comic code resolves to. Unlike Comic, every non-optional field is required.

#include "MorviKit/Core/Json.h"
#include "MorviKit/Records/APIResponse.h"

#include <QList>
#include <QString>

#include <optional>

namespace morvi {

struct ComicSharePreview {
    QString comicId;
    std::optional<QString> morCode;
    QString title;
    QList<QString> authors;
    QString thumbnailUrl;

    static ComicSharePreview decode(const json::ObjectReader& r);
    bool operator==(const ComicSharePreview&) const = default;
};

MORVI_EXTERN_PAYLOAD(ComicSharePreview)

} // namespace morvi
