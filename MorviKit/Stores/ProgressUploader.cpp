#include "MorviKit/Stores/ProgressUploader.h"

#include "MorviKit/Services/ReadingHistoryServiceProtocol.h"

#include <utility>

namespace morvi {

namespace {

// Holds its own reference to the service, so that the request's frame needs nothing of the
// uploader.
QCoro::Task<> upsert(std::shared_ptr<ReadingHistoryServiceProtocol> service, ReadingProgressStore::Progress progress)
{
    UpsertReadingHistoryPayload payload;
    payload.episodeId = progress.episodeId;
    payload.episodeOrder = progress.episodeOrder;
    payload.episodeTitle = progress.episodeTitle;
    payload.pageIndex = progress.pageIndex;
    payload.totalPages = progress.totalPages;
    payload.clientTsMs = ReadingProgressStore::epochMillisecondsFrom(progress.timestamp);
    auto task = service->upsertReadingHistory(progress.comicId, payload);
    (void)co_await std::move(task);
}

QString laneKey(const QString& account, const QString& comicId)
{
    // A line break appears in neither id as the service issues them; even if it did, the worst
    // is two comics sharing one lane, which only orders their sends.
    return account + QLatin1Char('\n') + comicId;
}

} // namespace

ProgressUploader::ProgressUploader(std::shared_ptr<ReadingHistoryServiceProtocol> service,
    std::function<QString()> signedInAccount)
    : m_service(std::move(service))
    , m_signedInAccount(std::move(signedInAccount))
{
}

ProgressUploader::~ProgressUploader()
{
    close();
}

void ProgressUploader::close()
{
    m_closed = true;
    // Tickets first: every send woken below, or later by its reply, sees the uploader gone.
    m_lifetime.invalidate();
    const auto lanes = std::exchange(m_lanes, {});
    for (const std::shared_ptr<Lane>& lane : lanes)
        lane->done.resumeAll(false);
}

void ProgressUploader::sendUnsent(const ReadingProgressStore& store)
{
    for (const ReadingProgressStore::Progress& progress : store.unsent())
        (void)send(store, progress);
}

bool ProgressUploader::samePosition(const ReadingProgressStore::Progress& a, const ReadingProgressStore::Progress& b)
{
    return a.comicId == b.comicId && a.episodeId == b.episodeId && a.episodeOrder == b.episodeOrder
        && a.episodeTitle == b.episodeTitle && a.pageIndex == b.pageIndex && a.totalPages == b.totalPages;
}

QCoro::Task<> ProgressUploader::send(ReadingProgressStore store, ReadingProgressStore::Progress progress)
{
    // Never an entry whose episode is not yet known by its order and title: the service would
    // show the placeholder as the episode.
    if (m_closed || !m_service || !store.hasAccount() || progress.awaitingContext)
        co_return;
    if (m_signedInAccount && m_signedInAccount() != store.account())
        co_return; // that reader's own next session sends it
    progress.pendingUpload = true; // as the store holds it while unacknowledged
    const QString key = laneKey(store.account(), progress.comicId);
    if (const std::shared_ptr<Lane> lane = m_lanes.value(key)) {
        if (samePosition(lane->sending, progress))
            lane->alsoAcknowledges = progress;
        else
            lane->next = progress;
        auto finished = lane->done.park();
        (void)co_await finished;
        co_return;
    }

    const Ticket alive = m_lifetime.current();
    const auto lane = std::make_shared<Lane>();
    lane->sending = progress;
    m_lanes.insert(key, lane);
    for (;;) {
        bool delivered = false;
        try {
            auto request = upsert(m_service, lane->sending);
            if (!co_await guarded(alive, std::move(request)))
                co_return; // closed meanwhile: its waiters were answered
            delivered = true;
        } catch (...) {
            // Kept as pending on the device: the next opening of the comic sends it again.
        }
        if (!alive.isCurrent())
            co_return;
        if (delivered) {
            store.markUploaded(lane->sending);
            if (const auto again = std::exchange(lane->alsoAcknowledges, std::nullopt))
                store.markUploaded(*again);
        }
        // After a failure the next one would most likely fail too; it waits on the device.
        if (!delivered || !lane->next)
            break;
        lane->sending = *std::exchange(lane->next, std::nullopt);
        lane->alsoAcknowledges.reset();
    }
    m_lanes.remove(key);
    lane->done.resumeAll(true);
}

} // namespace morvi
