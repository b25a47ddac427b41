/*
 * Works out the rows of a paged list without knowing the item type: it places ad rows between the
 * items, answers view queries and turns load, retry and scroll triggers into page requests. Rows
 * are not stored; they are computed on each call from the item count, the ad interval, the ad
 * value and the count of ads announced so far. Any change to one of these that alters the rows
 * therefore has to sit between the matching begin and end calls of the model. The fetching itself
 * runs in the subclass's coroutines, with token and loading state held by the shared cursor.
 */
#include "Morvi_Comic/Common/PagedListModel.h"

namespace morvi {

PagedListModelBase::PagedListModelBase(qint64 pageSize, QObject* parent)
    : QAbstractListModel(parent)
    , m_pageSize(pageSize)
{
    // The error is kept as its key; a new language changes its text.
    connect(LanguageChangeNotifier::instance(), &LanguageChangeNotifier::languageChanged, this, [this] {
        if (m_error)
            Q_EMIT errorChanged();
        if (hasFailedPage())
            Q_EMIT failedPageChanged();
    });
}

PagedListModelBase::~PagedListModelBase() = default;

// A negative interval counts as 0. A new interval moves the ads throughout the list, so the rows
// are reset as a whole.
void PagedListModelBase::setAdInterval(int interval)
{
    interval = std::max(0, interval);
    if (interval == m_adInterval)
        return;
    const int before = rowCount();
    beginResetModel();
    m_adInterval = interval;
    endResetModel();
    announceCountChange(before);
}

QVariant PagedListModelBase::errorValue() const
{
    return m_error ? QVariant(m_error.text()) : QVariant();
}

void PagedListModelBase::setAd(const QVariant& ad)
{
    const bool wasShown = showsAds();
    const bool shown = m_adInterval > 0 && ad.isValid();
    const int ads = m_adInterval > 0 ? itemCount() / m_adInterval : 0;
    // The announced count drops to 0 before the ad is stored, since a valid ad alone would make
    // rowCount() include all the ads at once. With interval 3 and 6 items, the ads go in at rows 3
    // and 7.
    if (!wasShown && shown) {
        // Each ad row goes in after its item, first to last, so every row number is right when
        // it is announced.
        m_shownAds = 0;
        m_ad = ad;
        for (int n = 1; n <= ads; ++n) {
            const int row = n * (m_adInterval + 1) - 1;
            beginInsertRows({}, row, row);
            m_shownAds = n;
            endInsertRows();
        }
        m_shownAds = -1;
    } else if (wasShown && !shown) {
        // Ads leave from last to first so the remaining row numbers stay right. The old ad value
        // stays until the loop ends, because without a valid ad rowCount() would drop all of them
        // at the first step.
        m_shownAds = ads;
        for (int n = ads; n >= 1; --n) {
            const int row = n * (m_adInterval + 1) - 1;
            beginRemoveRows({}, row, row);
            m_shownAds = n - 1;
            endRemoveRows();
        }
        m_ad = ad;
        m_shownAds = -1;
    } else {
        m_ad = ad;
        for (int n = 1; n <= ads; ++n) {
            const QModelIndex changed = index(n * (m_adInterval + 1) - 1);
            Q_EMIT dataChanged(changed, changed, { AdRole });
        }
    }
    if (wasShown != shown)
        Q_EMIT countChanged();
    Q_EMIT adChanged();
}

int PagedListModelBase::adRowsFor(int items) const
{
    if (!showsAds())
        return 0;
    const int all = items / m_adInterval;
    // While ad rows are being added or taken away one by one, only those announced count.
    return m_shownAds >= 0 ? std::min(all, m_shownAds) : all;
}

int PagedListModelBase::rowOfItem(int itemIndex) const
{
    // With interval 3, item 2 stays at row 2, while item 3 has one ad before it and lands on row
    // 4.
    return itemIndex + adRowsFor(itemIndex);
}

std::optional<int> PagedListModelBase::itemIndexOfRow(int row) const
{
    if (row < 0 || row >= rowCount())
        return std::nullopt;
    if (!showsAds())
        return row;
    // Past the last ad row (while they are announced one by one, the last one announced so far)
    // every row is an item.
    const int block = m_adInterval + 1;
    const int ads = adRowsFor(itemCount());
    if (row >= ads * block)
        return row - ads;
    if (row % block == m_adInterval)
        return std::nullopt;
    // With interval 3 a block is 4 rows: row 3 is an ad, and row 5 gives 1 * 3 + 1 = item 4.
    return (row / block) * m_adInterval + row % block;
}

bool PagedListModelBase::isAdRow(int row) const
{
    // The range check is needed because itemIndexOfRow() also returns nullopt for rows outside the
    // list.
    return row >= 0 && row < rowCount() && !itemIndexOfRow(row);
}

int PagedListModelBase::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    const int items = itemCount();
    return items + adRowsFor(items);
}

