/*
 * Fetches the parts of the home screen through coroutines and turns each answer into section state
 * and model rows. The free functions flatten a missing service or an exception into an empty
 * optional; loadTask() starts them, awaits them under one ticket and applies the results through
 * the private setters. refreshTask() puts the placeholders up and then runs the same load, while
 * reloadContinueReadingTask() fetches the history alone. Tickets decide whether a late answer may
 * still touch the object, and a shared deletion counter filters history replies that were
 * requested before a deletion finished.
 */
#include "Morvi_Comic/Home/HomeViewModel.h"

#include "MorviKit/Services/AdServiceProtocol.h"
#include "MorviKit/Services/ComicServiceProtocol.h"
#include "MorviKit/Services/EngagementServiceProtocol.h"
#include "MorviKit/Services/ReadingHistoryServiceProtocol.h"
#include "MorviKit/Services/RecommendationServiceProtocol.h"
#include "MorviKit/Stores/ReadingProgressStore.h"
#include "Morvi_Comic/Common/DateFormats.h"

#include <QCoreApplication>

#include <limits>

namespace morvi {

namespace {

// When the service says the entry was read, as the store's number; unreadable: the newest.
double readAtOf(const ReadingHistoryItem& item)
{
    // An unreadable time becomes the highest double, so in withDevicePositions() no device
    // timestamp can beat it: the service's place stays unless the device's own is still waiting
    // for upload.
    const std::optional<QDateTime> readAt = iso8601::parseInternetDateTime(item.lastReadAt);
    return readAt ? ReadingProgressStore::timestampFrom(*readAt) : std::numeric_limits<double>::max();
}

// QT_TRANSLATE_NOOP only marks the text for extraction and leaves the literal untranslated, so
// these constants are keys to be looked up later, not text to show as it is.
const char* const recommendationsFailed = QT_TRANSLATE_NOOP("Morvi", "Failed to load recommendations.");
const char* const latestFailed = QT_TRANSLATE_NOOP("Morvi", "Failed to load latest comics.");
const char* const rankingsFailed = QT_TRANSLATE_NOOP("Morvi", "Failed to load rankings.");
const char* const deleteFailed = QT_TRANSLATE_NOOP("Morvi", "Failed to delete reading history.");

// Caps a list without padding it: with a count of 10, 14 comics become the first 10, while 7 stay
// 7.
QList<Comic> firstOf(QList<Comic> comics, qint64 count)
{
    if (comics.size() > count)
        comics.resize(count);
    return comics;
}

// Each part of a load answers with a value or none; the kind of failure does not matter here.

QCoro::Task<std::optional<QList<ReadingHistoryItem>>> continueReadingOf(
    std::shared_ptr<ReadingHistoryServiceProtocol> service)
{
    // A missing service gives the same empty answer as a failed request. The callers then fall
    // back to the entries the model already holds.
    if (!service)
        co_return std::nullopt;
    try {
        const qint64 pageSize = HomeViewModel::continueReadingPageSize;
        auto task = service->listReadingHistories(pageSize, std::nullopt);
        const ReadingHistoriesListData page = co_await std::move(task);
        QList<ReadingHistoryItem> items;
        for (const ReadingHistoryItem& item : page.readingHistories) {
            // Entries without a comic are dropped after paging, so a page of 5 with one such entry
            // yields 4 cards. A list that ends up empty still counts as a success and replaces the
            // old cards.
            if (item.comic)
                items.append(item);
        }
        co_return items;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QList<Comic>>> recommendationsOf(std::shared_ptr<RecommendationServiceProtocol> service)
{
    if (!service)
        co_return std::nullopt;
    try {
        const qint64 pageSize = HomeViewModel::railSize;
        auto task = service->getHomeRecommendations(pageSize, std::nullopt);
        const HomeRecommendationsData data = co_await std::move(task);
        // The size was already part of the request; cutting again keeps the rail at 10 should the
        // reply hold more.
        co_return firstOf(data.comics, HomeViewModel::railSize);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QList<Comic>>> latestComicsOf(std::shared_ptr<ComicServiceProtocol> service)
{
    if (!service)
        co_return std::nullopt;
    try {
        const qint64 pageSize = HomeViewModel::railSize;
        const std::optional<ComicSort> sort = ComicSort::updated;
        auto task = service->listComics(pageSize, std::nullopt, sort, std::nullopt);
        const ComicsListData data = co_await std::move(task);
        co_return firstOf(data.comics, HomeViewModel::railSize);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QList<Comic>>> rankingOf(std::shared_ptr<EngagementServiceProtocol> service)
{
    if (!service)
        co_return std::nullopt;
    try {
        // This request carries no page size, so the cut below is what limits the rail to 10.
        auto task = service->getLeaderboard(TimeWindow::last24h);
        const LeaderboardData data = co_await std::move(task);
        co_return firstOf(data.comics, HomeViewModel::railSize);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<Ad>> adOf(std::shared_ptr<AdServiceProtocol> service)
{
    // No service and a failed request both end as no ad; unlike the rails, the ad has no error
    // state.
    if (!service)
        co_return std::nullopt;
    try {
        auto task = service->fetchAd(HomeViewModel::adZone);
        co_return co_await std::move(task);
    } catch (...) {
        co_return std::nullopt;
    }
}

// Only a missing list is a failure: an empty one becomes a loaded rail without rows.
SectionState<Comic> railState(const std::optional<QList<Comic>>& comics, const char* failure)
{
    return comics ? SectionState<Comic>::loaded(*comics) : SectionState<Comic>::failed(ErrorText(failure));
}

HomeSection::State sectionState(SectionState<Comic>::Kind kind)
{
    switch (kind) {
    case SectionState<Comic>::Kind::Loaded:
        return HomeSection::Loaded;
    case SectionState<Comic>::Kind::Error:
        return HomeSection::Error;
    case SectionState<Comic>::Kind::Loading:
        break;
    }
    return HomeSection::Loading;
}

} // namespace

// The sections receive the model pointers, so the models must be built first. Members are
// initialised in the order the class declares them, not the order written here; declaring a
// section above its model would hand it an uninitialised pointer.
HomeViewModel::HomeViewModel(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
    , m_continueReadingModel(new ContinueReadingModel(this))
    , m_recommendationsModel(new HomeComicListModel(HomeComicRail::forYou, this))
    , m_latestComicsModel(new HomeComicListModel(HomeComicRail::latestUpdates, this))
    , m_leaderboardPreviewModel(new HomeComicListModel(HomeComicRail::rankings, this))
    , m_continueReadingSection(new HomeSection(m_continueReadingModel, this))
    , m_recommendationsSection(new HomeSection(m_recommendationsModel, this))
    , m_latestComicsSection(new HomeSection(m_latestComicsModel, this))
    , m_leaderboardPreviewSection(new HomeSection(m_leaderboardPreviewModel, this))
{
    // The stored error does not change with the language, but its text does, so the change is
    // announced for bindings to read deleteErrorMessage again. With no error the text stays empty
    // and no signal is needed.
    connect(LanguageChangeNotifier::instance(), &LanguageChangeNotifier::languageChanged, this, [this] {
        if (m_deleteError)
            Q_EMIT deleteErrorChanged();
    });
}

HomeViewModel::~HomeViewModel() = default;

// The one way entries reach the model: a loaded state first gets the device's positions, then goes
// to the model, then to the section. Callers pass only loaded or loading states; any other kind
// would show as loading.
void HomeViewModel::setContinueReading(SectionState<ReadingHistoryItem> state)
{
    m_continueReading = std::move(state);
    // withDevicePositions() uses the store without a check of its own, so this test must come
    // before the call.
    if (m_continueReading.isLoaded() && m_services.progressStore)
        m_continueReading.items = withDevicePositions(std::move(m_continueReading.items));
    // Loading keeps the cards the model holds; the section hides them behind its placeholders.
    if (m_continueReading.isLoaded())
        m_continueReadingModel->setItems(m_continueReading.items);
    m_continueReadingSection->setState(m_continueReading.isLoaded() ? HomeSection::Loaded : HomeSection::Loading);
}

// Stores the state, then updates model and section to match. Rows are replaced only by a loaded
// state, so after a failure or during a refresh the model still holds the previous comics. The
// model is filled before the section turns to loaded, so the section does not announce old rows as
// new.
void HomeViewModel::setRail(SectionState<Comic>& field, HomeSection* section, HomeComicListModel* model,
    SectionState<Comic> state)
{
    field = std::move(state);
    if (field.isLoaded())
        model->setComics(field.items);
    section->setState(sectionState(field.kind), field.error);
}

void HomeViewModel::setSponsoredAd(std::optional<Ad> ad)
{
    if (ad == m_sponsoredAd)
        return;
    m_sponsoredAd = std::move(ad);
    Q_EMIT sponsoredAdChanged();
}

QList<ReadingHistoryItem> HomeViewModel::withDevicePositions(QList<ReadingHistoryItem> items) const
{
    for (ReadingHistoryItem& item : items) {
        // With a service time of 1000 and nothing waiting for upload, a device timestamp of 1000
        // leaves the service's place and 1001 replaces it. With an upload pending, even 900 wins.
        // A device entry that awaits its context is passed over in both cases.
        const std::optional<ReadingProgressStore::Progress> device = m_services.progressStore->get(item.comicId);
        // The reader's rule: the device's place when the service never had it or it is newer.
        if (!device || device->awaitingContext || (!device->pendingUpload && device->timestamp <= readAtOf(item)))
            continue;
        // Only the position is replaced. The entry keeps the service's lastReadAt, so merging the
        // same entry again, as after a deletion, compares against the same time.
        item.episodeId = device->episodeId;
        item.episodeOrder = device->episodeOrder;
        item.episodeTitle = device->episodeTitle;
        item.pageIndex = device->pageIndex;
        item.totalPages = device->totalPages;
    }
    return items;
}

QList<ReadingHistoryItem> HomeViewModel::withoutLaterDeletions(QList<ReadingHistoryItem> items,
    quint64 deletionsAtStart) const
{
    if (m_deletions == deletionsAtStart)
        return items;
    // Example: a fetch starts at count 3 and a comic is then deleted as number 4; 4 > 3, so its
    // entry is removed from the reply. A comic deleted as number 2 was gone before the fetch
    // began, so an entry for it now is a new one and stays.
    items.removeIf([&](const ReadingHistoryItem& item) {
        const auto deleted = m_deletedAt.constFind(item.comicId);
        return deleted != m_deletedAt.constEnd() && *deleted > deletionsAtStart;
    });
    return items;
}

QCoro::Task<void> HomeViewModel::loadTask()
{
    // Taking the next ticket outdates any load still running. The second ticket does the same to a
    // running reload of the entries, and the deletion count is noted before the request starts, so
    // a deletion finishing during the fetch gets a higher number.
    auto ticket = m_loads.next();
    const Ticket continueTicket = m_continueLoads.next();
    const quint64 deletionsAtStart = m_deletions;

    // All five start before the first is awaited: they run together.
    auto history = continueReadingOf(m_services.readingHistoryService);
    auto recommended = recommendationsOf(m_services.recommendationService);
    auto latest = latestComicsOf(m_services.comicService);
    auto ranking = rankingOf(m_services.engagementService);
    auto ad = adOf(m_services.adService);

    // Two levels of optional: the outer one is empty when the ticket is outdated, and then nothing
    // may be applied or touched; the inner one is empty when the fetch itself failed. Awaiting in
    // turn costs about the slowest request, not the sum, since all are already running.
    auto historyResult = co_await guarded(ticket, std::move(history));
    if (!historyResult)
        co_return;
    auto recommendedResult = co_await guarded(ticket, std::move(recommended));
    if (!recommendedResult)
        co_return;
    auto latestResult = co_await guarded(ticket, std::move(latest));
    if (!latestResult)
        co_return;
    auto rankingResult = co_await guarded(ticket, std::move(ranking));
    if (!rankingResult)
        co_return;
    auto adResult = co_await guarded(ticket, std::move(ad));
    if (!adResult)
        co_return;

    // Nothing is awaited from here on, so no other load's answer can come between these updates.
    setSponsoredAd(std::move(*adResult));
    // A reload of the entries started meanwhile is newer than this one; it sets the section.
    if (continueTicket.isCurrent()) {
        // The section is never in error: a failed fetch keeps the entries already shown.
        setContinueReading(SectionState<ReadingHistoryItem>::loaded(
            withoutLaterDeletions(historyResult->value_or(m_continueReadingModel->items()), deletionsAtStart)));
    }
    setRail(m_recommendations, m_recommendationsSection, m_recommendationsModel,
        railState(*recommendedResult, recommendationsFailed));
    setRail(m_latestComics, m_latestComicsSection, m_latestComicsModel, railState(*latestResult, latestFailed));
    setRail(m_leaderboardPreview, m_leaderboardPreviewSection, m_leaderboardPreviewModel,
        railState(*rankingResult, rankingsFailed));
}

QCoro::Task<void> HomeViewModel::refreshTask()
{
    // Overlapping refreshes are told apart by number: when a second one starts, the first sees 1
    // against 2 on finishing and leaves the indicator up for the second.
    const quint64 serial = ++m_refreshSerial;
    if (!m_refreshing) {
        m_refreshing = true;
        Q_EMIT isRefreshingChanged();
    }
    setContinueReading(SectionState<ReadingHistoryItem>::loading());
    setRail(m_recommendations, m_recommendationsSection, m_recommendationsModel, SectionState<Comic>::loading());
    setRail(m_latestComics, m_latestComicsSection, m_latestComicsModel, SectionState<Comic>::loading());
    setRail(m_leaderboardPreview, m_leaderboardPreviewSection, m_leaderboardPreviewModel,
        SectionState<Comic>::loading());
    setSponsoredAd(std::nullopt);

    // The lifetime ticket, not a load ticket: a refresh whose load was replaced must still get
    // past the await below to compare its serial. `done` is tested first there because the members
    // may no longer exist without it.
    auto ticket = m_lifetime.current();
    auto task = loadTask();
    auto done = co_await guarded(ticket, std::move(task));
    // Only the newest refresh lowers the indicator.
    if (done && serial == m_refreshSerial && m_refreshing) {
        m_refreshing = false;
        Q_EMIT isRefreshingChanged();
    }
}

QCoro::Task<void> HomeViewModel::reloadContinueReadingTask()
{
    // Draws only from the continue-reading tickets, so a full load under way still delivers its
    // rails and ad but leaves the entries to this fetch. A full load started later outdates this
    // one in turn.
    auto ticket = m_continueLoads.next();
    const quint64 deletionsAtStart = m_deletions;
    auto task = continueReadingOf(m_services.readingHistoryService);
    auto result = co_await guarded(ticket, std::move(task));
    if (!result)
        co_return;
    setContinueReading(SectionState<ReadingHistoryItem>::loaded(
        withoutLaterDeletions(result->value_or(m_continueReadingModel->items()), deletionsAtStart)));
}

QCoro::Task<bool> HomeViewModel::deleteContinueReadingTask(QString comicId)
{
    // A copy of the shared pointer keeps the service alive while the request is suspended, even if
    // the view model goes away.
    const auto service = m_services.readingHistoryService;
    if (!service)
        co_return false;
    auto ticket = m_lifetime.current();
    try {
        auto task = service->deleteReadingHistory(comicId);
        auto reply = co_await guarded(ticket, std::move(task));
        if (!reply || !reply->success)
            co_return false;
    } catch (...) {
        co_return false;
    }
    // Numbered only after the service confirmed, starting at 1, so it is above the count noted by
    // any fetch already under way. Deleting the same comic again overwrites its number with the
    // higher one.
    m_deletedAt.insert(comicId, ++m_deletions);
    // While the section is loading there is nothing to remove here; the number just recorded lets
    // the running fetch drop the entry when it arrives.
    if (m_continueReading.isLoaded()) {
        QList<ReadingHistoryItem> items = m_continueReading.items;
        items.removeIf([&](const ReadingHistoryItem& item) { return item.comicId == comicId; });
        setContinueReading(SectionState<ReadingHistoryItem>::loaded(std::move(items)));
    }
    co_return true;
}

void HomeViewModel::load()
{
    // The view model is passed as a parameter because parameters are copied into the coroutine's
    // frame; a capture would live in the temporary lambda, which is gone once this statement ends.
    [](HomeViewModel* self) -> QCoro::Task<void> { co_await self->loadTask(); }(this);
}

void HomeViewModel::refresh()
{
    [](HomeViewModel* self) -> QCoro::Task<void> { co_await self->refreshTask(); }(this);
}

void HomeViewModel::reloadContinueReading()
{
    [](HomeViewModel* self) -> QCoro::Task<void> { co_await self->reloadContinueReadingTask(); }(this);
}

void HomeViewModel::deleteContinueReading(const QString& comicId)
{
    // The id is taken by value: the caller's reference may be invalid by the time the coroutine
    // resumes.
    [](HomeViewModel* self, QString id) -> QCoro::Task<void> {
        auto ticket = self->m_lifetime.current();
        auto task = self->deleteContinueReadingTask(id);
        auto deleted = co_await guarded(ticket, std::move(task));
        // An empty result means the view model is gone, so only a definite false raises the alert.
        if (deleted && !*deleted)
            self->setDeleteError(ErrorText(deleteFailed));
    }(this, comicId);
}

void HomeViewModel::setDeleteError(ErrorText error)
{
    if (error == m_deleteError)
        return;
    m_deleteError = std::move(error);
    Q_EMIT deleteErrorChanged();
}

void HomeViewModel::dismissDeleteError()
{
    setDeleteError({});
}

QVariantMap HomeViewModel::continueReadingTapped(int row)
{
    // Rows are looked up in the model, whose cards can outlast a loading state, and not in
    // m_continueReading, whose list is replaced by that state.
    const QList<ReadingHistoryItem>& items = m_continueReadingModel->items();
    if (row < 0 || row >= items.size())
        return {};
    const ReadingHistoryItem& item = items.at(row);
    if (m_services.progressStore) {
        ReadingProgressStore::Progress progress;
        progress.comicId = item.comicId;
        progress.episodeId = item.episodeId;
        progress.episodeOrder = item.episodeOrder;
        progress.episodeTitle = item.episodeTitle;
        progress.pageIndex = item.pageIndex; // as stored: the reader shifts nothing either
        progress.totalPages = item.totalPages;
        progress.timestamp = ReadingProgressStore::timestampFrom(m_clock());
        // The second argument is the service's read time even when the entry shows the device's
        // place, since merging leaves lastReadAt alone.
        m_services.progressStore->saveUnlessNewer(progress, readAtOf(item));
    }
    // The page index is not among these values; it is handed on only through the save above.
    return {
        { QStringLiteral("comicId"), item.comicId },
        { QStringLiteral("episodeId"), item.episodeId },
        { QStringLiteral("totalPages"), item.totalPages },
        { QStringLiteral("episodeOrder"), item.episodeOrder },
        { QStringLiteral("episodeTitle"), item.episodeTitle },
    };
}

} // namespace morvi
