#include "Morvi_Comic/Reader/ReaderBatchesAhead.h"

#include <algorithm>

namespace morvi {

void ReaderBatchesAhead::Batch::settle()
{
    settled = true;
    landed.resumeAll(true);
}

void ReaderBatchesAhead::walkFrom(QString token, Fetch fetch, Ticket ticket)
{
    if (m_state->walking || m_state->failedToken == token)
        return;
    m_state->walking = true;
    (void)walk(m_state, m_state->epoch, std::move(token), std::move(fetch), std::move(ticket));
}

QCoro::Task<> ReaderBatchesAhead::walk(std::shared_ptr<State> state, quint64 epoch, QString token, Fetch fetch, Ticket ticket)
{
    // Batches held from an earlier walk (one that stopped at a failure) are not asked for again.
    for (bool skipped = true; skipped;) {
        skipped = false;
        for (const auto& [held, batch] : state->chain) {
            if (held != token || !batch->settled || !batch->data)
                continue;
            if (!batch->data->nextPageToken || *batch->data->nextPageToken == token) {
                state->walking = false;
                co_return;
            }
            token = *batch->data->nextPageToken;
            skipped = true;
            break;
        }
    }

    auto batch = std::make_shared<Batch>();
    state->chain.emplace_back(token, batch);
    for (int walked = 1;; ++walked) {
        try {
            auto request = fetch(std::optional<QString>(token));
            batch->data = co_await std::move(request);
        } catch (...) {
            batch->failure = std::current_exception();
        }
        const bool current = state->epoch == epoch && ticket.isCurrent();
        const std::optional<QString> next = batch->data ? batch->data->nextPageToken : std::nullopt;
        // A batch without pages, or one naming itself as the next, ends the walk as it would
        // end the reader's paging.
        const bool goOn = current && batch->data && !batch->data->pages.isEmpty() && next && *next != token
            && walked < kMaxBatches;
        if (batch->failure && state->epoch == epoch) {
            state->failedToken = token;
            // Not held: the reader asks for it itself when it gets there.
            auto& chain = state->chain;
            chain.erase(std::remove_if(chain.begin(), chain.end(), [&](const auto& entry) { return entry.second == batch; }),
                chain.end());
        }
        // The next batch is in the chain before anyone hears of this one: a reader taking this
        // one and asking for the next at once waits for the walk's request rather than send its own.
        std::shared_ptr<Batch> following;
        if (goOn) {
            following = std::make_shared<Batch>();
            state->chain.emplace_back(*next, following);
        } else if (state->epoch == epoch) {
            state->walking = false;
        }
        batch->settle();
        if (!goOn)
            co_return;
        batch = std::move(following);
        token = *next;
    }
}

QCoro::Task<ComicPagesListData> ReaderBatchesAhead::take(std::optional<QString> token, Fetch fetch)
{
    if (token) {
        auto& chain = m_state->chain;
        const auto found = std::find_if(chain.begin(), chain.end(), [&](const auto& entry) { return entry.first == *token; });
        if (found != chain.end()) {
            std::shared_ptr<Batch> batch = found->second;
            chain.erase(chain.begin(), found + 1);
            return awaitBatch(std::move(batch));
        }
    }
    return fetch(std::move(token));
}

std::optional<QString> ReaderBatchesAhead::heldPageUrl(const QString& token, qint64 offset) const
{
    const auto& chain = m_state->chain;
    if (chain.empty() || chain.front().first != token)
        return std::nullopt;
    for (const auto& [held, batch] : chain) {
        if (!batch->settled || !batch->data)
            return std::nullopt;
        const QList<ComicPage>& pages = batch->data->pages;
        if (offset >= 0 && offset < pages.size())
            return pages[offset].mediaUrl;
        if (offset >= 0)
            offset -= pages.size();
        // The episode's last page is the last of a batch naming no next one.
        else if (!batch->data->nextPageToken)
            return pages.isEmpty() ? std::nullopt : std::optional(pages.constLast().mediaUrl);
    }
    return std::nullopt;
}

QCoro::Task<ComicPagesListData> ReaderBatchesAhead::awaitBatch(std::shared_ptr<Batch> batch)
{
    if (!batch->settled)
        co_await batch->landed.park();
    if (batch->failure)
        std::rethrow_exception(batch->failure);
    ComicPagesListData data = std::move(*batch->data);
    co_return data;
}

void ReaderBatchesAhead::clear()
{
    m_state->chain.clear();
    m_state->walking = false;
    m_state->failedToken.reset();
    ++m_state->epoch;
}

} // namespace morvi
