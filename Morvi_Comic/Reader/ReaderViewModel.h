#pragma once

// The state and logic behind the episode reader: opening an episode (pages, navigation context
// and the two ads at once), the three stored reader settings, resuming at the saved page, the
// page reports of the two readers, batches of further pages, saving the position on the device
// and at the service, leaving the reader, switching episodes, and the bars with their auto-hide.
// One instance per opened reader, on the main thread; the views only lay out and forward.
//
// Time is injected (the sleeps of the resume, the auto-hide and the write of a kept place, the
// clock of the saves), so the whole reader runs in tests without waiting.

#include "MorviKit/Core/Guard.h"
#include "MorviKit/Core/WaitQueue.h"
#include "MorviKit/Records/Ads.h"
#include "MorviKit/Records/ComicPages.h"
#include "MorviKit/Records/Episodes.h"
#include "MorviKit/Stores/ProgressUploader.h"
#include "MorviKit/Stores/ReadingProgressStore.h"
#include "MorviUI/AdPresentation.h"
#include "Morvi_Comic/Common/ErrorText.h"
#include "Morvi_Comic/Common/PageCursor.h"
#include "Morvi_Comic/Reader/ReaderBatchesAhead.h"
#include "Morvi_Comic/Reader/ReaderPagesModel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace morvi {

class AdServiceProtocol;
class EngagementTrackerProtocol;
class EpisodeServiceProtocol;
class ReadingHistoryServiceProtocol;
class ScenePhaseSource;
class UserDefaults;

class ReaderViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the reader launcher")

    Q_PROPERTY(morvi::ReaderPagesModel* pagesModel READ pagesModel CONSTANT FINAL)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY pagesChanged FINAL)
    Q_PROPERTY(int currentPageIndex READ currentPageIndexInt NOTIFY currentPageIndexChanged FINAL)
    /// -1 while nothing is asked; the readers set it back to -1 once they have acted.
    Q_PROPERTY(int sliderPageRequest READ sliderPageRequestInt WRITE setSliderPageRequestInt NOTIFY sliderPageRequestChanged FINAL)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged FINAL)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged FINAL)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged FINAL)
    Q_PROPERTY(bool hasReaderContext READ hasReaderContext NOTIFY readerContextChanged FINAL)
    /// The current episode's title as the service wrote it; empty without a context.
    Q_PROPERTY(QString episodeTitle READ episodeTitle NOTIFY readerContextChanged FINAL)
    Q_PROPERTY(bool hasPreviousEpisode READ hasPreviousEpisode NOTIFY readerContextChanged FINAL)
    Q_PROPERTY(bool hasNextEpisode READ hasNextEpisode NOTIFY readerContextChanged FINAL)
    Q_PROPERTY(ReaderMode readerMode READ readerMode WRITE setReaderMode NOTIFY readerModeChanged FINAL)
    Q_PROPERTY(ImageQuality imageQuality READ imageQuality WRITE setImageQuality NOTIFY imageQualityChanged FINAL)
    Q_PROPERTY(HorizontalReadingDirection horizontalReadingDirection READ horizontalReadingDirection
            WRITE setHorizontalReadingDirection NOTIFY horizontalReadingDirectionChanged FINAL)
    Q_PROPERTY(double brightness READ brightness WRITE setBrightness NOTIFY brightnessChanged FINAL)
    Q_PROPERTY(bool showControls READ showControls NOTIFY showControlsChanged FINAL)
    Q_PROPERTY(bool showSettings READ showSettings WRITE setShowSettings NOTIFY showSettingsChanged FINAL)
    Q_PROPERTY(bool isInteractingWithSlider READ isInteractingWithSlider NOTIFY isInteractingWithSliderChanged FINAL)
    Q_PROPERTY(int totalPagesCount READ totalPagesCountInt NOTIFY totalPagesCountChanged FINAL)
    /// The "of N" of a page's name: the episode's length, never fewer than the pages loaded.
    Q_PROPERTY(int episodePageCount READ episodePageCount NOTIFY episodePageCountChanged FINAL)
    Q_PROPERTY(morvi::AdPresentation startAd READ startAdPresentation NOTIFY startAdChanged FINAL)
    Q_PROPERTY(bool hasStartAd READ hasStartAd NOTIFY startAdChanged FINAL)
    Q_PROPERTY(morvi::AdPresentation endAd READ endAdPresentation NOTIFY endAdChanged FINAL)
    Q_PROPERTY(bool hasEndAd READ hasEndAd NOTIFY endAdChanged FINAL)
    Q_PROPERTY(bool isLoadingMorePages READ isLoadingMorePages NOTIFY isLoadingMorePagesChanged FINAL)
    /// A further batch failed: its token is kept, Retry (or reaching the last pages) asks again.
    Q_PROPERTY(bool morePagesFailed READ morePagesFailed NOTIFY morePagesStateChanged FINAL)
    Q_PROPERTY(QString morePagesError READ morePagesError NOTIFY morePagesStateChanged FINAL)
    /// Every page of the episode is loaded: only then do the end ad and the way to the next
    /// episode follow the pages.
    Q_PROPERTY(bool pagesComplete READ pagesComplete NOTIFY morePagesStateChanged FINAL)
    Q_PROPERTY(bool isResuming READ isResuming NOTIFY isResumingChanged FINAL)
    Q_PROPERTY(QString episodeId READ episodeId NOTIFY episodeIdChanged FINAL)
    /// A page asked for by the slider or Home/End is not loaded yet: its batches are on their way.
    Q_PROPERTY(bool isJumping READ isJumping NOTIFY isJumpingChanged FINAL)
    /// The page such a jump goes to (-1: none), within the episode's known length.
    Q_PROPERTY(int jumpTarget READ jumpTargetInt NOTIFY jumpChanged FINAL)
    /// How far the pages loaded reach towards it, 0 to 1.
    Q_PROPERTY(double jumpProgress READ jumpProgress NOTIFY jumpChanged FINAL)
    /// Another episode is being opened (the bars' episode buttons wait for it).
    Q_PROPERTY(bool isSwitchingEpisode READ isSwitchingEpisode NOTIFY isSwitchingEpisodeChanged FINAL)

