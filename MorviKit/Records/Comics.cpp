/*
 * Decodes comics in lists and in detail, along with the creator, the reader's own state and the
 * results of reactions. A Comic needs only its id and title, and its other fields fall back to
 * defaults or stay unset, whereas the records around it are mostly strict. The file also picks the
 * reference by which a comic is named publicly and hashes comics by content.
 */
#include "MorviKit/Records/Comics.h"

#include "MorviKit/Records/MorCode.h"
#include "MorviKit/Records/RecordHash.h"

namespace morvi {

Comic Comic::decode(const json::ObjectReader& r)
{
    // Declared order, so the first broken field is the one reported.
    Comic out;
    out.id = r.required<QString>("id");
    // Kept as received; normalizedMorCode() does the normalizing on each call.
    out.morCode = r.optional<QString>("morCode");
    out.title = r.required<QString>("title");
    // From here to thumbnailUrl a missing field takes the given default, so a sparse entry does
    // not fail the whole list it came in.
    out.authors = r.valueOr<QList<QString>>("authors", {});
    out.description = r.valueOr<QString>("description", {});
    out.translationTeams = r.valueOr<QList<QString>>("translationTeams", {});
    out.categories = r.valueOr<QList<QString>>("categories", {});
    out.tags = r.valueOr<QList<QString>>("tags", {});
    out.languages = r.valueOr<QList<QString>>("languages", {});
    out.finished = r.valueOr<bool>("finished", false);
    // After decoding, a total of 0 may mean a real zero or a field that was not sent.
    out.totalEpisodes = r.valueOr<qint64>("totalEpisodes", 0);
    out.totalPages = r.valueOr<qint64>("totalPages", 0);
    out.totalReads = r.valueOr<qint64>("totalReads", 0);
    out.totalBookmarks = r.valueOr<qint64>("totalBookmarks", 0);
    out.totalLikes = r.valueOr<qint64>("totalLikes", 0);
    out.totalTolimo = r.valueOr<qint64>("totalTolimo", 0);
    out.thumbnailUrl = r.valueOr<QString>("thumbnailUrl", {});
    out.createdAt = r.optional<QString>("createdAt");
    out.updatedAt = r.optional<QString>("updatedAt");
    return out;
}

// Gives no value when the comic has no code; otherwise the result is that of MorCode::normalize.
std::optional<QString> Comic::normalizedMorCode() const
{
    if (!morCode)
        return std::nullopt;
    return MorCode::normalize(*morCode);
}

// Prefers the normalized code and falls back to the id, which decoding guarantees to be present,
// whenever normalizedMorCode() yields nothing.
QString Comic::publicComicReference() const
{
    return normalizedMorCode().value_or(id);
}

// Takes in the counters as well, so a comic fetched again with one more read is expected to hash
// differently. Code that needs a stable key for the same comic should use its id.
size_t qHash(const Comic& c, size_t seed)
{
    return qHashMulti(seed, c.id, hashing::optional(c.morCode), c.title, c.authors, c.description,
        c.translationTeams, c.categories, c.tags, c.languages, c.finished, c.totalEpisodes,
        c.totalPages, c.totalReads, c.totalBookmarks, c.totalLikes, c.totalTolimo, c.thumbnailUrl,
        hashing::optional(c.createdAt), hashing::optional(c.updatedAt));
}

Creator Creator::decode(const json::ObjectReader& r)
{
    Creator out;
    out.id = r.required<QString>("id");
    out.displayName = r.required<QString>("displayName");
    out.username = r.required<QString>("username");
    out.bio = r.required<QString>("bio");
    out.avatarUrl = r.required<QString>("avatarUrl");
    out.createdAt = r.required<QString>("createdAt");
    return out;
}

UserState UserState::decode(const json::ObjectReader& r)
{
    UserState out;
    out.isLiked = r.required<bool>("isLiked");
    out.isBookmarked = r.required<bool>("isBookmarked");
    out.isTolimo = r.required<bool>("isTolimo");
    // The three flags must be there, but a summary of the reading history is optional.
    out.readingHistorySummary = r.optional<ReadingHistorySummary>("readingHistorySummary");
    return out;
}

// All three parts are required: a broken creator or user state fails the whole detail, even if the
// comic itself is fine.
ComicDetailData ComicDetailData::decode(const json::ObjectReader& r)
{
    ComicDetailData out;
    out.comic = r.required<Comic>("comic");
    out.creator = r.required<Creator>("creator");
    out.userState = r.required<UserState>("userState");
    return out;
}

ComicsListData ComicsListData::decode(const json::ObjectReader& r)
{
    ComicsListData out;
    out.comics = r.required<QList<Comic>>("comics");
    out.nextPageToken = r.optional<QString>("nextPageToken");
    out.totalCount = r.required<qint64>("totalCount");
    return out;
}

ComicLikeData ComicLikeData::decode(const json::ObjectReader& r)
{
    ComicLikeData out;
    out.comicId = r.required<QString>("comicId");
    out.isLiked = r.required<bool>("isLiked");
    out.changed = r.required<bool>("changed");
    // Stored as sent; nothing here compares it with an earlier version.
    out.stateVersion = r.required<qint64>("stateVersion");
    return out;
}

ComicTolimoData ComicTolimoData::decode(const json::ObjectReader& r)
{
    ComicTolimoData out;
    out.comicId = r.required<QString>("comicId");
    // Kept as text rather than an enum, so decoding accepts any string as the reaction type.
    out.reactionType = r.required<QString>("reactionType");
    out.isActive = r.required<bool>("isActive");
    out.changed = r.required<bool>("changed");
    out.stateVersion = r.required<qint64>("stateVersion");
    return out;
}

MORVI_INSTANTIATE_PAYLOAD(ComicTolimoData)
MORVI_INSTANTIATE_PAYLOAD(ComicLikeData)
MORVI_INSTANTIATE_PAYLOAD(ComicsListData)
MORVI_INSTANTIATE_PAYLOAD(ComicDetailData)

} // namespace morvi
