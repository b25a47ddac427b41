#pragma once

// The home feed: where the reader stopped (continue reading), three comic rails (for you, latest
// updates, the most-read ranking of the last day) and one sponsored ad. One load asks for all five
// at once and shows them together; each rail keeps its own state, so one that failed shows its
// error while the others show their comics. The continue-reading section never shows an error:
// without its entries it is simply left out.

#include "MorviKit/Core/Guard.h"
#include "MorviKit/Records/Ads.h"
#include "MorviKit/Records/Comics.h"
#include "MorviKit/Records/ReadingHistory.h"
#include "MorviUI/AdPresentation.h"
#include "Morvi_Comic/Common/ErrorText.h"
#include "Morvi_Comic/Home/HomeModels.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace morvi {

class AdServiceProtocol;
class ComicServiceProtocol;
class EngagementServiceProtocol;
class ReadingHistoryServiceProtocol;
class ReadingProgressStore;
class RecommendationServiceProtocol;

class HomeViewModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the shell")
    Q_PROPERTY(morvi::HomeSection* continueReading READ continueReadingSection CONSTANT FINAL)
    Q_PROPERTY(morvi::HomeSection* recommendations READ recommendationsSection CONSTANT FINAL)
    Q_PROPERTY(morvi::HomeSection* latestComics READ latestComicsSection CONSTANT FINAL)
    Q_PROPERTY(morvi::HomeSection* leaderboardPreview READ leaderboardPreviewSection CONSTANT FINAL)
    Q_PROPERTY(bool hasSponsoredAd READ hasSponsoredAd NOTIFY sponsoredAdChanged FINAL)
    Q_PROPERTY(morvi::AdPresentation sponsoredAd READ sponsoredAdPresentation NOTIFY sponsoredAdChanged FINAL)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY isRefreshingChanged FINAL)
    /// The text of the failed-deletion alert; empty while no alert shows.
    Q_PROPERTY(QString deleteErrorMessage READ deleteErrorMessage NOTIFY deleteErrorChanged FINAL)

public:
    struct Services {
        std::shared_ptr<ComicServiceProtocol> comicService;
        std::shared_ptr<RecommendationServiceProtocol> recommendationService;
        std::shared_ptr<EngagementServiceProtocol> engagementService;
        std::shared_ptr<ReadingHistoryServiceProtocol> readingHistoryService;
        std::shared_ptr<AdServiceProtocol> adService;
        /// Written before the reader opens from a card; may be null.
        ReadingProgressStore* progressStore = nullptr;
    };
    using Clock = std::function<QDateTime()>;

    static constexpr qint64 continueReadingPageSize = 5;
    static constexpr qint64 railSize = 10;
    static inline const QString adZone = QStringLiteral("zone_41");

    explicit HomeViewModel(Services services, QObject* parent = nullptr);
    ~HomeViewModel() override;

    void setClock(Clock clock) { m_clock = std::move(clock); }

    const SectionState<ReadingHistoryItem>& continueReading() const { return m_continueReading; }
    const SectionState<Comic>& recommendations() const { return m_recommendations; }
    const SectionState<Comic>& latestComics() const { return m_latestComics; }
    const SectionState<Comic>& leaderboardPreview() const { return m_leaderboardPreview; }
    const std::optional<Ad>& sponsoredAd() const { return m_sponsoredAd; }

    HomeSection* continueReadingSection() const { return m_continueReadingSection; }
    HomeSection* recommendationsSection() const { return m_recommendationsSection; }
    HomeSection* latestComicsSection() const { return m_latestComicsSection; }
    HomeSection* leaderboardPreviewSection() const { return m_leaderboardPreviewSection; }
    ContinueReadingModel* continueReadingModel() const { return m_continueReadingModel; }
    HomeComicListModel* recommendationsModel() const { return m_recommendationsModel; }
    HomeComicListModel* latestComicsModel() const { return m_latestComicsModel; }
    HomeComicListModel* leaderboardPreviewModel() const { return m_leaderboardPreviewModel; }
    bool hasSponsoredAd() const { return m_sponsoredAd.has_value(); }
    AdPresentation sponsoredAdPresentation() const
    {
        return m_sponsoredAd ? AdPresentation(*m_sponsoredAd) : AdPresentation();
    }
    bool isRefreshing() const { return m_refreshing; }
    QString deleteErrorMessage() const { return m_deleteError.text(); }

    // The awaitable forms (tests, pull to refresh); they never throw.
    QCoro::Task<void> loadTask();
    QCoro::Task<void> refreshTask();
    QCoro::Task<void> reloadContinueReadingTask();
    QCoro::Task<bool> deleteContinueReadingTask(QString comicId);

    /// Every time the screen comes into view, and the retry of a rail: the whole feed, the
    /// sections keeping what they show until all five answers are in.
    Q_INVOKABLE void load();
    /// Pull to refresh: every section back to its placeholder, the ad gone, then a load.
    Q_INVOKABLE void refresh();
    /// After reading and after the reading history changed: only the continue-reading entries.
    Q_INVOKABLE void reloadContinueReading();
    /// A card's "Delete History": at once, without asking; a failure shows the alert.
    Q_INVOKABLE void deleteContinueReading(const QString& comicId);
    Q_INVOKABLE void dismissDeleteError();
    /// A card tapped: saves its position on the device (stamped now) and returns what the reader
    /// is opened with (comicId, episodeId, totalPages); empty outside the cards.
    Q_INVOKABLE QVariantMap continueReadingTapped(int row);

