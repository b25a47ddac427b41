/*
 * Lists tags through the shared client, with paging and an optional keyword.
 */
#include "MorviKit/Services/TagService.h"

#include "MorviKit/Services/ServiceRequest.h"

namespace morvi {

TagService::TagService(std::shared_ptr<APIClientProtocol> apiClient)
    : m_apiClient(std::move(apiClient))
{
    Q_ASSERT(m_apiClient);
}

QCoro::Task<TagsListData> TagService::listTags(qint64 pageSize, std::optional<QString> pageToken,
    std::optional<QString> keyword)
{
    // Token and keyword are both optional strings filled by position, so their order matters.
    return services::send<TagsListData>(m_apiClient,
        APIEndpoint::Tags { pageSize, std::move(pageToken), std::move(keyword) });
}

} // namespace morvi
