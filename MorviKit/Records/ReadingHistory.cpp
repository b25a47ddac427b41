/*
 * Turns the service's reading-history JSON into records and builds the JSON body of an upsert. A
 * list page decodes its entries as ReadingHistoryItem, and an entry decodes its embedded comic as
 * ReadingHistoryComic. Summaries and items take their ids from one shared helper, so both give the
 * same id for the same comic and episode.
 */
#include "MorviKit/Records/ReadingHistory.h"

namespace morvi {

namespace {
// "c1" and "e2" give "c1:e2". Nothing is escaped, so "a:b" with "c" and "a" with "b:c" both give
// "a:b:c". Both id() methods must keep using this helper, or summaries and items stop matching.
QString historyId(const QString& comicId, const QString& episodeId)
{
    return comicId + QLatin1Char(':') + episodeId;
}
} // namespace

QString ReadingHistorySummary::id() const
{
    return historyId(comicId, episodeId);
}

ReadingHistorySummary ReadingHistorySummary::decode(const json::ObjectReader& r)
{
    ReadingHistorySummary out;
    out.comicId = r.required<QString>("comicId");
    out.episodeId = r.required<QString>("episodeId");
    out.episodeOrder = r.required<qint64>("episodeOrder");
    out.episodeTitle = r.required<QString>("episodeTitle");
    out.pageIndex = r.required<qint64>("pageIndex");
    out.totalPages = r.required<qint64>("totalPages");
    out.lastReadAt = r.required<QString>("lastReadAt");
    return out;
}

ReadingHistoryComic ReadingHistoryComic::decode(const json::ObjectReader& r)
{
    ReadingHistoryComic out;
    out.title = r.required<QString>("title");
    out.authors = r.required<QList<QString>>("authors");
    out.tags = r.required<QList<QString>>("tags");
    out.thumbnailUrl = r.required<QString>("thumbnailUrl");
    return out;
}

QString ReadingHistoryItem::id() const
{
    return historyId(comicId, episodeId);
}

ReadingHistoryItem ReadingHistoryItem::decode(const json::ObjectReader& r)
{
    ReadingHistoryItem out;
    out.comicId = r.required<QString>("comicId");
    out.episodeId = r.required<QString>("episodeId");
    out.episodeOrder = r.required<qint64>("episodeOrder");
    out.episodeTitle = r.required<QString>("episodeTitle");
    out.pageIndex = r.required<qint64>("pageIndex");
    out.totalPages = r.required<qint64>("totalPages");
    out.lastReadAt = r.required<QString>("lastReadAt");
    out.createdAt = r.required<QString>("createdAt");
    out.updatedAt = r.required<QString>("updatedAt");
    // The one optional field of an entry; check it before use.
    out.comic = r.optional<ReadingHistoryComic>("comic");
    return out;
}

ReadingHistoriesListData ReadingHistoriesListData::decode(const json::ObjectReader& r)
{
    ReadingHistoriesListData out;
    out.readingHistories = r.required<QList<ReadingHistoryItem>>("readingHistories");
    out.nextPageToken = r.optional<QString>("nextPageToken");
    out.totalCount = r.required<qint64>("totalCount");
    return out;
}

ReadingHistoryDeleteAction ReadingHistoryDeleteAction::decode(const json::ObjectReader& r)
{
    ReadingHistoryDeleteAction out;
    out.success = r.required<bool>("success");
    out.deletedCount = r.required<qint64>("deletedCount");
    return out;
}

QJsonObject UpsertReadingHistoryPayload::toJson() const
{
    json::ObjectWriter writer;
    // There is no branch for an absent clientTsMs: the optional goes to the writer as it is, and
    // put() leaves the key out.
    writer.put("episodeId", episodeId)
        .put("episodeOrder", episodeOrder)
        .put("episodeTitle", episodeTitle)
        .put("pageIndex", pageIndex)
        .put("totalPages", totalPages)
        .put("clientTsMs", clientTsMs);
    return writer.object();
}

// ReadingHistoryComic is in neither this list nor the header's, as it is decoded here only inside
// an item.
MORVI_INSTANTIATE_PAYLOAD(ReadingHistoryDeleteAction)
MORVI_INSTANTIATE_PAYLOAD(ReadingHistorySummary)
MORVI_INSTANTIATE_PAYLOAD(ReadingHistoryItem)
MORVI_INSTANTIATE_PAYLOAD(ReadingHistoriesListData)

} // namespace morvi
