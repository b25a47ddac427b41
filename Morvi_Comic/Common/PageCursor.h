#pragma once

// Paging by token, the one way every paged list in the app pages (PagedListModel and the lists
// that keep their own rows: folders, bookmarks, history, comments, search results, the comic
// page's episode strip, the reader's batches of pages): where the list stands (the
// next token, whether a first page or a next page is on its way) and the two loads every such
// list makes, the same way everywhere:
//
// - A first page starts a new generation: a reply to an earlier first page is dropped, and a next
//   page still on its way belongs to the list being replaced, so it is dropped when the new first
//   page lands (or at once, by `dropNextPage()`, for a list that must not show it meanwhile).
// - A next page starts only with a token and none on its way; a second trigger meanwhile does
//   nothing. A page that adds no row (all its entries hidden) is followed at once while the service
//   hands out new tokens, since no row can come into view to ask for the next one; at most
//   `maxHiddenPagesInARow` such pages in a row, so a service that never shows anything cannot
//   keep the list fetching.
// - A failure keeps the rows and the token: asking again asks for the same page. A next page
//   that failed is kept as the failed page (`failedPage()`, why it failed, in the app's words)
//   until a page is asked for again, so the list's footer says so with Retry instead of spinning
//   or falling silent, and the list's NextPageTrigger (told `failed`) asks nothing meanwhile: only
//   Retry sends it again (the reader, whose trigger is a page turned by hand rather than a row
//   coming into view, asks again at such a turn too); a first page that failed is the list's own
//   error (its error view, or the shared notice over rows already shown).
// - `reset()` forgets the pages (the list is about to be emptied and loaded again).
//
// What the list does with a page, and with a failure, it says in the callbacks; the loads tell
// whether the reply was used, failed, or was dropped (then the list must not be touched: its
// owner may be gone).

#include "MorviKit/Core/Guard.h"
#include "Morvi_Comic/Common/ErrorText.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace morvi {

class PageCursor {
public:
    /// How a load ended.
    enum class Outcome { Applied, Failed, Dropped };

    /// Pages without a row followed at once after the one that asked for them.
    static constexpr int maxHiddenPagesInARow = 10;

    /// The list's change signals, called when the value changed.
    struct Changes {
        std::function<void()> loading;
        std::function<void()> loadingMore;
        std::function<void()> nextToken;
        /// The failed page came or went.
        std::function<void()> failedPage;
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
    /// Why the last next page failed; null while none failed since a page was last asked for.
    const ErrorText& failedPage() const { return m_failedPage; }
    bool hasFailedPage() const { return !m_failedPage.isNull(); }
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
        setFailedPage({});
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
    /// Why a page did not come: the fetch's exception, whatever it was.
    using Failed = std::function<void(const std::exception_ptr& failure)>;

    /// The first page. `started` runs once the load is marked (what the list clears then);
    /// `apply` takes the page before its token is kept; `failed` runs before the load is marked
    /// done.
    template <typename Page>
    QCoro::Task<Outcome> firstPage(Fetch<Page> fetch, std::function<void()> started,
        std::function<void(Page&)> apply, Failed failed)
    {
        std::function<bool(Page&)> shown = [apply = std::move(apply)](Page& page) {
            apply(page);
            return true;
        };
        return firstPage<Page>(std::move(fetch), std::move(started), std::move(shown), {}, std::move(failed));
    }

