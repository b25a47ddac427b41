/*
 * Declares the search service that works through an API client and remembers neither query nor
 * filters between calls.
 */
#pragma once

#include "MorviKit/Networking/APIClientProtocol.h"
#include "MorviKit/Services/SearchServiceProtocol.h"

#include <memory>

namespace morvi {

class SearchService final : public SearchServiceProtocol {
public:
    explicit SearchService(std::shared_ptr<APIClientProtocol> apiClient);

    QCoro::Task<SearchResultsData> search(QString query, SearchFilters filters,
        std::optional<QString> pageToken) override;
    QCoro::Task<AutocompleteData> autocomplete(QString query) override;
    QCoro::Task<FiltersData> getFilters(std::optional<QString> query) override;

private:
    // Copied into every request, so a search still running keeps the client alive.
    std::shared_ptr<APIClientProtocol> m_apiClient;
};

} // namespace morvi
