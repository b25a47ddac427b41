/*
 * Lists the episodes of one comic in a stored sort order and marks those already read. The order
 * is not cached in the model: sortOrder() reads it from defaults(), and both the QML properties
 * and fetchPage() go through it. A flip therefore writes the store first, then signals, then
 * refreshes. Read marks are likewise looked up per row, so appear() has to announce them as
 * changed before it loads the first page.
 */
#include "Morvi_Comic/ComicLists/EpisodeFullListModel.h"

#include "MorviKit/Networking/APIError.h"
#include "MorviKit/Services/EpisodeServiceProtocol.h"
#include "MorviKit/Stores/ReadingProgressStore.h"

namespace morvi {

namespace {

// For calls from QML, where nobody awaits the task: an exception ends here and is dropped.
QCoro::Task<void> detach(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

QCoro::Task<Page<Episode>> failedPage(APIError error)
{
    throw error;
    co_return {};
}

} // namespace

QString episodeSortOrder(const std::optional<QString>& stored)
{
    return stored.value_or(QStringLiteral("desc"));
}

// Only an exact "desc" turns to "asc". A stored "asc" gives "desc", and so does an unknown text,
// which brings the order back to a known value.
QString toggledEpisodeSortOrder(const std::optional<QString>& stored)
{
    // An absent order is the default "desc", so the first tap turns it to "asc".
    return episodeSortOrder(stored) == u"desc" ? QStringLiteral("asc") : QStringLiteral("desc");
}

const QString EpisodeFullListModel::sortOrderKey = QStringLiteral("morvi_episode_sort_order");

EpisodeFullListModel::EpisodeFullListModel(QObject* parent)
    : PagedListModel<Episode>(defaultPageSize, {}, parent)
{
}

void EpisodeFullListModel::setComicId(const QString& comicId)
{
    if (comicId == m_comicId)
        return;
    // Does not load. The new id is used by the next fetchPage() and by the read marks, so rows
    // already shown stay until a load replaces them.
    m_comicId = comicId;
    Q_EMIT comicIdChanged();
}

void EpisodeFullListModel::setScreenFactory(ScreenFactory* factory)
{
    if (m_factory == factory)
        return;
    m_factory = factory;
    setServices(factory ? factory->services() : ScreenServices {});
    Q_EMIT screenFactoryChanged();
}

void EpisodeFullListModel::setServices(ScreenServices services)
{
    m_services = std::move(services);
    // Other services can bring other defaults and with them another order, so bindings on
    // sortOrder and descending must read again.
    Q_EMIT sortOrderChanged();
}

UserDefaults& EpisodeFullListModel::defaults() const
{
    // The fallback is a member, so an order stored there lasts only as long as this model. It is
    // mutable because this const method returns it for writing too.
    return m_services.userDefaults ? *m_services.userDefaults : m_ownDefaults;
}

QString EpisodeFullListModel::sortOrder() const
{
    return episodeSortOrder(defaults().string(sortOrderKey));
}

QCoro::Task<Page<Episode>> EpisodeFullListModel::fetchPage(qint64 pageSize, std::optional<QString> pageToken)
{
    if (!m_services.episodeService)
        return failedPage(APIError::networkError(QStringLiteral("No episode service")));
    // The order is read at each call, so a next page follows the order shown.
    return pageFrom(m_services.episodeService->listEpisodes(m_comicId, pageSize, std::move(pageToken), sortOrder()),
        &EpisodesListData::episodes);
}

QCoro::Task<void> EpisodeFullListModel::appear()
{
    redrawReadMarks();
    co_await loadFirstPage();
}

void EpisodeFullListModel::appeared()
{
    detach(appear());
}

void EpisodeFullListModel::pullToRefresh()
{
    refresh();
}

QCoro::Task<void> EpisodeFullListModel::toggleSortOrder()
{
    // The write has to come first: handlers of the signal read the order back from the store, and
    // so does the fetch started by the refresh.
    defaults().setValue(sortOrderKey, toggledEpisodeSortOrder(defaults().string(sortOrderKey)));
    Q_EMIT sortOrderChanged();
    co_await refreshFirstPage();
}

void EpisodeFullListModel::toggleSort()
{
    detach(toggleSortOrder());
}

void EpisodeFullListModel::redrawReadMarks()
{
    // Without the check an empty list would announce a range that ends at row -1. Only the read
    // role is named, so views need not read the other fields again.
    if (itemCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), { IsReadRole });
}

QVariant EpisodeFullListModel::itemData(const Episode& episode, int role) const
{
    switch (role) {
    case EpisodeIdRole: return episode.id;
    case TitleRole: return episode.title;
    case OrderRole: return episode.order;
    case PagesCountRole: return episode.pagesCount;
    case ThumbnailUrlRole: return episode.thumbnailUrl;
    // Without a progress store each episode counts as unread.
    case IsReadRole:
        // Asked for at every drawing of the row: the list does not watch the store.
        return m_services.progressStore && m_services.progressStore->isEpisodeRead(m_comicId, episode.id);
    default: return PagedListModel<Episode>::itemData(episode, role);
    }
}

QHash<int, QByteArray> EpisodeFullListModel::itemRoleNames() const
{
    auto names = PagedListModel<Episode>::itemRoleNames();
    names.insert({
        { EpisodeIdRole, "episodeId" },
        { TitleRole, "title" },
        { OrderRole, "order" },
        { PagesCountRole, "pagesCount" },
        { ThumbnailUrlRole, "thumbnailUrl" },
        { IsReadRole, "isRead" },
    });
    return names;
}

} // namespace morvi
