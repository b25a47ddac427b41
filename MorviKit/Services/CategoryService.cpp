/*
 * Fetches one page of categories per call by sending a Categories endpoint through the shared API
 * client.
 */
#include "MorviKit/Services/CategoryService.h"

#include "MorviKit/Services/ServiceRequest.h"

namespace morvi {

CategoryService::CategoryService(std::shared_ptr<APIClientProtocol> apiClient)
    : m_apiClient(std::move(apiClient))
{
    // Later calls rely on this client being non-null.
    Q_ASSERT(m_apiClient);
}

QCoro::Task<CategoriesListData> CategoryService::listCategories(qint64 pageSize, std::optional<QString> pageToken)
{
    return services::send<CategoriesListData>(m_apiClient, APIEndpoint::Categories { pageSize, std::move(pageToken) });
}

} // namespace morvi
