/*
 * Decodes search result pages, autocomplete suggestions and the filter panel's data. Result pages
 * and filter data share SearchFacets, whose lists are made of FacetItem buckets.
 */
#include "MorviKit/Records/Search.h"

namespace morvi {

FacetItem FacetItem::decode(const json::ObjectReader& r)
{
    FacetItem out;
    out.key = r.required<QString>("key");
    out.count = r.required<qint64>("count");
    return out;
}

SearchFacets SearchFacets::decode(const json::ObjectReader& r)
{
    SearchFacets out;
    // Each list is read on its own: an object holding just an empty "tags" array gives an empty
    // tags list and leaves the other four absent.
    out.categories = r.optional<QList<FacetItem>>("categories");
    out.tags = r.optional<QList<FacetItem>>("tags");
    out.translationTeams = r.optional<QList<FacetItem>>("translationTeams");
    out.languages = r.optional<QList<FacetItem>>("languages");
    out.finished = r.optional<QList<FacetItem>>("finished");
    return out;
}

SearchResultsData SearchResultsData::decode(const json::ObjectReader& r)
{
    SearchResultsData out;
    out.comics = r.required<QList<Comic>>("comics");
    out.nextPageToken = r.optional<QString>("nextPageToken");
    out.totalCount = r.required<qint64>("totalCount");
    // Optional here, while FiltersData requires the same object, since facets are all it carries.
    out.facets = r.optional<SearchFacets>("facets");
    return out;
}

AutocompleteData AutocompleteData::decode(const json::ObjectReader& r)
{
    AutocompleteData out;
    out.suggestions = r.required<QList<QString>>("suggestions");
    return out;
}

FiltersData FiltersData::decode(const json::ObjectReader& r)
{
    FiltersData out;
    out.facets = r.required<SearchFacets>("facets");
    return out;
}

MORVI_INSTANTIATE_PAYLOAD(SearchResultsData)
MORVI_INSTANTIATE_PAYLOAD(FiltersData)
MORVI_INSTANTIATE_PAYLOAD(AutocompleteData)

} // namespace morvi
