/*
 * Feeds a list view with the reader's history, fetched page by page through a cursor, and deletes
 * entries once the service confirms. The plain methods the screen calls start coroutines and
 * return at once; those run the task methods, which change rows, total, flags and alert through
 * small setters that emit the signals. Loading and deleting do nothing without a service, so the
 * constructor or the screen factory must supply one first. Coroutines that go on to use the model
 * after a wait take a ticket from `m_lifetime` beforehand, or let the cursor tell them that the
 * load was dropped.
 */
#include "ReadingHistoryListViewModel.h"

#include "MorviKit/Networking/APIError.h"
#include "MorviKit/Services/ReadingHistoryServiceProtocol.h"
#include "MorviKit/Stores/ReadingProgressStore.h"
#include "Morvi_Comic/Common/DateFormats.h"
#include "Morvi_Comic/Common/ErrorText.h"
#include "Morvi_Comic/Common/ScreenFactory.h"

#include <algorithm>
#include <limits>

namespace morvi {

namespace {

// When the service says the entry was read, as the store's number; unreadable: the newest.
double readAtOf(const ReadingHistoryItem& item)
{
    const std::optional<QDateTime> readAt = iso8601::parseInternetDateTime(item.lastReadAt);
    // The largest finite double, which no finite timestamp can exceed.
    return readAt ? ReadingProgressStore::timestampFrom(*readAt) : std::numeric_limits<double>::max();
}

} // namespace

ReadingHistoryListViewModel::ReadingHistoryListViewModel(std::shared_ptr<ReadingHistoryServiceProtocol> service,
    ReadingProgressStore* progressStore, QObject* parent)
    : QAbstractListModel(parent)
    , m_service(std::move(service))
    , m_progressStore(progressStore)
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
}

ReadingHistoryListViewModel::ReadingHistoryListViewModel(QObject* parent)
    : ReadingHistoryListViewModel(nullptr, nullptr, parent)
{
}

ReadingHistoryListViewModel::~ReadingHistoryListViewModel() = default;

// Swaps the service and the store but keeps the rows, flags and cursor as they are, and starts no
// load. Setting null takes both away, except when no factory was set before: then the early return
// keeps what the constructor was given.
void ReadingHistoryListViewModel::setScreenFactory(ScreenFactory* factory)
{
    if (m_screenFactory == factory)
        return;
    m_screenFactory = factory;
    m_service = factory ? factory->services().readingHistoryService : nullptr;
    m_progressStore = factory ? factory->services().progressStore : nullptr;
    Q_EMIT screenFactoryChanged();
}

int ReadingHistoryListViewModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and a row has no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant ReadingHistoryListViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const ReadingHistoryItem& item = m_items.at(index.row());
    switch (role) {
    case ItemIdRole: return item.id();
    case ComicIdRole: return item.comicId;
    case TitleRole: return item.comic ? item.comic->title : QString();
    case ThumbnailUrlRole: return item.comic ? item.comic->thumbnailUrl : QString();
    case EpisodeOrderRole: return item.episodeOrder;
    // The stored index counts from 0, so index 0 is shown as page 1.
    case PageNumberRole: return item.pageIndex + 1;
    case TotalPagesRole: return item.totalPages;
    case FractionRole: return readingFraction(item.pageIndex, item.totalPages);
    default: return {};
    }
}

QHash<int, QByteArray> ReadingHistoryListViewModel::roleNames() const
{
    // Delegates refer to the rows' values by these names, so renaming one here breaks the QML that
    // uses it.
    return {
        { ItemIdRole, "itemId" },
        { ComicIdRole, "comicId" },
        { TitleRole, "title" },
        { ThumbnailUrlRole, "thumbnailUrl" },
        { EpisodeOrderRole, "episodeOrder" },
        { PageNumberRole, "pageNumber" },
        { TotalPagesRole, "totalPages" },
        { FractionRole, "fraction" },
    };
}

double ReadingHistoryListViewModel::readingFraction(qint64 pageIndex, qint64 totalPages)
{
    if (totalPages < 1)
        return 0.0;
    // Converted to double first, as integer division would give 0 for every page but the last.
    // Index 4 of 20 pages gives 5/20 = 0.25; index 25 of 20 would give 1.3 and is cut to 1.
    return std::clamp(double(pageIndex + 1) / double(totalPages), 0.0, 1.0);
}

