#pragma once

// Search: a page of results with optional facet counts, autocomplete suggestions, the facet lists
// of the filter panel, and the filters and order that the search screen edits.

#include "MorviKit/Core/Json.h"
#include "MorviKit/Records/APIResponse.h"
#include "MorviKit/Records/Comics.h"
#include "MorviKit/Records/EnumStrings.h"

#include <QList>
#include <QString>

#include <optional>

namespace morvi {

/// One bucket of a facet; identified by its key.
struct FacetItem {
    QString key;
    qint64 count = 0;

    const QString& id() const { return key; }

    static FacetItem decode(const json::ObjectReader& r);
    bool operator==(const FacetItem&) const = default;
};

/// Five independent lists. An absent list is not an empty one: absent means the service said
/// nothing about that facet, empty means it has no buckets.
struct SearchFacets {
    std::optional<QList<FacetItem>> categories;
    std::optional<QList<FacetItem>> tags;
    std::optional<QList<FacetItem>> translationTeams;
    std::optional<QList<FacetItem>> languages;
    std::optional<QList<FacetItem>> finished;

    static SearchFacets decode(const json::ObjectReader& r);
    bool operator==(const SearchFacets&) const = default;
};

struct SearchResultsData {
    QList<Comic> comics;
    std::optional<QString> nextPageToken;
    qint64 totalCount = 0;
    std::optional<SearchFacets> facets;

    static SearchResultsData decode(const json::ObjectReader& r);
    bool operator==(const SearchResultsData&) const = default;
};

struct AutocompleteData {
    QList<QString> suggestions;

    static AutocompleteData decode(const json::ObjectReader& r);
    bool operator==(const AutocompleteData&) const = default;
};

struct FiltersData {
    SearchFacets facets; // the object is required, its lists are not

    static FiltersData decode(const json::ObjectReader& r);
    bool operator==(const FiltersData&) const = default;
};

enum class SearchSortOrder { relevance, latest, mostRead, mostBookmarked, mostLiked };

template <>
struct EnumStrings<SearchSortOrder> {
    static constexpr std::array<std::pair<SearchSortOrder, const char*>, 5> cases { {
        { SearchSortOrder::relevance, "relevance" },
        { SearchSortOrder::latest, "latest" },
        { SearchSortOrder::mostRead, "most_read" },
        { SearchSortOrder::mostBookmarked, "most_bookmarked" },
        { SearchSortOrder::mostLiked, "most_liked" },
    } };
    static constexpr bool listsAllCases = true; // the sort menu lists them in this order
};

inline size_t qHash(SearchSortOrder value, size_t seed = 0) noexcept { return hashByString(value, seed); }

/// The filters and order of one search; lives on the client only. Equality is order-sensitive:
/// the same tags chosen in another order make another search.
struct SearchFilters {
    QList<QString> categories;
    QList<QString> tags;
    QList<QString> translationTeams;
    QList<QString> languages;
    std::optional<bool> finished; // absent: completion is not constrained
    SearchSortOrder sortOrder = SearchSortOrder::relevance;

    bool operator==(const SearchFilters&) const = default;
};

MORVI_EXTERN_PAYLOAD(SearchResultsData)
MORVI_EXTERN_PAYLOAD(FiltersData)
MORVI_EXTERN_PAYLOAD(AutocompleteData)

} // namespace morvi
