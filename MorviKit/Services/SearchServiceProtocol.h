/*
 * Declares the awaitable search operations; a further page needs the query and filters again,
 * along with the token.
 */
#pragma once

#include "MorviKit/Records/Search.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace morvi {

class SearchServiceProtocol {
public:
    virtual ~SearchServiceProtocol() = default;

    virtual QCoro::Task<SearchResultsData> search(QString query, SearchFilters filters,
        std::optional<QString> pageToken)
        = 0;
    virtual QCoro::Task<AutocompleteData> autocomplete(QString query) = 0;
    virtual QCoro::Task<FiltersData> getFilters(std::optional<QString> query) = 0;
};

} // namespace morvi
