#pragma once

// The batches of page records of the episode being read, walked ahead of the reader.
//
// The episode's pages come 25 at a time behind opaque tokens, each batch naming the next, so the
// last page is reached only by asking for every batch before it, one after the other. A reader
// who jumps (End, the slider) would wait for that whole chain of round trips before a single
// picture of the target could be asked for. So once the first page shows, the chain is walked in
// the background, one batch at a time: small records, no pictures. The batches are held here, not
// shown: the reader takes each when it would have asked for it (near the end of what is shown, or
// on a jump), then at once.
//
// Every batch is asked for once: the reader asking for the batch the walk is fetching waits for
// that reply instead of sending its own. A walk that fails stops silently where it failed; the
// reader then asks for that batch itself when it needs it, and shows its failure and Retry as
// before.

#include "MorviKit/Core/Guard.h"
#include "MorviKit/Core/WaitQueue.h"
#include "MorviKit/Records/ComicPages.h"

#include <QCoroTask>
#include <QString>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace morvi {

class ReaderBatchesAhead {
public:
    using Fetch = std::function<QCoro::Task<ComicPagesListData>(std::optional<QString> token)>;

    /// A walk stops after this many batches, whatever the service hands out.
    static constexpr int kMaxBatches = 100;

    ReaderBatchesAhead() = default;
    ReaderBatchesAhead(const ReaderBatchesAhead&) = delete;
    ReaderBatchesAhead& operator=(const ReaderBatchesAhead&) = delete;

    /// Whether a walk is running.
    bool isWalking() const { return m_state->walking; }
    /// Batches fetched and not taken yet (the one on its way included).
    int heldCount() const { return int(m_state->chain.size()); }

    /// Walks the chain from `token` with `fetch`, while `ticket` stays current. Nothing when a
    /// walk is running, or when the last one failed at `token`.
    void walkFrom(QString token, Fetch fetch, Ticket ticket);

    /// The batch of `token`: the one held, the walk's reply when it is on its way, else asked
    /// for with `fetch`. Fails as the fetch failed.
    QCoro::Task<ComicPagesListData> take(std::optional<QString> token, Fetch fetch);

    /// The picture address of a page held and not taken yet: `offset` pages into the batches
    /// from the one of `token` on, or, for an offset below 0, the episode's last page. Nothing
    /// when the held batches do not reach it, or do not start at `token`.
    std::optional<QString> heldPageUrl(const QString& token, qint64 offset) const;

    /// Forgets every batch held and stops the walk (another episode, or the same one loaded
    /// again). A reply on its way still reaches whoever waits for it.
    void clear();

private:
    struct Batch {
        std::optional<ComicPagesListData> data;
        std::exception_ptr failure;
        bool settled = false;
        WaitQueue<bool> landed;

        void settle();
    };

    struct State {
        // In the order of the chain; the batch the walk is fetching is the last one.
        std::deque<std::pair<QString, std::shared_ptr<Batch>>> chain;
        bool walking = false;
        // Where the last walk failed: no walk asks there again; the reader's own ask does.
        std::optional<QString> failedToken;
        quint64 epoch = 0; // moves on with every clear()
    };

    static QCoro::Task<> walk(std::shared_ptr<State> state, quint64 epoch, QString token, Fetch fetch, Ticket ticket);
    static QCoro::Task<ComicPagesListData> awaitBatch(std::shared_ptr<Batch> batch);

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace morvi