bool ReadingHistoryListViewModel::showsEmptyState() const
{
    // `hasMore` counts here because a loaded page may consist of entries without a comic: no rows
    // yet, though a later page can still bring some.
    return m_hasLoadedInitialPage && !m_didFailInitialLoad && m_items.isEmpty() && !m_pages.isLoading()
        && !m_pages.isLoadingMore() && !m_pages.hasMore();
}

// ---- state ----

qsizetype ReadingHistoryListViewModel::append(const QList<ReadingHistoryItem>& page)
{
    // Filtered before the insert is announced, since the range must match the rows really added.
    // With 20 rows present and 17 of 20 entries kept, rows 20 to 36 are announced. When none is
    // kept there is no valid range, so nothing is announced.
    QList<ReadingHistoryItem> shown;
    for (const ReadingHistoryItem& item : page) {
        if (item.comic)
            shown.append(item);
    }
    if (!shown.isEmpty()) {
        beginInsertRows({}, int(m_items.size()), int(m_items.size() + shown.size() - 1));
        m_items.append(shown);
        endInsertRows();
        Q_EMIT countChanged();
        Q_EMIT stateChanged();
    }
    return shown.size();
}

void ReadingHistoryListViewModel::replaceItems(QList<ReadingHistoryItem> items)
{
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
    Q_EMIT countChanged();
    Q_EMIT stateChanged();
}

void ReadingHistoryListViewModel::setTotalCount(qint64 total)
{
    if (m_totalCount == total)
        return;
    m_totalCount = total;
    Q_EMIT totalCountChanged();
}

// Takes the member by reference, so one helper serves all the flags whose properties share
// `stateChanged`.
void ReadingHistoryListViewModel::setFlag(bool& flag, bool value)
{
    if (flag == value)
        return;
    flag = value;
    Q_EMIT stateChanged();
}

// Alert, comic and count change together under one signal. Callers that pass only the alert reset
// the other two, so closing a question also forgets which comic it was about.
void ReadingHistoryListViewModel::setAlert(Alert alert, const QString& comicId, qint64 count)
{
    if (m_alert == alert && m_alertComicId == comicId && m_alertCount == count)
        return;
    m_alert = alert;
    m_alertComicId = comicId;
    m_alertCount = count;
    Q_EMIT alertChanged();
}

void ReadingHistoryListViewModel::announceChange()
{
    ++m_historyChangeCount;
    Q_EMIT historyChangeCountChanged();
}

// ---- loading ----

QCoro::Task<void> ReadingHistoryListViewModel::loadInitialPage()
{
    // A call made while a first page is loading returns at once and does not wait for that load.
    if (m_pages.isLoading() || !m_service)
        co_return;
    const auto fetch = [this](std::optional<QString> token) {
        return m_service->listReadingHistories(pageSize, std::move(token));
    };
    auto loading = m_pages.firstPage<ReadingHistoriesListData>(
        fetch, [this] { setFlag(m_didFailInitialLoad, false); },
        [this](ReadingHistoriesListData& page) {
            // The old rows go only now that their replacement has arrived, which is why a failed
            // reload leaves them on screen. The failure of a next page belonged to the replaced
            // list and is cleared with it.
            replaceItems({});
            append(page.readingHistories);
            setTotalCount(page.totalCount);
            setFlag(m_didFailLoadMore, false);
        },
        [this](const std::exception_ptr& failure) {
            setFlag(m_didFailInitialLoad, true);
            // The rows on screen stay (no error overlay over them): the notice says why they
            // were not brought up to date.
            if (!m_items.isEmpty())
                m_actionError.set(loadErrorText(failure));
        });
    if (co_await std::move(loading) == PageCursor::Outcome::Dropped)
        co_return;
    // Set after a failed load too: from then on `appear` does nothing, and another attempt comes
    // from `retry` or a refresh.
    setFlag(m_hasLoadedInitialPage, true);
    // A first page whose entries all lack a comic shows nothing; the rows may come later.
    if (m_items.isEmpty() && m_pages.hasMore() && !m_didFailInitialLoad)
        co_await loadMore();
}