public:
    enum class ReaderMode { Vertical, Horizontal };
    Q_ENUM(ReaderMode)
    enum class ImageQuality { Standard, Hd };
    Q_ENUM(ImageQuality)
    enum class HorizontalReadingDirection { LeftToRight, RightToLeft };
    Q_ENUM(HorizontalReadingDirection)
    enum class ScenePhase { Active, Inactive, Background };
    Q_ENUM(ScenePhase)

    static constexpr qint64 kPageBatchSize = 25;
    static constexpr qint64 kContextEpisodesBefore = 3;
    static constexpr qint64 kContextEpisodesAfter = 3;
    /// A new highest page within this many of the end of what is loaded asks for the next batch.
    static constexpr qint64 kPrefetchDistance = 5;
    static constexpr std::chrono::milliseconds kResumeScrollDelay { 100 };
    /// How long after a page turn that asks to keep the place it is written and sent.
    static constexpr std::chrono::milliseconds kProgressWriteDelay { 50 };
    static constexpr std::chrono::milliseconds kResumeSettleDelay { 300 };
    static constexpr std::chrono::milliseconds kControlsAutoHideDelay { 3000 };

    static QString startAdZone() { return QStringLiteral("zone_47"); }
    static QString endAdZone() { return QStringLiteral("zone_48"); }
    static QString readerModeKey() { return QStringLiteral("morvi_reader_mode"); }
    static QString imageQualityKey() { return QStringLiteral("morvi_image_quality"); }
    static QString horizontalReadingDirectionKey() { return QStringLiteral("morvi_horizontal_reading_direction"); }

    static QString rawValue(ReaderMode mode);
    static QString rawValue(ImageQuality quality);
    static QString rawValue(HorizontalReadingDirection direction);

    /// Time as the reader sees it.
    struct Environment {
        /// Ends after the given time on a monotonic clock.
        std::function<QCoro::Task<>(std::chrono::milliseconds)> sleep;
        /// The wall clock, for the time stamps of saved positions.
        std::function<std::chrono::system_clock::time_point()> now;
        /// Whether a screen reader or another assistive tool listens now; absent: none does.
        std::function<bool()> assistiveToolListening;

        static Environment system();
    };

    /// What every screen that opens the reader hands over. The store, the defaults and the
    /// tracker belong to the app and outlive every reader.
    struct Dependencies {
        QString episodeId;
        qint64 totalPages = 0;
        /// Whose episode it is, when the opener knows: the position is kept on the device even
        /// while the episode's context cannot be fetched. Empty: learnt from the context only.
        QString comicId;
        /// The episode's order and title, when the opener knows them (its episode list, the
        /// history entry it was opened from): a position kept before the context arrives carries
        /// them. Unknown: such a position waits for the context rather than hold placeholders.
        struct EpisodeLabel {
            qint64 order = 0;
            QString title;
        };
        std::optional<EpisodeLabel> episodeLabel;
        std::shared_ptr<EpisodeServiceProtocol> episodeService;
        std::shared_ptr<AdServiceProtocol> adService;
        EngagementTrackerProtocol* engagementTracker = nullptr; // absent: nothing is reported
        /// The signed-in account's positions; the reader keeps that account's for its whole life,
        /// so nothing it saves late lands with whoever signed in next.
        ReadingProgressStore* readingProgressStore = nullptr;
        std::shared_ptr<ReadingHistoryServiceProtocol> readingHistoryService; // absent: the device alone
        /// The app's sender of positions, which outlives every reader; absent: the reader makes
        /// its own over `readingHistoryService`.
        std::shared_ptr<ProgressUploader> progressUploader;
        UserDefaults* userDefaults = nullptr;
        /// Starts downloading the picture at a page's address before its row asks for it (the
        /// page a jump lands on, while the pages before it join the strip); absent: nothing is.
        std::function<void(const QString& mediaUrl)> fetchPictureAhead;
        /// The app's scene phase; absent: only handleScenePhaseChange() calls reach the reader.
        ScenePhaseSource* scenePhase = nullptr;
        Environment environment = Environment::system();
    };

    explicit ReaderViewModel(Dependencies dependencies, QObject* parent = nullptr);
    ~ReaderViewModel() override;

    // ---- state ----
    ReaderPagesModel* pagesModel() const { return m_pagesModel; }
    const QList<ComicPage>& pages() const { return m_pagesModel->pages(); }
    int pageCount() const { return m_pagesModel->count(); }
    qint64 currentPageIndex() const { return m_currentPageIndex; }
    std::optional<qint64> sliderPageRequest() const { return m_sliderPageRequest; }
    void setSliderPageRequest(std::optional<qint64> request);
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    const std::optional<ReaderContext>& readerContext() const { return m_readerContext; }
    bool hasReaderContext() const { return m_readerContext.has_value(); }
    QString episodeTitle() const { return m_readerContext ? m_readerContext->currentEpisode.title : QString(); }
    bool hasPreviousEpisode() const { return m_readerContext && m_readerContext->prevEpisodeId.has_value(); }
    bool hasNextEpisode() const { return m_readerContext && m_readerContext->nextEpisodeId.has_value(); }
    ReaderMode readerMode() const { return m_readerMode; }
    void setReaderMode(ReaderMode mode);
    ImageQuality imageQuality() const { return m_imageQuality; }
    void setImageQuality(ImageQuality quality);
    HorizontalReadingDirection horizontalReadingDirection() const { return m_horizontalReadingDirection; }
    void setHorizontalReadingDirection(HorizontalReadingDirection direction);
    double brightness() const { return m_brightness; }
    void setBrightness(double brightness);
    bool showControls() const { return m_showControls; }
    bool showSettings() const { return m_showSettings; }
    void setShowSettings(bool show);
    bool isInteractingWithSlider() const { return m_isInteractingWithSlider; }
    qint64 totalPagesCount() const { return m_totalPagesCount; }
    int episodePageCount() const { return int(std::max<qint64>(m_totalPagesCount, pageCount())); }
    const std::optional<Ad>& startAd() const { return m_startAd; }
    const std::optional<Ad>& endAd() const { return m_endAd; }
    bool hasStartAd() const { return m_startAd.has_value(); }
    bool hasEndAd() const { return m_endAd.has_value(); }
    AdPresentation startAdPresentation() const { return m_startAd ? AdPresentation(*m_startAd) : AdPresentation(); }
    AdPresentation endAdPresentation() const { return m_endAd ? AdPresentation(*m_endAd) : AdPresentation(); }
    const std::optional<QString>& pagesNextToken() const { return m_pageBatches.nextToken(); }
    bool isLoadingMorePages() const { return m_pageBatches.isLoadingMore(); }
    bool morePagesFailed() const { return m_pageBatches.hasFailedPage(); }
    QString morePagesError() const { return m_pageBatches.failedPage().text(); }
    bool pagesComplete() const
    {
        return !m_pageBatches.hasMore() && !m_pageBatches.isLoadingMore() && !m_pageBatches.hasFailedPage();
    }
    bool isResuming() const { return m_isResuming; }
    qint64 highestPageSeen() const { return m_highestPageSeen; }
    bool hasPreparedForDismiss() const { return m_hasPreparedForDismiss; }
    bool isSwitchingEpisode() const { return m_isSwitchingEpisode; }
    bool isJumping() const { return m_isJumping; }
    QString episodeId() const { return m_episodeId; }
    /// An auto-hide of the bars is waiting.
    bool hasPendingAutoHide() const { return m_controlsTimerPending; }
    /// The screen went away: nothing started before ends in a change, nothing new starts.
    bool isClosed() const { return m_closed; }

    // ---- opening ----
    /// Opens the episode named by episodeId(). Never fails: a failure ends in error().
    QCoro::Task<> load();
    /// The saved position of this episode: the service's history first, else the device's.
    QCoro::Task<std::optional<ReadingProgressStore::Progress>> resolveResumeProgress(ReaderContext context);
    void applyResume(const std::optional<ReadingProgressStore::Progress>& progress);

    // ---- reading ----
    Q_INVOKABLE void didViewPage(int index) { didViewPage(qint64(index)); }
    void didViewPage(qint64 index);
    /// The next batch, when there is one and none is on its way (nor an opening load).
    QCoro::Task<> loadMorePages();
    /// Asks again for the batch that failed (or is still to come).
    Q_INVOKABLE void retryMorePages();
    /// The first page shows: the records of the batches still to come are fetched in the
    /// background (see ReaderBatchesAhead), so that a jump finds them at hand. Once per episode.
    Q_INVOKABLE void readAhead();
    /// A walk of the batches ahead is running.
    bool isReadingAhead() const { return m_batchesAhead.isWalking(); }
    /// Saves the position (the current page when none is given) on the device, as read, and at
    /// the service. Everything is taken from the reader when called, so the save finishes with
    /// the right data even when the reader is closed meanwhile.
    QCoro::Task<> saveProgress(std::optional<qint64> pageIndex = std::nullopt);

    // ---- leaving ----
    Q_INVOKABLE void handleScenePhaseChange(morvi::ReaderViewModel::ScenePhase phase);
    Q_INVOKABLE void handleDisappear();
    QCoro::Task<> prepareForDismiss();
    QCoro::Task<> goToPreviousEpisode();
    QCoro::Task<> goToNextEpisode();

    // ---- bars ----
    Q_INVOKABLE void toggleControls();
    void scheduleControlsAutoHide();
    Q_INVOKABLE void sliderEditingChanged(bool editing);
    /// The bars hold the keyboard's focus or the pointer: they stay until let go, and hide the
    /// auto-hide's delay after it.
    Q_INVOKABLE void holdControls(bool held);
    bool areControlsHeld() const { return m_controlsHeld; }
    Q_INVOKABLE void jumpToPage(int index) { jumpToPage(qint64(index)); }
    void jumpToPage(qint64 index);
    /// The episode's first page, and its last, loading every batch still missing before it.
    Q_INVOKABLE void jumpToFirstPage();
    Q_INVOKABLE void jumpToLastPage();
    /// The reader moved on by a key, the wheel or a drag: a jump still waiting for its pages is
    /// dropped (their batches still come), so the view never moves there later by itself.
    Q_INVOKABLE void cancelJump();
    double jumpProgress() const;

    // ---- what QML starts and does not wait for ----
    Q_INVOKABLE void startLoading();
    Q_INVOKABLE void requestPreviousEpisode();
    Q_INVOKABLE void requestNextEpisode();
    /// Hands the save and the flush over to what outlives the reader and emits readyToDismiss()
    /// on the next turn of the event loop, whatever the network does.
    Q_INVOKABLE void requestDismiss();