QVariant PagedListModelBase::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const std::optional<int> item = itemIndexOfRow(index.row());
    switch (role) {
    case IsAdRole: return !item.has_value();
    case AdRole: return item ? QVariant() : m_ad;
    case ItemIndexRole: return item.value_or(-1);
    default: break;
    }
    return item ? itemDataAt(*item, role) : QVariant();
}

QHash<int, QByteArray> PagedListModelBase::roleNames() const
{
    // The shared roles go in last, so they win over a subclass role that uses the same number.
    QHash<int, QByteArray> names = itemRoleNames();
    names.insert(IsAdRole, "isAd");
    names.insert(AdRole, "ad");
    names.insert(ItemIndexRole, "itemIndex");
    return names;
}

// QCoro tasks start when called and run on after the task object is dropped, so discarding it does
// not cancel the load.
void PagedListModelBase::load() { (void)loadFirstPage(); }
void PagedListModelBase::refresh() { (void)refreshFirstPage(); }
void PagedListModelBase::reload() { (void)reloadFirstPage(); }
void PagedListModelBase::loadMore() { (void)loadNextPage(); }

void PagedListModelBase::loadIfEmpty()
{
    if (isEmpty() && !isLoading())
        load();
}

void PagedListModelBase::retry()
{
    // The failed page comes first because the list can be empty and still have one, when the first
    // page had no visible items and a following page failed. Paging then resumes from the kept
    // token.
    if (hasFailedPage())
        loadMore();
    else if (isEmpty())
        load();
}

void PagedListModelBase::rowAppeared(int row)
{
    if (row == rowCount() - 1)
        loadMore();
}

void PagedListModelBase::beginFirstPage(Start start)
{
    // A next page still on its way belongs to the list being replaced; its reply is dropped.
    m_pages.dropNextPage();
    setError({});
    if (start == Start::ClearRows) {
        const int before = rowCount();
        clearItemsNow();
        // Forgetting the token keeps the emptied list from paging on from the old one, even if the
        // new first page fails.
        setPageInfo(std::nullopt, 0);
        setHasLoaded(false);
        announceCountChange(before);
    }
}

void PagedListModelBase::setError(ErrorText error)
{
    if (m_error == error)
        return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void PagedListModelBase::setPageInfo(std::optional<QString> token, qint64 totalCount)
{
    m_pages.setNextToken(std::move(token));
    if (m_totalCount != totalCount) {
        m_totalCount = totalCount;
        Q_EMIT totalCountChanged();
    }
}

void PagedListModelBase::nextTokenChanged()
{
    // The token usually differs from page to page, but hasMore changes only when a token appears
    // or disappears, so the last announced value is compared.
    if (m_hadMore == hasMore())
        return;
    m_hadMore = hasMore();
    Q_EMIT hasMoreChanged();
}

void PagedListModelBase::setHasLoaded(bool loaded)
{
    if (m_hasLoaded == loaded)
        return;
    m_hasLoaded = loaded;
    Q_EMIT hasLoadedChanged();
}

// The caller must take `before` ahead of its change, as rowCount() reflects the new state at once.
void PagedListModelBase::announceCountChange(int before)
{
    if (rowCount() != before)
        Q_EMIT countChanged();
}

} // namespace morvi