QCoro::Task<void> ReadingHistoryListViewModel::loadMore()
{
    if (!m_service)
        co_return;
    // Pages whose entries all lack a comic add no row that could come into view and ask for the
    // next page; the cursor follows them at once.
    co_await m_pages.nextPage<ReadingHistoriesListData>(
        [this](std::optional<QString> token) { return m_service->listReadingHistories(pageSize, std::move(token)); },
        [this] { setFlag(m_didFailLoadMore, false); },
        [this](ReadingHistoriesListData& page) {
            // Counts the rows shown, not the entries received: 20 entries without a comic give 0,
            // and the false returned sends the cursor on to the next page.
            const qsizetype added = append(page.readingHistories);
            setTotalCount(page.totalCount);
            return added > 0;
        },
        [this](const std::exception_ptr&) { setFlag(m_didFailLoadMore, true); });
}

QCoro::Task<void> ReadingHistoryListViewModel::loadMoreIfNeeded(QString itemId)
{
    // Only the last row asks for more: of 20 rows, row 19 does and row 5 does not.
    if (m_items.isEmpty() || m_items.constLast().id() != itemId)
        co_return;
    co_await loadMore();
}

QCoro::Task<void> ReadingHistoryListViewModel::refresh()
{
    // The rows stay until the new first page replaces them, and stay when it does not come.
    co_await loadInitialPage();
}

QCoro::Task<void> ReadingHistoryListViewModel::reloadAfterReading()
{
    auto ticket = m_lifetime.current();
    auto refreshing = refresh();
    auto done = co_await guarded(ticket, std::move(refreshing));
    if (!done)
        co_return;
    // Reached when the reload failed as well, since `refresh` gives no result.
    announceChange();
}

// ---- deleting ----

QCoro::Task<bool> ReadingHistoryListViewModel::deleteHistory(QString comicId)
{
    if (!m_service)
        co_return false;
    auto ticket = m_lifetime.current();
    ReadingHistoryDeleteAction reply;
    try {
        auto request = m_service->deleteReadingHistory(comicId);
        auto answered = co_await guarded(ticket, std::move(request));
        if (!answered)
            co_return false;
        reply = *answered;
    } catch (const APIError&) {
        co_return false;
    }
    if (!reply.success)
        co_return false;
    // Goes from the end so that a removal does not shift the rows still to be visited. If rows 2
    // and 5 match, 5 goes first and 2 keeps its place.
    for (qsizetype row = m_items.size() - 1; row >= 0; --row) {
        if (m_items.at(row).comicId != comicId)
            continue;
        beginRemoveRows({}, int(row), int(row));
        m_items.removeAt(row);
        endRemoveRows();
    }
    Q_EMIT countChanged();
    Q_EMIT stateChanged();
    // Lowered by the service's own count, not by the rows removed, because the total includes
    // entries that were never shown. A total of 3 with 5 deleted stops at 0.
    setTotalCount(std::max<qint64>(0, m_totalCount - reply.deletedCount));
    announceChange();
    co_return true;
}

QCoro::Task<bool> ReadingHistoryListViewModel::performDeleteAll()
{
    if (!m_service)
        co_return false;
    auto ticket = m_lifetime.current();
    ReadingHistoryDeleteAction reply;
    try {
        auto request = m_service->deleteAllReadingHistories();
        auto answered = co_await guarded(ticket, std::move(request));
        if (!answered)
            co_return false;
        reply = *answered;
    } catch (const APIError&) {
        co_return false;
    }
    if (!reply.success)
        co_return false;
    // Pages asked for before the deletion would bring deleted entries back.
    if (m_pages.isLoading())
        setFlag(m_hasLoadedInitialPage, true); // the list it was loading is known now: empty
    m_pages.stop();
    replaceItems({});
    setTotalCount(0);
    // A failure flag left set would keep the emptied list from showing its empty state.
    setFlag(m_didFailLoadMore, false);
    setFlag(m_didFailInitialLoad, false);
    announceChange();
    co_return true;
}

QCoro::Task<void> ReadingHistoryListViewModel::deleteAllHistory()
{
    if (m_isDeletingAllHistory)
        co_return;
    auto ticket = m_lifetime.current();
    setFlag(m_isDeletingAllHistory, true);
    auto deleting = performDeleteAll();
    auto deleted = co_await guarded(ticket, std::move(deleting));
    // No result means the model's lifetime has ended, so not even the flag may be reset.
    if (!deleted)
        co_return;
    setAlert(*deleted ? Alert::None : Alert::DeleteErrorAll);
    setFlag(m_isDeletingAllHistory, false);
}

// ---- the screen's entry points ----