Q_SIGNALS:
    void pagesChanged();
    void currentPageIndexChanged();
    void sliderPageRequestChanged();
    void isLoadingChanged();
    void errorChanged();
    void readerContextChanged();
    void readerModeChanged();
    void imageQualityChanged();
    void horizontalReadingDirectionChanged();
    void brightnessChanged();
    void showControlsChanged();
    void showSettingsChanged();
    void isInteractingWithSliderChanged();
    void totalPagesCountChanged();
    void episodePageCountChanged();
    void startAdChanged();
    void endAdChanged();
    void pagesNextTokenChanged();
    void isLoadingMorePagesChanged();
    void morePagesStateChanged();
    void isResumingChanged();
    void highestPageSeenChanged();
    void hasPreparedForDismissChanged();
    void episodeIdChanged();
    void isSwitchingEpisodeChanged();
    void isJumpingChanged();
    void jumpChanged();
    /// The screen may close: its save and flush go on without it.
    void readyToDismiss();

private:
    class TrackerSession;

    int currentPageIndexInt() const { return int(m_currentPageIndex); }
    int sliderPageRequestInt() const { return m_sliderPageRequest ? int(*m_sliderPageRequest) : -1; }
    void setSliderPageRequestInt(int request);
    int totalPagesCountInt() const { return int(m_totalPagesCount); }
    int jumpTargetInt() const;

    void setCurrentPageIndex(qint64 index);
    void setIsLoading(bool loading);
    void setError(std::optional<QString> error);
    void setShowControls(bool show);
    void setIsInteractingWithSlider(bool interacting);
    void setTotalPagesCount(qint64 count);
    void setIsResuming(bool resuming);
    void setHighestPageSeen(qint64 index);
    void setHasPreparedForDismiss(bool prepared);
    void setEpisodeId(const QString& id);
    void setIsSwitchingEpisode(bool switching);
    void setIsJumping(bool jumping);
    /// Starts saving the position and ending the tracker's session; nothing waits for them here.
    QCoro::Task<> handOverDeparture();
    void writeSetting(const QString& key, const QString& value);

    void beginTrackerSession();
    void keepPositionWithoutContext(qint64 index);
    /// The position to save for the page (see saveProgress()); none when nothing is to be saved.
    std::optional<ReadingProgressStore::Progress> progressAt(qint64 index);
    /// Keeps `progress` on the device, as read, and sends it.
    QCoro::Task<> writeProgress(ReadingProgressStore::Progress progress);
    /// Writes the position a page turn asked to keep, if it is still waiting.
    void writePendingProgress();
    /// Writes it kProgressWriteDelay from now, unless written or replaced before.
    QCoro::Task<> writePendingProgressLater();
    void refetchContextIfMissing();
    QCoro::Task<> refetchContext();
    void adoptLateContext(ReaderContext context);
    void close();
    void reportPage(qint64 index);
    QCoro::Task<> settleResume(qint64 target, bool loadsBatches);
    /// Appends the batch's pages not held yet; whether it added any.
    bool appendBatch(ComicPagesListData& batch);
    /// Loads batches until `index` is loaded, no token is left or a batch adds nothing. False
    /// when the episode was left meanwhile.
    QCoro::Task<bool> loadBatchesUntil(qint64 index);
    /// Starts the walk of the batches ahead when it is wanted and can start.
    void startReadingAhead();
    PageCursor::Fetch<ComicPagesListData> batchFetch() const;
    /// Loads batches until the page of m_jumpTarget is in, then shows it.
    QCoro::Task<> jumpBeyondLoaded();
    QCoro::Task<> goToEpisode(bool next);
    QCoro::Task<> autoHideControls();
    void cancelControlsAutoHide();
    qint64 lastLoadedIndex() const { return qint64(pages().size()) - 1; }

    // Services and time.
    std::shared_ptr<EpisodeServiceProtocol> m_episodeService;
    std::shared_ptr<AdServiceProtocol> m_adService;
    EngagementTrackerProtocol* m_engagementTracker;
    // The opening account's positions (a copy: the app's store moves on to the next account).
    std::optional<ReadingProgressStore> m_progressStore;
    std::shared_ptr<ReadingHistoryServiceProtocol> m_readingHistoryService;
    std::shared_ptr<ProgressUploader> m_uploader;
    UserDefaults* m_userDefaults;
    std::function<void(const QString&)> m_fetchPictureAhead;
    QPointer<ScenePhaseSource> m_scenePhase;
    Environment m_environment;
    QString m_openerComicId;
    std::optional<Dependencies::EpisodeLabel> m_openerEpisodeLabel;
    QString m_openerEpisodeId; // the episode the opener's label names

    // Observed state.
    ReaderPagesModel* m_pagesModel; // a child
    qint64 m_currentPageIndex = 0;
    std::optional<qint64> m_sliderPageRequest;
    bool m_isLoading = true;
    std::optional<QString> m_error;
    std::optional<ReaderContext> m_readerContext;
    QString m_contextEpisodeId; // the episode the context was loaded for
    ReaderMode m_readerMode = ReaderMode::Vertical;
    ImageQuality m_imageQuality = ImageQuality::Standard;
    HorizontalReadingDirection m_horizontalReadingDirection = HorizontalReadingDirection::LeftToRight;
    double m_brightness = 1.0;
    bool m_showControls = false;
    bool m_showSettings = false;
    bool m_isInteractingWithSlider = false;
    qint64 m_totalPagesCount = 0;
    int m_shownEpisodePageCount = 0; // the episodePageCount last announced
    std::optional<Ad> m_startAd;
    std::optional<Ad> m_endAd;
    // The batches after the first: their token, the batch on its way, the failed batch the
    // footer shows with Retry. The first batch comes with the opening load, which hands its token
    // over.
    PageCursor m_pageBatches { false, { {}, [this] { Q_EMIT isLoadingMorePagesChanged(); },
        [this] { Q_EMIT pagesNextTokenChanged(); }, [this] { Q_EMIT morePagesStateChanged(); } } };
    // Jumps waiting for a batch asked for before them (by a page turn) to land.
    WaitQueue<bool> m_batchLanded;
    // Batches fetched ahead of the reader, taken by the cursor's loads.
    ReaderBatchesAhead m_batchesAhead;
    bool m_readAheadWanted = false;
    bool m_isResuming = false;
    qint64 m_highestPageSeen = 0;
    bool m_hasPreparedForDismiss = false;
    QString m_episodeId;

    bool m_isSwitchingEpisode = false;
    bool m_isJumping = false;
    std::optional<qint64> m_jumpTarget; // the page a jump waits for
    bool m_jumpLoading = false; // jumpBeyondLoaded() runs
    bool m_closed = false;
    /// The position a page turn asked to keep, taken then and written kProgressWriteDelay later.
    std::optional<ReadingProgressStore::Progress> m_pendingProgress;
    bool m_isRefetchingContext = false;
    bool m_contextAskedAgain = false; // a turn asked while an ask was on its way
    // A position was kept while the context was missing; the service hears of it once it arrives.
    std::optional<qint64> m_positionAwaitingContext;
    bool m_controlsTimerPending = false;
    bool m_controlsHeld = false;
    std::shared_ptr<TrackerSession> m_trackerSession;

    // Loads of an episode: a new load (retry, switch) drops everything the older one started.
    Generation m_generation;
    // The bars' auto-hide: each new timer replaces the previous one.
    Generation m_controlsGeneration;
    // The delayed write of a kept position: a newer one, or writing it at once, replaces it.
    Generation m_progressGeneration;
    // Work that must only not outlive the reader (an episode switch's save and flush).
    Generation m_lifetime;
};

} // namespace morvi
