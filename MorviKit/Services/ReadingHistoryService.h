/*
 * Declares the reading history service that works through an API client; it holds no history
 * itself, so every read is a new request.
 */
#pragma once

#include "MorviKit/Networking/APIClientProtocol.h"
#include "MorviKit/Services/ReadingHistoryServiceProtocol.h"

#include <memory>

namespace morvi {

class ReadingHistoryService final : public ReadingHistoryServiceProtocol {
public:
    explicit ReadingHistoryService(std::shared_ptr<APIClientProtocol> apiClient);

    QCoro::Task<ReadingHistoriesListData> listReadingHistories(qint64 pageSize,
        std::optional<QString> pageToken) override;
    QCoro::Task<ReadingHistorySummary> getReadingHistory(QString comicId) override;
    QCoro::Task<ReadingHistoryDeleteAction> deleteAllReadingHistories() override;
    QCoro::Task<ReadingHistoryDeleteAction> deleteReadingHistory(QString comicId) override;
    QCoro::Task<ReadingHistoryItem> upsertReadingHistory(QString comicId,
        UpsertReadingHistoryPayload payload) override;

private:
    // Must not be null, as every method hands it on unchecked. Running requests own a share of it
    // too.
    std::shared_ptr<APIClientProtocol> m_apiClient;
};

} // namespace morvi
