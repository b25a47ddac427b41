#pragma once

// The data side of every list that pages by token. A list supplies two things: how to fetch one
// page (`fetchPage(pageSize, token)` → items, next token, total) and, if it hides some items,
// which are visible. The model does the rest the same way everywhere, paging through the shared
// PageCursor:
//
// - `load()` asks for the first page; `refresh()` does too but keeps the rows on screen until
//   the new first page replaces them; `reload()` empties the list at once (another sort or
//   filter). Each of them starts a new generation: replies to anything asked before are dropped.
// - `loadMore()` asks for the next page when there is a token and nothing is loading (not while a
//   first page is on its way either); a second trigger while a page is on its way does nothing. `rowAppeared(row)` is the trigger for the
//   last displayed row coming into view.
// - A loading flag is cleared only by the request that set it; a reload takes over the flags: a
//   next page on its way is dropped as soon as a first page starts.
// - A page that adds no visible row is followed by the next one at once (at most
//   `maxHiddenPagesInARow` in a row), so paging never stalls on filtered-out items.
// - A failure keeps the rows and the token. A first page that failed sets `error`, put into words
//   when read; a next page that failed is the failed page (`hasFailedPage`, `failedPageError`),
//   which the kit's list footer shows with Retry until the page is asked for again.
// - Optionally one ad row after every `adInterval`-th item, kept out of `items()`.
// - New pages are inserted rows; only a first page replaces the rows.

#include "MorviKit/Core/Guard.h"
#include "Morvi_Comic/Common/ErrorText.h"
#include "Morvi_Comic/Common/PageCursor.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QList>
#include <QtQml/qqmlregistration.h>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace morvi {

/// One page as a list model sees it.
template <typename Item>
struct Page {
    QList<Item> items;
    std::optional<QString> nextPageToken;
    qint64 totalCount = 0;
};

/// Turns a service's page record into a Page: `pageFrom(std::move(task), &ComicsListData::comics)`.
/// A free coroutine holding only what it was given, so it is safe to return from a fetch lambda.
template <typename Data, typename Item>
QCoro::Task<Page<Item>> pageFrom(QCoro::Task<Data> task, QList<Item> Data::*items)
{
    Data data = co_await std::move(task);
    Page<Item> page;
    page.items = std::move(data.*items);
    page.nextPageToken = std::move(data.nextPageToken);
    page.totalCount = data.totalCount;
    co_return page;
}

/// The part of the model that does not depend on the item type; QML sees these properties.
class PagedListModelBase : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    /// Items shown, ad rows not counted.
    Q_PROPERTY(int itemCount READ itemCount NOTIFY countChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY countChanged)
    /// A first page (load, refresh, reload) is on its way.
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    /// A next page is on its way.
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY isLoadingMoreChanged)
    /// The service reported a further page.
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
    /// A first page has been answered since the list began or was last emptied.
    Q_PROPERTY(bool hasLoaded READ hasLoaded NOTIFY hasLoadedChanged)
    Q_PROPERTY(qint64 totalCount READ totalCount NOTIFY totalCountChanged)
    /// The last failure's text in the app's language; null when there is none (what
    /// PaginatedList's `error` takes).
    Q_PROPERTY(QVariant error READ errorValue NOTIFY errorChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorChanged)
    /// A next page failed; its token is kept, so Retry or the end coming into view asks again.
    Q_PROPERTY(bool hasFailedPage READ hasFailedPage NOTIFY failedPageChanged)
    Q_PROPERTY(QString failedPageError READ failedPageError NOTIFY failedPageChanged)
    /// The ad shown after every `adInterval`-th item; an invalid value shows none.
    Q_PROPERTY(QVariant ad READ ad WRITE setAd NOTIFY adChanged)

