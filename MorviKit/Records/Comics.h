#pragma once

// Comics as the service describes them: the comic itself, its detail payload, a page of comics,
// the answers to the two reactions, and the order a comic list is asked for in.

#include "MorviKit/Core/Json.h"
#include "MorviKit/Records/APIResponse.h"
#include "MorviKit/Records/EnumStrings.h"
#include "MorviKit/Records/ReadingHistory.h"

#include <QList>
#include <QString>

#include <optional>

namespace morvi {

/// One comic. The only lenient record: a missing or null field takes its default, but a value of
/// the wrong JSON type still fails, so a broken reply is never passed off as an empty comic.
struct Comic {
    QString id;
    std::optional<QString> morCode; // as stored by the service, not normalised
    QString title;
    QList<QString> authors;
    QString description;
    QList<QString> translationTeams;
    QList<QString> categories;
    QList<QString> tags;
    QList<QString> languages;
    bool finished = false;
    qint64 totalEpisodes = 0;
    qint64 totalPages = 0;
    qint64 totalReads = 0;
    qint64 totalBookmarks = 0;
    qint64 totalLikes = 0;
    qint64 totalTolimo = 0;
    QString thumbnailUrl;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;

    /// The stored code in canonical form; absent when there is none or it is not a valid code.
    /// Worked out on every call.
    std::optional<QString> normalizedMorCode() const;
    /// What a share link ends with: the canonical code when there is one, else the id.
    QString publicComicReference() const;

    static Comic decode(const json::ObjectReader& r);
    // Screens detect changes by this: a comic with one counter changed is a different value.
    bool operator==(const Comic&) const = default;
};

size_t qHash(const Comic& comic, size_t seed = 0);

/// The uploader shown on a comic's page; every field is required.
struct Creator {
    QString id;
    QString displayName;
    QString username;
    QString bio;
    QString avatarUrl;
    QString createdAt;

    static Creator decode(const json::ObjectReader& r);
    bool operator==(const Creator&) const = default;
};

/// The signed-in user's relation to one comic.
struct UserState {
    bool isLiked = false;
    bool isBookmarked = false;
    bool isTolimo = false;
    std::optional<ReadingHistorySummary> readingHistorySummary;

    static UserState decode(const json::ObjectReader& r);
    bool operator==(const UserState&) const = default;
};

struct ComicDetailData {
    Comic comic;
    Creator creator;
    UserState userState;

    static ComicDetailData decode(const json::ObjectReader& r);
    bool operator==(const ComicDetailData&) const = default;
};

struct ComicsListData {
    QList<Comic> comics;
    std::optional<QString> nextPageToken;
    qint64 totalCount = 0;

    static ComicsListData decode(const json::ObjectReader& r);
    bool operator==(const ComicsListData&) const = default;
};

struct ComicLikeData {
    QString comicId;
    bool isLiked = false;
    bool changed = false;
    qint64 stateVersion = 0;

    static ComicLikeData decode(const json::ObjectReader& r);
    bool operator==(const ComicLikeData&) const = default;
};

struct ComicTolimoData {
    QString comicId;
    QString reactionType;
    bool isActive = false;
    bool changed = false;
    qint64 stateVersion = 0;

    static ComicTolimoData decode(const json::ObjectReader& r);
    bool operator==(const ComicTolimoData&) const = default;
};

/// The order of a comic list, sent as the "sort" query value.
enum class ComicSort { latest, updated, mostRead, mostBookmarked, mostLiked };

template <>
struct EnumStrings<ComicSort> {
    static constexpr std::array<std::pair<ComicSort, const char*>, 5> cases { {
        { ComicSort::latest, "latest" },
        { ComicSort::updated, "updated" },
        { ComicSort::mostRead, "most_read" },
        { ComicSort::mostBookmarked, "most_bookmarked" },
        { ComicSort::mostLiked, "most_liked" },
    } };
    static constexpr bool listsAllCases = false;
};

inline size_t qHash(ComicSort value, size_t seed = 0) noexcept { return hashByString(value, seed); }

MORVI_EXTERN_PAYLOAD(ComicTolimoData)
MORVI_EXTERN_PAYLOAD(ComicLikeData)
MORVI_EXTERN_PAYLOAD(ComicsListData)
MORVI_EXTERN_PAYLOAD(ComicDetailData)

} // namespace morvi
