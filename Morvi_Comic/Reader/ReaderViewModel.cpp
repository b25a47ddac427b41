#include "Morvi_Comic/Reader/ReaderViewModel.h"

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Engagement/EngagementTrackerProtocol.h"
#include "MorviKit/Services/AdServiceProtocol.h"
#include "MorviKit/Services/EpisodeServiceProtocol.h"
#include "MorviKit/Services/ReadingHistoryServiceProtocol.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QSet>

#include <coroutine>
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

QCoro::Task<> upsertHistory(std::shared_ptr<ReadingHistoryServiceProtocol> service, QString comicId,
    UpsertReadingHistoryPayload payload)
{
    try {
        auto task = service->upsertReadingHistory(comicId, payload);
        (void)co_await std::move(task);
    } catch (...) {
        // The device keeps the position; the service learns it at the next save.
    }
}

QCoro::Task<> saveThenFlush(QCoro::Task<> save, EngagementTrackerProtocol* tracker)
{
    co_await std::move(save);
    if (tracker) {
        auto flush = tracker->endSession();
        co_await std::move(flush);
    }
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
    return {
        [](std::chrono::milliseconds delay) { return QCoro::sleepFor(delay); },
        [] { return std::chrono::system_clock::now(); },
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
    , m_readingProgressStore(dependencies.readingProgressStore)
    , m_readingHistoryService(std::move(dependencies.readingHistoryService))
    , m_userDefaults(dependencies.userDefaults)
    , m_environment(std::move(dependencies.environment))
    , m_pagesModel(new ReaderPagesModel(this))
    , m_totalPagesCount(dependencies.totalPages)
    , m_episodeId(std::move(dependencies.episodeId))
{
    m_readerMode = settingFrom<ReaderMode>(m_userDefaults, readerModeKey(), rawValue(ReaderMode::Horizontal));
    m_imageQuality = settingFrom<ImageQuality>(m_userDefaults, imageQualityKey(), rawValue(ImageQuality::Hd));
    m_horizontalReadingDirection = settingFrom<HorizontalReadingDirection>(m_userDefaults,
        horizontalReadingDirectionKey(), rawValue(HorizontalReadingDirection::RightToLeft));
    m_shownEpisodePageCount = episodePageCount();
    const auto announceEpisodePageCount = [this] {
        if (episodePageCount() == m_shownEpisodePageCount)
            return;
        m_shownEpisodePageCount = episodePageCount();
        Q_EMIT episodePageCountChanged();
    };
    connect(this, &ReaderViewModel::pagesChanged, this, announceEpisodePageCount);
    connect(this, &ReaderViewModel::totalPagesCountChanged, this, announceEpisodePageCount);
}

ReaderViewModel::~ReaderViewModel()
{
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
    writeSetting(imageQualityKey(), rawValue(quality));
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

void ReaderViewModel::setPagesNextToken(std::optional<QString> token)
{
    if (m_pagesNextToken == token)
        return;
    m_pagesNextToken = std::move(token);
    Q_EMIT pagesNextTokenChanged();
}

void ReaderViewModel::setIsLoadingMorePages(bool loading)
{
    if (m_isLoadingMorePages == loading)
        return;
    m_isLoadingMorePages = loading;
    Q_EMIT isLoadingMorePagesChanged();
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
    auto ticket = m_generation.next();
    setIsLoading(true);
    setError(std::nullopt);
    // What the superseded load had started (a batch, a resume) will never finish here.
    setIsLoadingMorePages(false);
    setIsResuming(false);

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
    setIsLoading(false);

    std::optional<ComicPagesListData>& pagesData = *pagesResult;
    if (!pagesData || pagesData->pages.isEmpty()) {
        setError(text(QT_TRANSLATE_NOOP("Morvi", "Failed to load pages.")));
        co_return;
    }

    m_pagesModel->setPages(std::move(pagesData->pages));
    Q_EMIT pagesChanged();
    setPagesNextToken(std::move(pagesData->nextPageToken));
    m_readerContext = std::move(*contextResult);
    m_contextEpisodeId = episodeId;
    Q_EMIT readerContextChanged();
    if (m_readerContext && m_readerContext->currentEpisode.pagesCount != m_totalPagesCount)
        setTotalPagesCount(m_readerContext->currentEpisode.pagesCount);
    setCurrentPageIndex(0);
    setHighestPageSeen(0);
    setSliderPageRequest(std::nullopt);
    setHasPreparedForDismiss(false);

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
    if (m_readingProgressStore)
        m_readingProgressStore->markEpisodeRead(comicId, episodeId);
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

    if (m_readingHistoryService) {
        bool failed = false;
        std::optional<ReadingHistorySummary> summary;
        try {
            auto task = m_readingHistoryService->getReadingHistory(comicId);
            auto result = co_await guarded(ticket, std::move(task));
            if (!result)
                co_return std::nullopt;
            summary = std::move(*result);
        } catch (...) {
            failed = true;
        }
        if (!failed) {
            // The service's word on this comic is final: another episode there means no resume.
            if (summary->episodeId != episodeId)
                co_return std::nullopt;
            ReadingProgressStore::Progress progress;
            progress.comicId = comicId;
            progress.episodeId = summary->episodeId;
            progress.episodeOrder = summary->episodeOrder;
            progress.episodeTitle = summary->episodeTitle;
            progress.pageIndex = summary->pageIndex;
            progress.totalPages = summary->totalPages;
            progress.timestamp = ReadingProgressStore::timestampFrom(m_environment.now());
            co_return progress;
        }
    }

    if (!m_readingProgressStore)
        co_return std::nullopt;
    std::optional<ReadingProgressStore::Progress> stored = m_readingProgressStore->get(comicId);
    if (stored && stored->episodeId == episodeId)
        co_return stored;
    co_return std::nullopt;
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
    const qint64 loaded = pages().size();
    if (index < 0 || index >= loaded)
        return;
    if (m_isResuming && index < m_currentPageIndex)
        return;

    const qint64 previousHighest = m_highestPageSeen;
    setCurrentPageIndex(index);
    setHighestPageSeen(std::max(previousHighest, index));

    reportPage(index);

    if (index > previousHighest && ((index + 1) % 3 == 0 || index == loaded - 1))
        (void)saveProgress(index);

    if (index >= loaded - kPrefetchDistance && m_pagesNextToken)
        (void)loadMorePages(*m_pagesNextToken);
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

QCoro::Task<> ReaderViewModel::loadMorePages(QString token)
{
    // While an opening load runs, the pages held are about to be replaced: a batch for them
    // would be asked under the new episode's id.
    if (m_isLoadingMorePages || m_isLoading)
        co_return;
    auto ticket = m_generation.current();
    setPagesNextToken(std::nullopt);
    setIsLoadingMorePages(true);

    std::optional<ComicPagesListData> batch;
    try {
        const std::optional<QString> pageToken = token;
        auto task = m_episodeService->getComicPages(m_episodeId, kPageBatchSize, pageToken);
        auto result = co_await guarded(ticket, std::move(task));
        if (!result)
            co_return;
        batch = std::move(*result);
    } catch (...) {
        // No message: paging simply stops for this episode until the next load.
    }

    if (batch) {
        QSet<QString> held;
        for (const ComicPage& page : pages())
            held.insert(page.id);
        QList<ComicPage> fresh;
        for (ComicPage& page : batch->pages) {
            if (!held.contains(page.id))
                fresh.append(std::move(page));
        }
        m_pagesModel->append(fresh);
        Q_EMIT pagesChanged();
        setPagesNextToken(std::move(batch->nextPageToken));
    } else {
        setPagesNextToken(std::nullopt);
    }
    setIsLoadingMorePages(false);
}

QCoro::Task<bool> ReaderViewModel::loadBatchesUntil(qint64 index)
{
    auto ticket = m_generation.current();
    while (index >= qint64(pages().size()) && m_pagesNextToken) {
        const qsizetype before = pages().size();
        const QString token = *m_pagesNextToken;
        auto batch = loadMorePages(token);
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
    // Never while an episode opens, and never under an episode the context does not describe
    // (after a failed switch the context still belongs to the episode left).
    if (!m_readerContext || m_isLoading || m_contextEpisodeId != m_episodeId)
        return nothing();

    const qint64 index = pageIndex.value_or(m_currentPageIndex);
    const qint64 clamped = std::min(std::max(m_totalPagesCount - 1, qint64(0)), std::max(index, qint64(0)));
    const Episode& episode = m_readerContext->currentEpisode;
    const auto now = m_environment.now();

    ReadingProgressStore::Progress progress;
    progress.comicId = episode.comicId;
    progress.episodeId = m_episodeId;
    progress.episodeOrder = episode.order;
    progress.episodeTitle = episode.title;
    progress.pageIndex = clamped;
    progress.totalPages = m_totalPagesCount;
    progress.timestamp = ReadingProgressStore::timestampFrom(now);
    if (m_readingProgressStore) {
        m_readingProgressStore->save(progress);
        m_readingProgressStore->markEpisodeRead(progress.comicId, progress.episodeId);
    }
    if (!m_readingHistoryService)
        return nothing();

    UpsertReadingHistoryPayload payload;
    payload.episodeId = progress.episodeId;
    payload.episodeOrder = progress.episodeOrder;
    payload.episodeTitle = progress.episodeTitle;
    payload.pageIndex = progress.pageIndex;
    payload.totalPages = progress.totalPages;
    payload.clientTsMs = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    return upsertHistory(m_readingHistoryService, progress.comicId, std::move(payload));
}

// ---- leaving ----

void ReaderViewModel::handleScenePhaseChange(ScenePhase phase)
{
    if (phase == ScenePhase::Background || phase == ScenePhase::Inactive)
        (void)saveProgress();
}

void ReaderViewModel::handleDisappear()
{
    if (m_hasPreparedForDismiss)
        return;
    (void)saveProgress();
    if (m_engagementTracker)
        (void)m_engagementTracker->endSession();
}

QCoro::Task<> ReaderViewModel::prepareForDismiss()
{
    if (m_hasPreparedForDismiss)
        return nothing();
    setHasPreparedForDismiss(true);
    // Everything is taken now; the work finishes even if the reader is gone before it ends.
    return saveThenFlush(saveProgress(), m_engagementTracker);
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
    m_isSwitchingEpisode = true;
    auto leave = saveThenFlush(saveProgress(), m_engagementTracker);
    if (!co_await guarded(ticket, std::move(leave)))
        co_return;
    m_isSwitchingEpisode = false;
    setEpisodeId(*target);
    auto open = load();
    co_await guarded(ticket, std::move(open));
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
    if (m_isInteractingWithSlider)
        co_return;
    setShowControls(false);
}

void ReaderViewModel::sliderEditingChanged(bool editing)
{
    setIsInteractingWithSlider(editing);
    if (editing)
        cancelControlsAutoHide();
    else
        scheduleControlsAutoHide();
}

void ReaderViewModel::jumpToPage(qint64 index)
{
    if (index < 0)
        return;
    if (index < qint64(pages().size())) {
        didViewPage(index);
        setSliderPageRequest(index);
        return;
    }
    (void)jumpBeyondLoaded(index);
}

QCoro::Task<> ReaderViewModel::jumpBeyondLoaded(qint64 index)
{
    auto ticket = m_generation.current();
    auto batches = loadBatchesUntil(index);
    auto loaded = co_await guarded(ticket, std::move(batches));
    if (!loaded || !*loaded)
        co_return;
    const qint64 target = std::min(index, lastLoadedIndex());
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
    auto ticket = m_lifetime.current();
    auto run = [](ReaderViewModel* self, Ticket alive, QCoro::Task<> prepare) -> QCoro::Task<> {
        auto done = co_await guarded(alive, std::move(prepare));
        if (done)
            Q_EMIT self->readyToDismiss();
    };
    (void)run(this, ticket, prepareForDismiss());
}

} // namespace morvi