Q_SIGNALS:
    void sponsoredAdChanged();
    void isRefreshingChanged();
    void deleteErrorChanged();

private:
    using ComicsResult = std::optional<QList<Comic>>;
    using HistoryResult = std::optional<QList<ReadingHistoryItem>>;

    void setContinueReading(SectionState<ReadingHistoryItem> state);
    /// Each entry at the place this device keeps for its comic where that is the newer one (the
    /// service has not heard of it yet, or it was read after): what the reader would resume.
    QList<ReadingHistoryItem> withDevicePositions(QList<ReadingHistoryItem> items) const;
    void setRail(SectionState<Comic>& field, HomeSection* section, HomeComicListModel* model,
        SectionState<Comic> state);
    void setSponsoredAd(std::optional<Ad> ad);
    /// Entries fetched since `deletionsAtStart` deletions, without the comics deleted meanwhile
    /// (a reply sent before a deletion would bring them back).
    QList<ReadingHistoryItem> withoutLaterDeletions(QList<ReadingHistoryItem> items, quint64 deletionsAtStart) const;
    void setDeleteError(ErrorText error);

    Services m_services;
    Clock m_clock;
    Generation m_loads; // each load replaces an earlier one still running
    Generation m_continueLoads; // the newest fetch of the continue-reading entries wins
    Generation m_lifetime; // only not outliving the view model
    quint64 m_refreshSerial = 0;
    quint64 m_deletions = 0;
    QHash<QString, quint64> m_deletedAt; // comic id -> deletion number

    SectionState<ReadingHistoryItem> m_continueReading;
    SectionState<Comic> m_recommendations;
    SectionState<Comic> m_latestComics;
    SectionState<Comic> m_leaderboardPreview;
    std::optional<Ad> m_sponsoredAd;
    bool m_refreshing = false;
    ErrorText m_deleteError;

    ContinueReadingModel* m_continueReadingModel;
    HomeComicListModel* m_recommendationsModel;
    HomeComicListModel* m_latestComicsModel;
    HomeComicListModel* m_leaderboardPreviewModel;
    HomeSection* m_continueReadingSection;
    HomeSection* m_recommendationsSection;
    HomeSection* m_latestComicsSection;
    HomeSection* m_leaderboardPreviewSection;
};

} // namespace morvi