public:
    enum Role {
        IsAdRole = Qt::UserRole + 1,
        AdRole,
        /// The position among the items (ad rows not counted); -1 on an ad row.
        ItemIndexRole,
        /// First role number free for the item's own roles.
        FirstItemRole = Qt::UserRole + 16,
    };
    Q_ENUM(Role)

    static constexpr int maxHiddenPagesInARow = PageCursor::maxHiddenPagesInARow;

    explicit PagedListModelBase(qint64 pageSize, QObject* parent = nullptr);
    ~PagedListModelBase() override;

    qint64 pageSize() const { return m_pageSize; }
    void setPageSize(qint64 pageSize) { m_pageSize = pageSize; }
    /// 0 (the default) shows no ad rows.
    int adInterval() const { return m_adInterval; }
    void setAdInterval(int interval);

    int count() const { return rowCount(); }
    virtual int itemCount() const = 0;
    bool isEmpty() const { return itemCount() == 0; }
    bool isLoading() const { return m_pages.isLoading(); }
    bool isLoadingMore() const { return m_pages.isLoadingMore(); }
    bool hasMore() const { return m_pages.hasMore(); }
    const std::optional<QString>& nextPageToken() const { return m_pages.nextToken(); }
    bool hasLoaded() const { return m_hasLoaded; }
    qint64 totalCount() const { return m_totalCount; }
    const ErrorText& error() const { return m_error; }
    QVariant errorValue() const;
    QString errorMessage() const { return m_error.text(); }
    bool hasFailedPage() const { return m_pages.hasFailedPage(); }
    QString failedPageError() const { return m_pages.failedPage().text(); }
    QVariant ad() const { return m_ad; }
    void setAd(const QVariant& ad);

    /// The row of an item, with the ad rows before it.
    int rowOfItem(int itemIndex) const;
    /// The item of a row; nullopt for an ad row or a row out of range.
    std::optional<int> itemIndexOfRow(int row) const;
    bool isAdRow(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Awaitable forms, for pull to refresh and for callers that chain work after a load.
    virtual QCoro::Task<void> loadFirstPage() = 0;
    virtual QCoro::Task<void> refreshFirstPage() = 0;
    virtual QCoro::Task<void> reloadFirstPage() = 0;
    virtual QCoro::Task<void> loadNextPage() = 0;

    Q_INVOKABLE void load();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void loadMore();
    /// "Load when empty": the first page, unless there are rows or a first page is on its way.
    Q_INVOKABLE void loadIfEmpty();
    /// After a failure: the failed page when there is one, else the first page when there are
    /// no rows.
    Q_INVOKABLE void retry();
    /// The failure has been shown (the notice over rows kept was dismissed).
    Q_INVOKABLE void clearError() { setError({}); }
    /// A row came into view; the last one asks for the next page.
    Q_INVOKABLE void rowAppeared(int row);

    /// Whether a next page may start now: a token, and no load of either kind running.
    bool canLoadMore() const { return hasMore() && !isLoading() && !isLoadingMore(); }

Q_SIGNALS:
    void countChanged();
    void isLoadingChanged();
    void isLoadingMoreChanged();
    void hasMoreChanged();
    void hasLoadedChanged();
    void totalCountChanged();
    void errorChanged();
    void failedPageChanged();
    void adChanged();
    /// A first page was applied (after load, refresh or reload).
    void firstPageLoaded();

protected:
    enum class Start { KeepRows, ClearRows };

    /// Before a first-page load: a next page on its way dropped, the error cleared, rows kept or
    /// cleared.
    void beginFirstPage(Start start);
    /// For a list whose next pages its caller fetches (it says when one is on its way).
    void setLoadingMore(bool loading) { m_pages.setLoadingMore(loading); }
    void setError(ErrorText error);
    void setPageInfo(std::optional<QString> token, qint64 totalCount);
    void setHasLoaded(bool loaded);
    /// Bookkeeping around the item list: the template calls these as it changes its items.
    int adRowsFor(int items) const;
    bool showsAds() const { return m_adInterval > 0 && m_ad.isValid(); }
    void announceCountChange(int before);

    virtual QVariant itemDataAt(int itemIndex, int role) const = 0;
    virtual QHash<int, QByteArray> itemRoleNames() const { return {}; }
    virtual void clearItemsNow() = 0;

    PageCursor m_pages { false, { [this] { Q_EMIT isLoadingChanged(); }, [this] { Q_EMIT isLoadingMoreChanged(); },
        [this] { nextTokenChanged(); }, [this] { Q_EMIT failedPageChanged(); } } };

private:
    void nextTokenChanged();

    qint64 m_pageSize;
    int m_adInterval = 0;
    QVariant m_ad;
    bool m_hasLoaded = false;
    bool m_hadMore = false;
    qint64 m_totalCount = 0;
    ErrorText m_error;
    // While ad rows are announced one by one: how many of them exist so far (-1: all of them).
    int m_shownAds = -1;
};

/// The paged list of one item type. Supply `fetchPage` (a function given to the constructor, or
/// an override) and, when some items are not shown, `isVisible`; override `itemData` /
/// `itemRoleNames` to give QML the item's fields (by default the role "item" holds the value).
template <typename Item>
class PagedListModel : public PagedListModelBase {
public:
    /// Must not be a coroutine lambda with captures (its captures would die with the call):
    /// return the service's task, or `pageFrom(task, &Data::items)`.
    using Fetch = std::function<QCoro::Task<Page<Item>>(qint64 pageSize, std::optional<QString> pageToken)>;
    using Visible = std::function<bool(const Item&)>;

    static constexpr int ItemRole = FirstItemRole;

    explicit PagedListModel(qint64 pageSize, Fetch fetch = {}, QObject* parent = nullptr)
        : PagedListModelBase(pageSize, parent)
        , m_fetch(std::move(fetch))
    {
    }

