/*
 * Sends searches, autocomplete queries and filter lookups through the shared client, passing the
 * query text on without trimming or checking it.
 */
#include "MorviKit/Services/SearchService.h"

#include "MorviKit/Services/ServiceRequest.h"

namespace morvi {

SearchService::SearchService(std::shared_ptr<APIClientProtocol> apiClient)
    : m_apiClient(std::move(apiClient))
{
    Q_ASSERT(m_apiClient);
}

QCoro::Task<SearchResultsData> SearchService::search(QString query, SearchFilters filters,
    std::optional<QString> pageToken)
{
    return services::send<SearchResultsData>(m_apiClient,
        APIEndpoint::Search { std::move(query), std::move(filters), std::move(pageToken) });
}

QCoro::Task<AutocompleteData> SearchService::autocomplete(QString query)
{
    return services::send<AutocompleteData>(m_apiClient, APIEndpoint::Autocomplete { std::move(query) });
}

QCoro::Task<FiltersData> SearchService::getFilters(std::optional<QString> query)
{
    // The query stays optional all the way to the endpoint, so an absent one remains distinct from
    // an empty string.
    return services::send<FiltersData>(m_apiClient, APIEndpoint::SearchFilters { std::move(query) });
}

} // namespace morvi