    /// The first page, for a list that hides some entries: `apply` says whether the page added
    /// a row; when it did not, the pages after it go to `applyHidden` at once (as a next page
    /// would), still as part of this load, until one adds a row.
    template <typename Page>
    QCoro::Task<Outcome> firstPage(Fetch<Page> fetch, std::function<void()> started,
        std::function<bool(Page&)> apply, std::function<bool(Page&)> applyHidden, Failed failed)
    {
        auto ticket = m_firstPages.next();
        setLoading(true);
        setFailedPage({});
        if (started)
            started();
        std::optional<Page> page;
        std::exception_ptr failure;
        try {
            auto request = fetch(std::nullopt);
            auto reply = co_await guarded(ticket, std::move(request));
            if (!reply)
                co_return Outcome::Dropped;
            page = std::move(*reply);
        } catch (...) {
            failure = std::current_exception();
        }
        if (page) {
            dropNextPage();
            std::optional<QString> token = page->nextPageToken;
            const bool added = apply(*page);
            setNextToken(std::move(token));
            if (!added && applyHidden) {
                auto following = follow<Page>(ticket, fetch, applyHidden, maxHiddenPagesInARow);
                const Followed followed = co_await std::move(following);
                if (followed.outcome == Outcome::Dropped)
                    co_return Outcome::Dropped;
                if (followed.failure) {
                    // The first page is shown; what failed is a page after it.
                    setFailedPage(loadErrorText(followed.failure));
                    setLoading(false);
                    co_return Outcome::Failed;
                }
            }
        }
        if (failure && failed)
            failed(failure);
        setLoading(false);
        co_return failure ? Outcome::Failed : Outcome::Applied;
    }

    /// The next page, and the ones after it while a page adds no row. `apply` takes a page
    /// before its token is kept and says whether it added a row; `failed` runs before the load
    /// is marked done. Applied without asking when there is no token or a next page is on its way.
    template <typename Page>
    QCoro::Task<Outcome> nextPage(Fetch<Page> fetch, std::function<void()> started,
        std::function<bool(Page&)> apply, Failed failed)
    {
        if (!canLoadMore())
            co_return Outcome::Applied;
        auto ticket = m_nextPages.next();
        setLoadingMore(true);
        setFailedPage({});
        if (started)
            started();
        auto paging = follow<Page>(ticket, std::move(fetch), std::move(apply), 1 + maxHiddenPagesInARow);
        const Followed paged = co_await std::move(paging);
        if (paged.outcome == Outcome::Dropped)
            co_return Outcome::Dropped;
        if (paged.failure) {
            setFailedPage(loadErrorText(paged.failure));
            if (failed)
                failed(paged.failure);
        }
        setLoadingMore(false);
        co_return paged.outcome;
    }

    /// Drops a next page on its way (its reply changes nothing) and marks none loading; the
    /// token stays.
    void dropNextPage()
    {
        m_nextPages.invalidate();
        setLoadingMore(false);
    }

private:
    struct Followed {
        Outcome outcome = Outcome::Applied;
        std::exception_ptr failure;
    };

    /// Up to `pages` pages from the kept token on, each taken by `apply`, stopping after one
    /// that added a row, at the last page, or when the service hands back the token it was
    /// asked with.
    template <typename Page>
    QCoro::Task<Followed> follow(Ticket ticket, Fetch<Page> fetch, std::function<bool(Page&)> apply, int pages)
    {
        Followed followed;
        for (int fetched = 0; fetched < pages && m_nextToken; ++fetched) {
            const QString token = *m_nextToken;
            std::optional<Page> page;
            try {
                auto request = fetch(token);
                auto reply = co_await guarded(ticket, std::move(request));
                if (!reply) {
                    followed.outcome = Outcome::Dropped;
                    co_return followed;
                }
                page = std::move(*reply);
            } catch (...) {
                followed.outcome = Outcome::Failed;
                followed.failure = std::current_exception();
                co_return followed;
            }
            std::optional<QString> next = page->nextPageToken;
            const bool added = apply(*page);
            setNextToken(std::move(next));
            if (added || !m_nextToken || *m_nextToken == token)
                break;
        }
        co_return followed;
    }

    void setFailedPage(ErrorText error)
    {
        if (m_failedPage == error)
            return;
        m_failedPage = std::move(error);
        if (m_changes.failedPage)
            m_changes.failedPage();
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
    ErrorText m_failedPage;
    Changes m_changes;
    Generation m_firstPages;
    Generation m_nextPages;
};

} // namespace morvi