    void setFetch(Fetch fetch) { m_fetch = std::move(fetch); }
    void setVisibility(Visible visible) { m_visible = std::move(visible); }

    const QList<Item>& items() const { return m_items; }
    int itemCount() const override { return int(m_items.size()); }

    /// Replaces one item in place (an optimistic change, a fresh copy).
    void setItemAt(int itemIndex, Item item)
    {
        if (itemIndex < 0 || itemIndex >= m_items.size())
            return;
        m_items[itemIndex] = std::move(item);
        const QModelIndex changed = index(rowOfItem(itemIndex));
        Q_EMIT dataChanged(changed, changed);
    }

    /// Removes one item. With ad rows every later ad would move, so the rows are laid out anew.
    void removeItemAt(int itemIndex)
    {
        if (itemIndex < 0 || itemIndex >= m_items.size())
            return;
        const int before = rowCount();
        if (showsAds()) {
            beginResetModel();
            m_items.removeAt(itemIndex);
            endResetModel();
        } else {
            beginRemoveRows({}, itemIndex, itemIndex);
            m_items.removeAt(itemIndex);
            endRemoveRows();
        }
        announceCountChange(before);
    }

    QCoro::Task<void> loadFirstPage() override { return firstPage(Start::KeepRows); }
    QCoro::Task<void> refreshFirstPage() override { return firstPage(Start::KeepRows); }
    QCoro::Task<void> reloadFirstPage() override { return firstPage(Start::ClearRows); }

    QCoro::Task<void> loadNextPage() override
    {
        if (!canLoadMore())
            co_return;
        auto paging = m_pages.nextPage<Page<Item>>(
            fetcher(), [this] { setError({}); }, [this](Page<Item>& page) { return append(std::move(page)) > 0; },
            {}); // the cursor keeps the failed page for the footer
        co_await std::move(paging);
    }

protected:
    virtual QCoro::Task<Page<Item>> fetchPage(qint64 pageSize, std::optional<QString> pageToken)
    {
        if (!m_fetch)
            throw std::logic_error("a paged list without a fetch");
        return m_fetch(pageSize, std::move(pageToken));
    }
    virtual bool isVisible(const Item& item) const { return !m_visible || m_visible(item); }

    virtual QVariant itemData(const Item& item, int role) const
    {
        if (role == ItemRole)
            return QVariant::fromValue(item);
        return {};
    }
    QHash<int, QByteArray> itemRoleNames() const override { return { { ItemRole, "item" } }; }

private:
    QVariant itemDataAt(int itemIndex, int role) const override { return itemData(m_items.at(itemIndex), role); }

    void clearItemsNow() override
    {
        beginResetModel();
        m_items.clear();
        endResetModel();
    }

    QList<Item> visibleOf(QList<Item>&& items) const
    {
        QList<Item> out;
        out.reserve(items.size());
        for (Item& item : items) {
            if (isVisible(item))
                out.append(std::move(item));
        }
        return out;
    }

    /// The first page replaces the rows (the one reset a list makes).
    int replaceWith(Page<Item>&& page)
    {
        const int before = rowCount();
        QList<Item> shown = visibleOf(std::move(page.items));
        beginResetModel();
        m_items = std::move(shown);
        endResetModel();
        setPageInfo(std::move(page.nextPageToken), page.totalCount);
        announceCountChange(before);
        return int(m_items.size());
    }

    /// A next page is inserted after the last row, ad rows included.
    int append(Page<Item>&& page)
    {
        QList<Item> shown = visibleOf(std::move(page.items));
        const int before = rowCount();
        const int newItems = int(m_items.size() + shown.size());
        const int after = newItems + adRowsFor(newItems);
        if (after > before) {
            beginInsertRows({}, before, after - 1);
            m_items.append(std::move(shown));
            endInsertRows();
        }
        setPageInfo(std::move(page.nextPageToken), page.totalCount);
        announceCountChange(before);
        return after - before;
    }

    PageCursor::Fetch<Page<Item>> fetcher()
    {
        return [this](std::optional<QString> token) { return fetchPage(pageSize(), std::move(token)); };
    }

    QCoro::Task<void> firstPage(Start start)
    {
        beginFirstPage(start);
        auto loading = m_pages.firstPage<Page<Item>>(
            fetcher(), {},
            [this](Page<Item>& page) {
                const int shown = replaceWith(std::move(page));
                setHasLoaded(true);
                Q_EMIT firstPageLoaded();
                return shown > 0;
            },
            [this](Page<Item>& page) { return append(std::move(page)) > 0; },
            [this](const std::exception_ptr& failure) { setError(errorText(failure)); });
        co_await std::move(loading);
    }

    Fetch m_fetch;
    Visible m_visible;
    QList<Item> m_items;
};

} // namespace morvi
