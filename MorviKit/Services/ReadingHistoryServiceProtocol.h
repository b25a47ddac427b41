/*
 * Declares the awaitable reading history operations, with entries keyed by comic id.
 */
#pragma once

#include "MorviKit/Records/ReadingHistory.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace morvi {

class ReadingHistoryServiceProtocol {
public:
    virtual ~ReadingHistoryServiceProtocol() = default;

    virtual QCoro::Task<ReadingHistoriesListData> listReadingHistories(qint64 pageSize,
        std::optional<QString> pageToken)
        = 0;
    virtual QCoro::Task<ReadingHistorySummary> getReadingHistory(QString comicId) = 0;
    // Takes no argument and has no confirmation step, so a caller that wants one must ask before
    // calling.
    virtual QCoro::Task<ReadingHistoryDeleteAction> deleteAllReadingHistories() = 0;
    virtual QCoro::Task<ReadingHistoryDeleteAction> deleteReadingHistory(QString comicId) = 0;
    virtual QCoro::Task<ReadingHistoryItem> upsertReadingHistory(QString comicId,
        UpsertReadingHistoryPayload payload)
        = 0;
};

} // namespace morvi
