/*
 * Reads, writes and deletes reading history through the shared client. Single entries are
 * addressed by comic id rather than by an id of their own. Nothing is kept locally, so after a
 * change a caller must use the returned value or ask again.
 */
#include "MorviKit/Services/ReadingHistoryService.h"

#include "MorviKit/Services/ServiceRequest.h"

namespace morvi {

ReadingHistoryService::ReadingHistoryService(std::shared_ptr<APIClientProtocol> apiClient)
    : m_apiClient(std::move(apiClient))
{
    Q_ASSERT(m_apiClient);
}

QCoro::Task<ReadingHistoriesListData> ReadingHistoryService::listReadingHistories(qint64 pageSize,
    std::optional<QString> pageToken)
{
    return services::send<ReadingHistoriesListData>(m_apiClient,
        APIEndpoint::ReadingHistories { pageSize, std::move(pageToken) });
}

QCoro::Task<ReadingHistorySummary> ReadingHistoryService::getReadingHistory(QString comicId)
{
    return services::send<ReadingHistorySummary>(m_apiClient, APIEndpoint::ReadingHistory { std::move(comicId) });
}

QCoro::Task<ReadingHistoryDeleteAction> ReadingHistoryService::deleteAllReadingHistories()
{
    // QCoro tasks start running when they are created: the call itself sets the deletion going,
    // and awaiting it only collects the result.
    return services::send<ReadingHistoryDeleteAction>(m_apiClient, APIEndpoint::DeleteAllReadingHistories {});
}

QCoro::Task<ReadingHistoryDeleteAction> ReadingHistoryService::deleteReadingHistory(QString comicId)
{
    return services::send<ReadingHistoryDeleteAction>(m_apiClient,
        APIEndpoint::DeleteReadingHistory { std::move(comicId) });
}

QCoro::Task<ReadingHistoryItem> ReadingHistoryService::upsertReadingHistory(QString comicId,
    UpsertReadingHistoryPayload payload)
{
    // Gives back a ReadingHistoryItem, while getReadingHistory decodes to a ReadingHistorySummary.
    return services::send<ReadingHistoryItem>(m_apiClient,
        APIEndpoint::UpsertReadingHistory { std::move(comicId), std::move(payload) });
}

} // namespace morvi
