#include "Morvi_Comic/Reader/ReaderViewModel.h"

#include "MorviKit/Core/Sleeps.h"
#include "MorviKit/Core/UserDefaults.h"
#include "Morvi_Comic/Common/ImageQualitySetting.h"
#include "MorviKit/Engagement/EngagementTrackerProtocol.h"
#include "MorviKit/Services/AdServiceProtocol.h"
#include "MorviKit/Services/EpisodeServiceProtocol.h"
#include "MorviKit/Services/ReadingHistoryServiceProtocol.h"
#include "Morvi_Comic/Common/DateFormats.h"
#include "Morvi_Comic/Common/ScenePhase.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QCoroTimer>
#include <QSet>

#include <algorithm>
#include <coroutine>
#include <limits>
#include <memory>
#include <vector>

namespace morvi {

// Page reports wait here until the tracker's session for the episode they belong to is open, so
// that no page of a new episode is counted in the session of the one before. A load without a
// navigation context opens no session: its reports are dropped rather than sent under another
// episode.
class ReaderViewModel::TrackerSession {
public:
    enum class State { Starting, Open, Closed };

    void settle(State state)
    {
        m_state = state;
        const std::vector<std::coroutine_handle<>> waiting = std::exchange(m_waiting, {});
        for (const std::coroutine_handle<> handle : waiting)
            handle.resume();
    }

