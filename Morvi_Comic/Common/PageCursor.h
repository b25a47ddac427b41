#pragma once

// Paging by token for a list that keeps its own rows (folders, bookmarks, history, comments) and
// its own way of showing a failure: where the list stands (the next token, whether a first page
// or a next page is on its way) and the two loads every such list makes, the same way everywhere:
//
// - A first page starts a new generation: a reply to an earlier first page is dropped, and a next
//   page still on its way belongs to the list being replaced, so it is dropped when the new first
//   page lands.
// - A next page starts only with a token and none on its way; a second trigger meanwhile does
//   nothing. A page that adds no row (all its entries hidden) is followed at once while the service
//   hands out new tokens, since no row can come into view to ask for the next one.
// - A failure keeps the rows and the token: the next trigger asks for the same page.
// - `reset()` forgets the pages (the list is about to be emptied and loaded again).
//
// What the list does with a page, and with a failure, it says in the callbacks; the loads tell
// whether the reply was used, failed, or was dropped (then the list must not be touched: its
// owner may be gone).

#include "MorviKit/Core/Guard.h"
#include "MorviKit/Networking/APIError.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace morvi {

class PageCursor {
public:
    /// How a load ended.
    enum class Outcome { Applied, Failed, Dropped };

    /// The list's change signals, called when the value changed.
    struct Changes {
        std::function<void()> loading;
        std::function<void()> loadingMore;
        std::function<void()> nextToken;
    };

    /// `loading`: whether the list counts as loading before its first load starts (placeholders
    /// shown at once).
    PageCursor(bool loading, Changes changes)
        : m_isLoading(loading)
        , m_changes(std::move(changes))
    {
    }
    PageCursor(const PageCursor&) = delete;
    PageCursor& operator=(const PageCursor&) = delete;

    bool isLoading() const { return m_isLoading; }
    bool isLoadingMore() const { return m_isLoadingMore; }
    const std::optional<QString>& nextToken() const { return m_nextToken; }
    bool hasMore() const { return m_nextToken.has_value(); }
    /// Whether a next page would start now.
    bool canLoadMore() const { return m_nextToken.has_value() && !m_isLoadingMore; }
    /// The latest first page's ticket: still current while no newer first page has started.
    Ticket firstPageTicket() const { return m_firstPages.current(); }

    void setLoading(bool loading) { set(m_isLoading, loading, m_changes.loading); }
    void setLoadingMore(bool loading) { set(m_isLoadingMore, loading, m_changes.loadingMore); }
    void setNextToken(std::optional<QString> token)
    {
        if (m_nextToken == token)
            return;
        m_nextToken = std::move(token);
        if (m_changes.nextToken)
            m_changes.nextToken();
    }

    /// Drops a next page on its way and forgets the token.
    void reset()
    {
        dropNextPage();
        setNextToken(std::nullopt);
    }

    /// Drops every page on its way (what they would bring is known to be stale) and forgets the
    /// token.
    void stop()
    {
        m_firstPages.invalidate();
        setLoading(false);
        reset();
    }

    template <typename Page>
    using Fetch = std::function<QCoro::Task<Page>(std::optional<QString> token)>;

    /// The first page. `started` runs once the load is marked (what the list clears then);
    /// `apply` takes the page before its token is kept; `failed` runs before the load is marked
    /// done.
    template <typename Page>
    QCoro::Task<Outcome> firstPage(Fetch<Page> fetch, std::function<void()> started,
        std::function<void(Page&)> apply, std::function<void()> failed)
    {
        auto ticket = m_firstPages.next();
        setLoading(true);
        if (started)
            started();
        bool failure = false;
        try {
            auto request = fetch(std::nullopt);
            auto page = co_await guarded(ticket, std::move(request));
            if (!page)
                co_return Outcome::Dropped;
            dropNextPage();
            std::optional<QString> token = page->nextPageToken;
            apply(*page);
            setNextToken(std::move(token));
        } catch (const APIError&) {
            failure = true;
        }
        if (failure && failed)
            failed();
        setLoading(false);
        co_return failure ? Outcome::Failed : Outcome::Applied;
    }

    /// The next page, and the ones after it while a page adds no row. `apply` takes a page
    /// before its token is kept and says whether it added a row; `failed` runs before the load
    /// is marked done. Applied without asking when there is no token or a next page is on its way.
    template <typename Page>
    QCoro::Task<Outcome> nextPage(Fetch<Page> fetch, std::function<void()> started,
        std::function<bool(Page&)> apply, std::function<void()> failed)
    {
        if (!canLoadMore())
            co_return Outcome::Applied;
        auto ticket = m_nextPages.next();
        setLoadingMore(true);
        if (started)
            started();
        bool failure = false;
        while (true) {
            const QString token = *m_nextToken;
            bool added = false;
            try {
                auto request = fetch(token);
                auto page = co_await guarded(ticket, std::move(request));
                if (!page)
                    co_return Outcome::Dropped;
                std::optional<QString> next = page->nextPageToken;
                added = apply(*page);
                setNextToken(std::move(next));
            } catch (const APIError&) {
                failure = true;
                break;
            }
            if (added || !m_nextToken || *m_nextToken == token)
                break;
        }
        if (failure && failed)
            failed();
        setLoadingMore(false);
        co_return failure ? Outcome::Failed : Outcome::Applied;
    }

private:
    void dropNextPage()
    {
        m_nextPages.invalidate();
        setLoadingMore(false);
    }

    static void set(bool& flag, bool value, const std::function<void()>& changed)
    {
        if (flag == value)
            return;
        flag = value;
        if (changed)
            changed();
    }

    bool m_isLoading;
    bool m_isLoadingMore = false;
    std::optional<QString> m_nextToken;
    Changes m_changes;
    Generation m_firstPages;
    Generation m_nextPages;
};

} // namespace morvi