void ReadingHistoryListViewModel::appear()
{
    if (m_hasLoadedInitialPage)
        return;
    // The model is passed as a parameter, not captured: the coroutine keeps its parameters, while
    // captures would die with the temporary lambda at the first suspension. The other entry points
    // do the same.
    [](ReadingHistoryListViewModel* self) -> QCoro::Task<void> { co_await self->loadInitialPage(); }(this);
}

void ReadingHistoryListViewModel::retry()
{
    // Does not look at `m_hasLoadedInitialPage`, which a failed first load has already set.
    [](ReadingHistoryListViewModel* self) -> QCoro::Task<void> { co_await self->loadInitialPage(); }(this);
}

void ReadingHistoryListViewModel::rowShown(int row)
{
    if (row < 0 || row >= m_items.size())
        return;
    [](ReadingHistoryListViewModel* self, QString id) -> QCoro::Task<void> {
        co_await self->loadMoreIfNeeded(std::move(id));
    }(this, m_items.at(row).id());
}

void ReadingHistoryListViewModel::reloadFromReader()
{
    [](ReadingHistoryListViewModel* self) -> QCoro::Task<void> { co_await self->reloadAfterReading(); }(this);
}

void ReadingHistoryListViewModel::refreshNow()
{
    [](ReadingHistoryListViewModel* self) -> QCoro::Task<void> {
        auto ticket = self->m_lifetime.current();
        auto refreshing = self->refresh();
        auto done = co_await guarded(ticket, std::move(refreshing));
        if (!done)
            co_return;
        // Emitted after a failed refresh too, so whoever waits for the end is not left waiting.
        Q_EMIT self->refreshFinished();
    }(this);
}

void ReadingHistoryListViewModel::askDeleteHistory(const QString& comicId)
{
    setAlert(Alert::ConfirmDeleteHistory, comicId);
}

void ReadingHistoryListViewModel::askDeleteAll()
{
    // The count is fixed when the question is asked; a later change of the total does not alter
    // it.
    setAlert(Alert::ConfirmDeleteAll, {}, m_totalCount);
}

void ReadingHistoryListViewModel::confirmDeleteHistory()
{
    if (m_alert != Alert::ConfirmDeleteHistory)
        return;
    // Copied first, as closing the alert on the next line clears the member. With the alert
    // closed, a second confirmation stops at the check above.
    const QString comicId = m_alertComicId;
    setAlert(Alert::None);
    [](ReadingHistoryListViewModel* self, QString comicId) -> QCoro::Task<void> {
        auto ticket = self->m_lifetime.current();
        auto deleting = self->deleteHistory(std::move(comicId));
        auto deleted = co_await guarded(ticket, std::move(deleting));
        // Two answers in one: an empty result means the model is gone, while a false inside it
        // means the deletion failed and is reported.
        if (!deleted)
            co_return;
        self->setAlert(*deleted ? Alert::None : Alert::DeleteErrorSingle);
    }(this, comicId);
}

void ReadingHistoryListViewModel::confirmDeleteAll()
{
    if (m_alert != Alert::ConfirmDeleteAll)
        return;
    setAlert(Alert::None);
    [](ReadingHistoryListViewModel* self) -> QCoro::Task<void> { co_await self->deleteAllHistory(); }(this);
}

QVariantMap ReadingHistoryListViewModel::continueReading(int row)
{
    if (row < 0 || row >= m_items.size())
        return {};
    const ReadingHistoryItem& item = m_items.at(row);
    if (m_progressStore) {
        ReadingProgressStore::Progress progress;
        progress.comicId = item.comicId;
        progress.episodeId = item.episodeId;
        progress.episodeOrder = item.episodeOrder;
        progress.episodeTitle = item.episodeTitle;
        progress.pageIndex = item.pageIndex;
        progress.totalPages = item.totalPages;
        // The saved position is stamped with the present, while the entry's own read time goes
        // along separately as the time to compare with.
        progress.timestamp = ReadingProgressStore::timestampFrom(m_clock());
        m_progressStore->saveUnlessNewer(progress, readAtOf(item));
    }
    // The page index is not among these values; it goes only to the store, when there is one.
    return {
        { QStringLiteral("comicId"), item.comicId },
        { QStringLiteral("episodeId"), item.episodeId },
        { QStringLiteral("totalPages"), item.totalPages },
        { QStringLiteral("episodeOrder"), item.episodeOrder },
        { QStringLiteral("episodeTitle"), item.episodeTitle },
    };
}

} // namespace morvi