    // Holds a plain pointer: the awaiter is built as a named local by its callers.
    struct Opened {
        TrackerSession* session;
        bool await_ready() const noexcept { return session->m_state != State::Starting; }
        void await_suspend(std::coroutine_handle<> handle) { session->m_waiting.push_back(handle); }
        bool await_resume() const noexcept { return session->m_state == State::Open; }
    };

private:
    State m_state = State::Starting;
    std::vector<std::coroutine_handle<>> m_waiting;
};

namespace {

QString text(const char* english)
{
    return QCoreApplication::translate("Morvi", english);
}

QCoro::Task<> nothing()
{
    co_return;
}

// The opening fetches, each turning a failure into no result. They hold their own reference to
// the service, so a reader closed meanwhile leaves nothing dangling.
QCoro::Task<std::optional<ComicPagesListData>> fetchFirstPages(std::shared_ptr<EpisodeServiceProtocol> service,
    QString episodeId)
{
    try {
        const std::optional<QString> noToken;
        auto task = service->getComicPages(episodeId, ReaderViewModel::kPageBatchSize, noToken);
        co_return co_await std::move(task);
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<ReaderContext>> fetchContext(std::shared_ptr<EpisodeServiceProtocol> service,
    QString episodeId)
{
    try {
        auto task = service->getReaderContext(episodeId, ReaderViewModel::kContextEpisodesBefore,
            ReaderViewModel::kContextEpisodesAfter);
        co_return co_await std::move(task);
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<Ad>> fetchAd(std::shared_ptr<AdServiceProtocol> service, QString zone)
{
    try {
        auto task = service->fetchAd(zone);
        co_return co_await std::move(task);
    } catch (...) {
    }
    co_return std::nullopt;
}

// The service's entry as a position, timed by when the service says it was read. Without a
// readable time nothing shows the device's entry to be newer: the service's then counts as the
// newest.
ReadingProgressStore::Progress progressFrom(const ReadingHistorySummary& summary, const QString& comicId)
{
    ReadingProgressStore::Progress progress;
    progress.comicId = comicId;
    progress.episodeId = summary.episodeId;
    progress.episodeOrder = summary.episodeOrder;
    progress.episodeTitle = summary.episodeTitle;
    progress.pageIndex = summary.pageIndex;
    progress.totalPages = summary.totalPages;
    const std::optional<QDateTime> readAt = iso8601::parseInternetDateTime(summary.lastReadAt);
    progress.timestamp = readAt ? ReadingProgressStore::timestampFrom(*readAt) : std::numeric_limits<double>::max();
    return progress;
}

ReaderViewModel::ScenePhase readerPhase(ScenePhaseSource::Phase phase)
{
    switch (phase) {
    case ScenePhaseSource::Phase::Active: return ReaderViewModel::ScenePhase::Active;
    case ScenePhaseSource::Phase::Inactive: return ReaderViewModel::ScenePhase::Inactive;
    case ScenePhaseSource::Phase::Background: return ReaderViewModel::ScenePhase::Background;
    }
    return ReaderViewModel::ScenePhase::Inactive;
}

// Waits for the last position's send and the tracker's flush, which run on their own.
QCoro::Task<> bothDone(QCoro::Task<> save, QCoro::Task<> flush)
{
    co_await std::move(save);
    co_await std::move(flush);
}

QCoro::Task<> startTrackerSession(EngagementTrackerProtocol* tracker, QString comicId, QString episodeId,
    qint64 totalPages, std::function<void()> opened)
{
    auto task = tracker->startSession(comicId, episodeId, totalPages);
    co_await std::move(task);
    opened();
}

template <typename Enum>
Enum settingFrom(UserDefaults* defaults, const QString& key, const QString& secondRawValue)
{
    // Only the second case's exact spelling selects it; anything else is the first case.
    const std::optional<QString> stored = defaults ? defaults->string(key) : std::nullopt;
    return stored && *stored == secondRawValue ? Enum(1) : Enum(0);
}

} // namespace

ReaderViewModel::Environment ReaderViewModel::Environment::system()
{
    // The waits end with the last copy of this environment, i.e. with its reader.
    return {
        ownedSleeps(),
        [] { return std::chrono::system_clock::now(); },
        [] { return QAccessible::isActive(); },
    };
}

QString ReaderViewModel::rawValue(ReaderMode mode)
{
    return mode == ReaderMode::Horizontal ? QStringLiteral("horizontal") : QStringLiteral("vertical");
}

QString ReaderViewModel::rawValue(ImageQuality quality)
{
    return quality == ImageQuality::Hd ? QStringLiteral("hd") : QStringLiteral("standard");
}

QString ReaderViewModel::rawValue(HorizontalReadingDirection direction)
{
    return direction == HorizontalReadingDirection::RightToLeft ? QStringLiteral("rightToLeft")
                                                                : QStringLiteral("leftToRight");
}

ReaderViewModel::ReaderViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_episodeService(std::move(dependencies.episodeService))
    , m_adService(std::move(dependencies.adService))
    , m_engagementTracker(dependencies.engagementTracker)
    , m_readingHistoryService(std::move(dependencies.readingHistoryService))
    , m_uploader(std::move(dependencies.progressUploader))
    , m_userDefaults(dependencies.userDefaults)
    , m_fetchPictureAhead(std::move(dependencies.fetchPictureAhead))
    , m_scenePhase(dependencies.scenePhase)
    , m_environment(std::move(dependencies.environment))
    , m_openerComicId(std::move(dependencies.comicId))
    , m_openerEpisodeLabel(std::move(dependencies.episodeLabel))
    , m_openerEpisodeId(dependencies.episodeId)
    , m_pagesModel(new ReaderPagesModel(this))
    , m_totalPagesCount(dependencies.totalPages)
    , m_episodeId(std::move(dependencies.episodeId))
{
    if (dependencies.readingProgressStore)
        m_progressStore.emplace(*dependencies.readingProgressStore);
    if (!m_uploader && m_readingHistoryService)
        m_uploader = std::make_shared<ProgressUploader>(m_readingHistoryService);
    m_readerMode = settingFrom<ReaderMode>(m_userDefaults, readerModeKey(), rawValue(ReaderMode::Horizontal));
    m_imageQuality = m_userDefaults && ImageQualitySetting::read(*m_userDefaults) == rawValue(ImageQuality::Hd)
        ? ImageQuality::Hd
        : ImageQuality::Standard;
    m_horizontalReadingDirection = settingFrom<HorizontalReadingDirection>(m_userDefaults,
        horizontalReadingDirectionKey(), rawValue(HorizontalReadingDirection::RightToLeft));
    // The app leaving the foreground, its window closing and the app quitting all come this way.
    if (m_scenePhase) {
        connect(m_scenePhase, &ScenePhaseSource::phaseChanged, this,
            [this](ScenePhaseSource::Phase phase) { handleScenePhaseChange(readerPhase(phase)); });
    }
    m_shownEpisodePageCount = episodePageCount();
    const auto announceEpisodePageCount = [this] {
        if (episodePageCount() == m_shownEpisodePageCount)
            return;
        m_shownEpisodePageCount = episodePageCount();
        Q_EMIT episodePageCountChanged();
    };
    connect(this, &ReaderViewModel::pagesChanged, this, announceEpisodePageCount);
    connect(this, &ReaderViewModel::totalPagesCountChanged, this, announceEpisodePageCount);
    // A jump to the last page goes to the episode's known last page.
    connect(this, &ReaderViewModel::episodePageCountChanged, this, [this] {
        if (m_jumpTarget)
            Q_EMIT jumpChanged();
    });
    // Whether pages are still to come follows the token, the batch on its way and a failed one.
    connect(this, &ReaderViewModel::pagesNextTokenChanged, this, &ReaderViewModel::morePagesStateChanged);
    connect(this, &ReaderViewModel::isLoadingMorePagesChanged, this, &ReaderViewModel::morePagesStateChanged);
    connect(this, &ReaderViewModel::isLoadingMorePagesChanged, this, [this] {
        if (m_pageBatches.isLoadingMore())
            return;
        m_batchLanded.resumeAll(true);
        startReadingAhead();
    });
    connect(LanguageChangeNotifier::instance(), &LanguageChangeNotifier::languageChanged, this, [this] {
        if (morePagesFailed())
            Q_EMIT morePagesStateChanged();
    });
}

ReaderViewModel::~ReaderViewModel()
{
    // A jump waiting for a batch ends here, touching nothing of the reader (its ticket is gone).
    m_generation.invalidate();
    m_batchLanded.resumeAll(true);
    // Reports still waiting for a session that will now never be opened by this reader go nowhere.
    if (m_trackerSession)
        m_trackerSession->settle(TrackerSession::State::Closed);
}

// ---- setters ----

void ReaderViewModel::setSliderPageRequest(std::optional<qint64> request)
{
    if (m_sliderPageRequest == request)
        return;
    m_sliderPageRequest = request;
    Q_EMIT sliderPageRequestChanged();
}

void ReaderViewModel::setSliderPageRequestInt(int request)
{
    setSliderPageRequest(request < 0 ? std::nullopt : std::optional<qint64>(request));
}

void ReaderViewModel::setCurrentPageIndex(qint64 index)
{
    if (m_currentPageIndex == index)
        return;
    m_currentPageIndex = index;
    Q_EMIT currentPageIndexChanged();
}

void ReaderViewModel::setIsLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void ReaderViewModel::setError(std::optional<QString> error)
{
    if (m_error == error)
        return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void ReaderViewModel::writeSetting(const QString& key, const QString& value)
{
    if (m_userDefaults)
        m_userDefaults->setValue(key, value);
}

void ReaderViewModel::setReaderMode(ReaderMode mode)
{
    const bool changed = m_readerMode != mode;
    m_readerMode = mode;
    writeSetting(readerModeKey(), rawValue(mode));
    if (changed)
        Q_EMIT readerModeChanged();
}

void ReaderViewModel::setImageQuality(ImageQuality quality)
{
    const bool changed = m_imageQuality != quality;
    m_imageQuality = quality;
    if (m_userDefaults)
        ImageQualitySetting::write(*m_userDefaults, rawValue(quality));
    if (changed)
        Q_EMIT imageQualityChanged();
}

void ReaderViewModel::setHorizontalReadingDirection(HorizontalReadingDirection direction)
{
    const bool changed = m_horizontalReadingDirection != direction;
    m_horizontalReadingDirection = direction;
    writeSetting(horizontalReadingDirectionKey(), rawValue(direction));
    if (changed)
        Q_EMIT horizontalReadingDirectionChanged();
}

void ReaderViewModel::setBrightness(double brightness)
{
    if (m_brightness == brightness)
        return;
    m_brightness = brightness;
    Q_EMIT brightnessChanged();
}

void ReaderViewModel::setShowControls(bool show)
{
    if (m_showControls == show)
        return;
    m_showControls = show;
    Q_EMIT showControlsChanged();
}

void ReaderViewModel::setShowSettings(bool show)
{
    if (m_showSettings == show)
        return;
    m_showSettings = show;
    Q_EMIT showSettingsChanged();
}

void ReaderViewModel::setIsInteractingWithSlider(bool interacting)
{
    if (m_isInteractingWithSlider == interacting)
        return;
    m_isInteractingWithSlider = interacting;
    Q_EMIT isInteractingWithSliderChanged();
}

void ReaderViewModel::setTotalPagesCount(qint64 count)
{
    if (m_totalPagesCount == count)
        return;
    m_totalPagesCount = count;
    Q_EMIT totalPagesCountChanged();
}

void ReaderViewModel::setIsResuming(bool resuming)
{
    if (m_isResuming == resuming)
        return;
    m_isResuming = resuming;
    Q_EMIT isResumingChanged();
}

void ReaderViewModel::setHighestPageSeen(qint64 index)
{
    if (m_highestPageSeen == index)
        return;
    m_highestPageSeen = index;
    Q_EMIT highestPageSeenChanged();
}

void ReaderViewModel::setHasPreparedForDismiss(bool prepared)
{
    if (m_hasPreparedForDismiss == prepared)
        return;
    m_hasPreparedForDismiss = prepared;
    Q_EMIT hasPreparedForDismissChanged();
}

void ReaderViewModel::setIsSwitchingEpisode(bool switching)
{
    if (m_isSwitchingEpisode == switching)
        return;
    m_isSwitchingEpisode = switching;
    Q_EMIT isSwitchingEpisodeChanged();
}

void ReaderViewModel::setEpisodeId(const QString& id)
{
    if (m_episodeId == id)
        return;
    m_episodeId = id;
    Q_EMIT episodeIdChanged();
}

// ---- opening ----

QCoro::Task<> ReaderViewModel::load()
{
    if (m_closed)
        co_return;
    auto ticket = m_generation.next();
    m_isRefetchingContext = false;
    m_contextAskedAgain = false;
    m_positionAwaitingContext.reset();
    setIsLoading(true);
    setError(std::nullopt);
    // What the superseded load had started (a batch, a resume) will never finish here.
    m_pageBatches.reset();
    m_batchesAhead.clear();
    m_readAheadWanted = false;
    setIsResuming(false);
    m_jumpTarget.reset();
    m_jumpLoading = false;
    setIsJumping(false);

    const QString episodeId = m_episodeId;
    // All four start now; they are awaited in a fixed order.
    auto pagesTask = fetchFirstPages(m_episodeService, episodeId);
    auto contextTask = fetchContext(m_episodeService, episodeId);
    auto startAdTask = fetchAd(m_adService, startAdZone());
    auto endAdTask = fetchAd(m_adService, endAdZone());

    auto pagesResult = co_await guarded(ticket, std::move(pagesTask));
    if (!pagesResult)
        co_return;
    auto contextResult = co_await guarded(ticket, std::move(contextTask));
    if (!contextResult)
        co_return;
    auto startAdResult = co_await guarded(ticket, std::move(startAdTask));
    if (!startAdResult)
        co_return;
    auto endAdResult = co_await guarded(ticket, std::move(endAdTask));
    if (!endAdResult)
        co_return;

    m_startAd = std::move(*startAdResult);
    Q_EMIT startAdChanged();
    m_endAd = std::move(*endAdResult);
    Q_EMIT endAdChanged();

    // The views read the outcome the moment isLoading goes false: everything it consists of is in
    // place before, or a reader made anew would open on the page of the episode left.
    std::optional<ComicPagesListData>& pagesData = *pagesResult;
    if (!pagesData || pagesData->pages.isEmpty()) {
        setError(text(QT_TRANSLATE_NOOP("Morvi", "Failed to load pages.")));
        setIsLoading(false);
        co_return;
    }

    m_pagesModel->setPages(std::move(pagesData->pages));
    Q_EMIT pagesChanged();
    m_pageBatches.setNextToken(std::move(pagesData->nextPageToken));
    m_readerContext = std::move(*contextResult);
    m_contextEpisodeId = episodeId;
    Q_EMIT readerContextChanged();
    if (m_readerContext && m_readerContext->currentEpisode.pagesCount != m_totalPagesCount)
        setTotalPagesCount(m_readerContext->currentEpisode.pagesCount);
    setCurrentPageIndex(0);
    setHighestPageSeen(0);
    setSliderPageRequest(std::nullopt);
    setHasPreparedForDismiss(false);
    setIsLoading(false);

    // The tracker moves to this episode before any of its pages is reported (the resume below
    // reports one).
    beginTrackerSession();

    if (!m_readerContext)
        co_return;
    const QString comicId = m_readerContext->currentEpisode.comicId;
    auto resumeTask = resolveResumeProgress(*m_readerContext);
    auto progress = co_await guarded(ticket, std::move(resumeTask));
    if (!progress)
        co_return;
    applyResume(*progress);
    if (m_progressStore)
        m_progressStore->markEpisodeRead(comicId, episodeId);
}

void ReaderViewModel::beginTrackerSession()
{
    if (m_trackerSession)
        m_trackerSession->settle(TrackerSession::State::Closed);
    m_trackerSession = std::make_shared<TrackerSession>();
    if (!m_readerContext || !m_engagementTracker) {
        m_trackerSession->settle(TrackerSession::State::Closed);
        return;
    }
    const Episode& episode = m_readerContext->currentEpisode;
    std::weak_ptr<TrackerSession> session = m_trackerSession;
    (void)startTrackerSession(m_engagementTracker, episode.comicId, m_episodeId, episode.pagesCount,
        [session] {
            if (const auto opened = session.lock())
                opened->settle(TrackerSession::State::Open);
        });
}

QCoro::Task<std::optional<ReadingProgressStore::Progress>> ReaderViewModel::resolveResumeProgress(
    ReaderContext context)
{
    auto ticket = m_generation.current();
    const QString comicId = context.currentEpisode.comicId;
    const QString episodeId = m_episodeId;
    std::optional<ReadingProgressStore::Progress> device =
        m_progressStore ? m_progressStore->get(comicId) : std::nullopt;
    // A position the service never acknowledged goes to it again, whichever episode it names;
    // one of this episode kept without its order and title takes them from the context first.
    // One of another episode still waiting for its context stays waiting: the uploader never
    // sends it.
    if (device && device->pendingUpload && device->episodeId == episodeId && m_progressStore
        && (device->awaitingContext || (device->episodeOrder == 0 && device->episodeTitle.isEmpty()))) {
        ReadingProgressStore::Progress labelled = *device;
        labelled.episodeOrder = context.currentEpisode.order;
        labelled.episodeTitle = context.currentEpisode.title;
        labelled.awaitingContext = false;
        m_progressStore->save(labelled);
        device = labelled;
    }
    if (device && device->pendingUpload && m_uploader && m_progressStore)
        (void)m_uploader->send(*m_progressStore, *device);

    const auto ofThisEpisode = [&](const std::optional<ReadingProgressStore::Progress>& progress) {
        return progress && progress->episodeId == episodeId ? progress : std::nullopt;
    };

    if (m_readingHistoryService) {
        std::optional<ReadingHistorySummary> summary;
        try {
            auto task = m_readingHistoryService->getReadingHistory(comicId);
            auto result = co_await guarded(ticket, std::move(task));
            if (!result)
                co_return std::nullopt;
            summary = std::move(*result);
        } catch (...) {
        }
        if (summary) {
            ReadingProgressStore::Progress atService = progressFrom(*summary, comicId);
            // The newer entry decides: the device's when the service never acknowledged it or it
            // was saved after the service's; where both agree, the service's.
            if (device && (device->pendingUpload || device->timestamp > atService.timestamp))
                co_return ofThisEpisode(device);
            atService.timestamp = ReadingProgressStore::timestampFrom(m_environment.now());
            co_return ofThisEpisode(atService);
        }
    }
    co_return ofThisEpisode(device);
}

void ReaderViewModel::applyResume(const std::optional<ReadingProgressStore::Progress>& progress)
{
    if (!progress || progress->pageIndex < 1)
        return;
    const qint64 target = progress->pageIndex;
    setIsResuming(true);
    setHighestPageSeen(target);
    setCurrentPageIndex(std::min(target, lastLoadedIndex()));
    (void)settleResume(target, target >= qint64(pages().size()));
}

QCoro::Task<> ReaderViewModel::settleResume(qint64 target, bool loadsBatches)
{
    auto ticket = m_generation.current();
    if (loadsBatches) {
        auto batches = loadBatchesUntil(target);
        auto loaded = co_await guarded(ticket, std::move(batches));
        if (!loaded || !*loaded)
            co_return;
        const qint64 index = std::min(target, lastLoadedIndex());
        if (index >= 0) {
            didViewPage(index);
            setSliderPageRequest(index);
        }
    }
    auto first = m_environment.sleep(kResumeScrollDelay);
    if (!co_await guarded(ticket, std::move(first)))
        co_return;
    // Asked again after the pause: a view may have consumed the first request before it could act.
    setSliderPageRequest(std::min(target, lastLoadedIndex()));
    auto second = m_environment.sleep(kResumeSettleDelay);
    if (!co_await guarded(ticket, std::move(second)))
        co_return;
    setIsResuming(false);
}

// ---- reading ----

void ReaderViewModel::didViewPage(qint64 index)
{
    if (m_closed)
        return;
    const qint64 loaded = pages().size();
    if (index < 0 || index >= loaded)
        return;
    if (m_isResuming && index < m_currentPageIndex)
        return;

    const qint64 previousHighest = m_highestPageSeen;
    setCurrentPageIndex(index);
    setHighestPageSeen(std::max(previousHighest, index));

    reportPage(index);

    // Taken now, written a moment later: this call comes in the frame that shows the new page,
    // and writing the place on the device and sending it would add as much again to that frame.
    if (index > previousHighest && ((index + 1) % 3 == 0 || index == loaded - 1)) {
        writePendingProgress();
        m_pendingProgress = progressAt(index);
        if (m_pendingProgress)
            (void)writePendingProgressLater();
    }
    // Pages without their context: each turn asks for it again until it arrives.
    refetchContextIfMissing();

    if (index >= loaded - kPrefetchDistance && m_pageBatches.canLoadMore())
        (void)loadMorePages();
}

void ReaderViewModel::reportPage(qint64 index)
{
    if (!m_engagementTracker || !m_trackerSession)
        return;
    // Holds its own reference to the session: reports of a closed reader still reach the tracker,
    // which outlives every reader.
    auto report = [](std::shared_ptr<TrackerSession> session, EngagementTrackerProtocol* tracker,
                      qint64 page) -> QCoro::Task<> {
        TrackerSession::Opened opened { session.get() };
        if (!co_await opened)
            co_return;
        auto task = tracker->trackPageViewed(page);
        co_await std::move(task);
    };
    (void)report(m_trackerSession, m_engagementTracker, index);
}

QCoro::Task<> ReaderViewModel::loadMorePages()
{
    // While an opening load runs, the pages held are about to be replaced: a batch for them
    // would be asked under the new episode's id.
    if (m_isLoading || m_closed)
        co_return;
    // A batch walked ahead is taken from there (or awaited, when it is on its way).
    auto fetch = [this, wire = batchFetch()](std::optional<QString> token) {
        return m_batchesAhead.take(std::move(token), wire);
    };
    // A failure keeps the token, and the cursor keeps the failed batch: the footer where the
    // missing pages start says so with Retry, and the episode does not count as complete.
    auto paging = m_pageBatches.nextPage<ComicPagesListData>(
        std::move(fetch), {}, [this](ComicPagesListData& batch) { return appendBatch(batch); }, {});
    co_await std::move(paging);
}

bool ReaderViewModel::appendBatch(ComicPagesListData& batch)
{
    // Pages already held (the service repeating the end of the last batch) are left out; the
    // batch's own pages are not compared with each other.
    QSet<QString> held;
    for (const ComicPage& page : pages())
        held.insert(page.id);
    QList<ComicPage> fresh;
    for (ComicPage& page : batch.pages) {
        if (!held.contains(page.id))
            fresh.append(std::move(page));
    }
    if (fresh.isEmpty())
        return false;
    m_pagesModel->append(fresh);
    Q_EMIT pagesChanged();
    if (m_jumpTarget)
        Q_EMIT jumpChanged();
    return true;
}

void ReaderViewModel::retryMorePages()
{
    (void)loadMorePages();
}

PageCursor::Fetch<ComicPagesListData> ReaderViewModel::batchFetch() const
{
    return [service = m_episodeService, episodeId = m_episodeId](std::optional<QString> token) {
        return service->getComicPages(episodeId, kPageBatchSize, std::move(token));
    };
}

void ReaderViewModel::readAhead()
{
    if (m_readAheadWanted)
        return;
    m_readAheadWanted = true;
    startReadingAhead();
}

void ReaderViewModel::startReadingAhead()
{
    // Not beside a batch the reader is fetching itself (the walk would ask for it too), nor past
    // a failed one: the walk starts again once the reader's own batch has come.
    if (!m_readAheadWanted || m_closed || m_isLoading || m_batchesAhead.isWalking() || !m_pageBatches.canLoadMore()
        || m_pageBatches.hasFailedPage())
        return;
    m_batchesAhead.walkFrom(*m_pageBatches.nextToken(), batchFetch(), m_generation.current());
}

QCoro::Task<bool> ReaderViewModel::loadBatchesUntil(qint64 index)
{
    auto ticket = m_generation.current();
    while (index >= qint64(pages().size()) && m_pageBatches.hasMore()) {
        if (m_pageBatches.isLoadingMore()) {
            // A batch a page turn asked for is on its way: it is waited for, not taken for one
            // that added nothing (the jump would land short of its page).
            co_await m_batchLanded.park();
            if (!ticket.isCurrent())
                co_return false;
            if (m_pageBatches.hasFailedPage())
                break;
            continue;
        }
        const qsizetype before = pages().size();
        auto batch = loadMorePages();
        if (!co_await guarded(ticket, std::move(batch)))
            co_return false;
        // A batch that adds nothing (only repeats, or a failure) would otherwise ask forever.
        if (pages().size() == before)
            break;
    }
    co_return true;
}

QCoro::Task<> ReaderViewModel::saveProgress(std::optional<qint64> pageIndex)
{
    // A place a page turn asked to keep goes first, as it came first.
    writePendingProgress();
    std::optional<ReadingProgressStore::Progress> progress = progressAt(pageIndex.value_or(m_currentPageIndex));
    if (!progress)
        return nothing();
    return writeProgress(std::move(*progress));
}

std::optional<ReadingProgressStore::Progress> ReaderViewModel::progressAt(qint64 index)
{
    // Never for a closed reader or while an episode opens (no page of it has been shown).
    if (m_closed || m_isLoading)
        return std::nullopt;
    if (!m_readerContext) {
        // The pages show without their context: the device keeps the position meanwhile.
        if (m_contextEpisodeId == m_episodeId && !pages().isEmpty())
            keepPositionWithoutContext(index);
        return std::nullopt;
    }
    // Never under an episode the context does not describe (after a failed switch the context
    // still belongs to the episode left).
    if (m_contextEpisodeId != m_episodeId)
        return std::nullopt;

    const qint64 clamped = std::min(std::max(m_totalPagesCount - 1, qint64(0)), std::max(index, qint64(0)));
    const Episode& episode = m_readerContext->currentEpisode;

    ReadingProgressStore::Progress progress;
    progress.comicId = episode.comicId;
    progress.episodeId = m_episodeId;
    progress.episodeOrder = episode.order;
    progress.episodeTitle = episode.title;
    progress.pageIndex = clamped;
    progress.totalPages = m_totalPagesCount;
    progress.timestamp = ReadingProgressStore::timestampFrom(m_environment.now());
    progress.pendingUpload = m_uploader != nullptr;
    return progress;
}

QCoro::Task<> ReaderViewModel::writeProgress(ReadingProgressStore::Progress progress)
{
    if (!m_progressStore)
        return nothing();
    m_progressStore->save(progress);
    m_progressStore->markEpisodeRead(progress.comicId, progress.episodeId);
    if (!m_uploader)
        return nothing();
    return m_uploader->send(*m_progressStore, std::move(progress));
}

void ReaderViewModel::writePendingProgress()
{
    m_progressGeneration.invalidate();
    if (std::optional<ReadingProgressStore::Progress> progress = std::exchange(m_pendingProgress, std::nullopt))
        (void)writeProgress(std::move(*progress));
}

QCoro::Task<> ReaderViewModel::writePendingProgressLater()
{
    auto ticket = m_progressGeneration.next();
    auto wait = m_environment.sleep(kProgressWriteDelay);
    if (!co_await guarded(ticket, std::move(wait)))
        co_return;
    writePendingProgress();
}

void ReaderViewModel::keepPositionWithoutContext(qint64 index)
{
    m_positionAwaitingContext = index;
    if (!m_progressStore || m_openerComicId.isEmpty())
        return; // whose episode this is is not known yet: the context will tell
    // Clamped by what is known of the episode's length: the opener's count or the pages loaded.
    const qint64 known = std::max(m_totalPagesCount, qint64(pages().size()));
    ReadingProgressStore::Progress progress;
    progress.comicId = m_openerComicId;
    progress.episodeId = m_episodeId;
    // The episode's order and title as the opener named them, else as the device last knew them.
    // Without either the place is still kept, marked as waiting for its context: nothing shows it
    // ("EP. 0") or sends it until a context completes it.
    if (m_openerEpisodeLabel && m_episodeId == m_openerEpisodeId) {
        progress.episodeOrder = m_openerEpisodeLabel->order;
        progress.episodeTitle = m_openerEpisodeLabel->title;
    } else if (const auto stored = m_progressStore->get(m_openerComicId); stored && stored->episodeId == m_episodeId
               && !stored->awaitingContext && (stored->episodeOrder != 0 || !stored->episodeTitle.isEmpty())) {
        progress.episodeOrder = stored->episodeOrder;
        progress.episodeTitle = stored->episodeTitle;
    } else {
        progress.awaitingContext = true;
    }
    progress.pageIndex = std::min(std::max(known - 1, qint64(0)), std::max(index, qint64(0)));
    progress.totalPages = m_totalPagesCount;
    progress.timestamp = ReadingProgressStore::timestampFrom(m_environment.now());
    progress.pendingUpload = m_uploader != nullptr;
    m_progressStore->save(progress);
}

void ReaderViewModel::refetchContextIfMissing()
{
    if (m_closed || m_isLoading || m_readerContext || m_contextEpisodeId != m_episodeId || pages().isEmpty())
        return;
    if (m_isRefetchingContext) {
        // The ask on its way may be one that fails: this turn then asks once more after it, so
        // that a turn made as the service comes back is not lost until the next one.
        m_contextAskedAgain = true;
        return;
    }
    (void)refetchContext();
}

QCoro::Task<> ReaderViewModel::refetchContext()
{
    auto ticket = m_generation.current();
    m_isRefetchingContext = true;
    m_contextAskedAgain = false;
    const QString episodeId = m_episodeId;
    auto fetching = fetchContext(m_episodeService, episodeId);
    auto result = co_await guarded(ticket, std::move(fetching));
    if (!result)
        co_return; // a new load, or the reader closed
    m_isRefetchingContext = false;
    if (!*result) {
        if (std::exchange(m_contextAskedAgain, false))
            refetchContextIfMissing();
        co_return; // otherwise the next page turn asks again
    }
    if (m_readerContext || m_episodeId != episodeId)
        co_return;
    adoptLateContext(std::move(**result));
}

// The context arrives after the pages: the reader is already reading, so nothing jumps; the
// episode is marked read, reporting starts, and a position kept meanwhile reaches the service.
void ReaderViewModel::adoptLateContext(ReaderContext context)
{
    m_readerContext = std::move(context);
    m_contextEpisodeId = m_episodeId;
    Q_EMIT readerContextChanged();
    if (m_readerContext->currentEpisode.pagesCount != m_totalPagesCount)
        setTotalPagesCount(m_readerContext->currentEpisode.pagesCount);
    if (m_progressStore)
        m_progressStore->markEpisodeRead(m_readerContext->currentEpisode.comicId, m_episodeId);
    beginTrackerSession();
    if (const std::optional<qint64> kept = std::exchange(m_positionAwaitingContext, std::nullopt))
        (void)saveProgress(*kept);
}

// ---- leaving ----

void ReaderViewModel::handleScenePhaseChange(ScenePhase phase)
{
    if (phase != ScenePhase::Background && phase != ScenePhase::Inactive)
        return;
    auto save = saveProgress();
    // Quitting waits for it (within its bound), so the service hears of the last page too.
    if (m_scenePhase)
        m_scenePhase->keepUntilDone(std::move(save));
}

void ReaderViewModel::handleDisappear()
{
    if (m_closed)
        return;
    if (!m_hasPreparedForDismiss) {
        (void)saveProgress();
        if (m_engagementTracker)
            (void)m_engagementTracker->endSession();
    }
    close();
}

// The screen is gone: a load still on its way marks nothing read, opens no tracker session and
// saves no page that was never shown; nothing new starts.
void ReaderViewModel::close()
{
    // What was taken before the screen went is written all the same.
    writePendingProgress();
    m_closed = true;
    m_generation.invalidate();
    m_pageBatches.dropNextPage();
    m_batchesAhead.clear();
    m_lifetime.invalidate();
    cancelControlsAutoHide();
    if (m_scenePhase)
        disconnect(m_scenePhase, nullptr, this, nullptr);
    m_scenePhase = nullptr;
}

QCoro::Task<> ReaderViewModel::prepareForDismiss()
{
    if (m_hasPreparedForDismiss)
        return nothing();
    setHasPreparedForDismiss(true);
    return handOverDeparture();
}

QCoro::Task<> ReaderViewModel::handOverDeparture()
{
    // Both start now and belong to what outlives the reader (the uploader, the tracker): the
    // screen closes without waiting, and a failed save stays pending on the device as before.
    auto save = saveProgress();
    auto flush = m_engagementTracker ? m_engagementTracker->endSession() : nothing();
    return bothDone(std::move(save), std::move(flush));
}

QCoro::Task<> ReaderViewModel::goToPreviousEpisode()
{
    return goToEpisode(false);
}

QCoro::Task<> ReaderViewModel::goToNextEpisode()
{
    return goToEpisode(true);
}

QCoro::Task<> ReaderViewModel::goToEpisode(bool next)
{
    // One switch at a time, and none while an episode opens: its result would be thrown away.
    if (!m_readerContext || m_isLoading || m_isSwitchingEpisode)
        co_return;
    const std::optional<QString> target = next ? m_readerContext->nextEpisodeId : m_readerContext->prevEpisodeId;
    if (!target)
        co_return;

    auto ticket = m_lifetime.current();
    setIsSwitchingEpisode(true);
    // The episode left is saved and flushed on its own; the next one opens at once.
    (void)handOverDeparture();
    setEpisodeId(*target);
    auto open = load();
    const auto opened = co_await guarded(ticket, std::move(open));
    if (opened)
        setIsSwitchingEpisode(false);
}

// ---- bars ----

void ReaderViewModel::toggleControls()
{
    setShowControls(!m_showControls);
    if (m_showControls)
        scheduleControlsAutoHide();
    else
        cancelControlsAutoHide();
}

void ReaderViewModel::cancelControlsAutoHide()
{
    m_controlsGeneration.invalidate();
    m_controlsTimerPending = false;
}

void ReaderViewModel::scheduleControlsAutoHide()
{
    cancelControlsAutoHide();
    m_controlsTimerPending = true;
    (void)autoHideControls();
}

QCoro::Task<> ReaderViewModel::autoHideControls()
{
    auto ticket = m_controlsGeneration.next();
    auto wait = m_environment.sleep(kControlsAutoHideDelay);
    if (!co_await guarded(ticket, std::move(wait)))
        co_return;
    m_controlsTimerPending = false;
    if (m_isInteractingWithSlider || m_controlsHeld)
        co_return;
    // Someone listening to a screen reader hears the bars' buttons one by one: three seconds is
    // not enough to reach them, so they stay until hidden as they were shown.
    if (m_environment.assistiveToolListening && m_environment.assistiveToolListening())
        co_return;
    setShowControls(false);
}

void ReaderViewModel::sliderEditingChanged(bool editing)
{
    setIsInteractingWithSlider(editing);
    if (editing)
        cancelControlsAutoHide();
    else if (!m_controlsHeld) // a held bar hides only once let go
        scheduleControlsAutoHide();
}

void ReaderViewModel::holdControls(bool held)
{
    if (m_controlsHeld == held)
        return;
    m_controlsHeld = held;
    if (held)
        cancelControlsAutoHide();
    else if (m_showControls && !m_isInteractingWithSlider)
        scheduleControlsAutoHide();
}

void ReaderViewModel::jumpToPage(qint64 index)
{
    if (index < 0)
        return;
    if (index < qint64(pages().size())) {
        // A page at hand wins over one still being loaded for an earlier ask.
        m_jumpTarget.reset();
        setIsJumping(false);
        didViewPage(index);
        setSliderPageRequest(index);
        return;
    }
    m_jumpTarget = index;
    setIsJumping(true);
    Q_EMIT jumpChanged();
    // The pages before it join the strip first, a batch at a time, and only then is the target's
    // row made and its picture asked for: when the walk ahead holds its record, the download
    // starts now.
    if (m_fetchPictureAhead && m_pageBatches.nextToken()) {
        const qint64 offset = index == std::numeric_limits<qint64>::max() ? -1 : index - qint64(pages().size());
        if (const std::optional<QString> url = m_batchesAhead.heldPageUrl(*m_pageBatches.nextToken(), offset))
            m_fetchPictureAhead(*url);
    }
    if (!m_jumpLoading)
        (void)jumpBeyondLoaded();
}

void ReaderViewModel::cancelJump()
{
    // The batches on their way still come and join the pages; only the move to the page waited
    // for is dropped.
    if (!m_jumpTarget)
        return;
    m_jumpTarget.reset();
    setIsJumping(false);
}

void ReaderViewModel::setIsJumping(bool jumping)
{
    if (m_isJumping == jumping)
        return;
    m_isJumping = jumping;
    Q_EMIT isJumpingChanged();
    Q_EMIT jumpChanged();
}

int ReaderViewModel::jumpTargetInt() const
{
    if (!m_jumpTarget)
        return -1;
    // The last page of an episode whose length is not confirmed yet is its known length's last.
    return int(std::min<qint64>(*m_jumpTarget, std::max<qint64>(episodePageCount() - 1, 0)));
}

double ReaderViewModel::jumpProgress() const
{
    if (!m_jumpTarget)
        return 0;
    const qint64 goal = qint64(jumpTargetInt()) + 1;
    return goal > 0 ? std::clamp(double(pageCount()) / double(goal), 0.0, 1.0) : 0.0;
}

void ReaderViewModel::jumpToFirstPage()
{
    jumpToPage(qint64(0));
}

void ReaderViewModel::jumpToLastPage()
{
    // Without a token every page is in; with one, every batch up to the last is loaded first,
    // whatever length the opener said the episode has.
    jumpToPage(m_pageBatches.hasMore() ? std::numeric_limits<qint64>::max() : lastLoadedIndex());
}

QCoro::Task<> ReaderViewModel::jumpBeyondLoaded()
{
    auto ticket = m_generation.current();
    m_jumpLoading = true;
    // A batch at a time towards the latest ask: another page asked for meanwhile moves the goal,
    // and a move of the reader's (cancelJump) ends the walk with the batch on its way.
    while (m_jumpTarget && *m_jumpTarget > lastLoadedIndex() && m_pageBatches.hasMore()) {
        const qsizetype before = pages().size();
        auto batches = loadBatchesUntil(qint64(before));
        auto loaded = co_await guarded(ticket, std::move(batches));
        if (!loaded || !*loaded)
            co_return;
        // A batch that failed or added nothing: the jump lands on the last page there is.
        if (pages().size() == before)
            break;
    }
    m_jumpLoading = false;
    setIsJumping(false);
    if (!m_jumpTarget)
        co_return;
    const qint64 target = std::min(*m_jumpTarget, lastLoadedIndex());
    m_jumpTarget.reset();
    if (target >= 0) {
        didViewPage(target);
        setSliderPageRequest(target);
    }
}

// ---- what QML starts ----

void ReaderViewModel::startLoading()
{
    (void)load();
}

void ReaderViewModel::requestPreviousEpisode()
{
    (void)goToPreviousEpisode();
}

void ReaderViewModel::requestNextEpisode()
{
    (void)goToNextEpisode();
}

void ReaderViewModel::requestDismiss()
{
    (void)prepareForDismiss();
    // On the next turn, not inside the key or click handler that asked: the screen goes away
    // from under the handler otherwise.
    QMetaObject::invokeMethod(this, &ReaderViewModel::readyToDismiss, Qt::QueuedConnection);
}

} // namespace morvi
