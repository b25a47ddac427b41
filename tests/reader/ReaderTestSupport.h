#pragma once

// What the reader's tests share: a clock the test moves by hand, a recording engagement tracker,
// and small builders of pages and navigation contexts.

#include "MorviKit/Engagement/EngagementTrackerProtocol.h"
#include "MorviKit/Records/ComicPages.h"
#include "MorviKit/Records/Episodes.h"
#include "Morvi_Comic/Reader/ReaderViewModel.h"
#include "fakes/RecordedCall.h"

#include <QQuickItem>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

namespace morvi::test {

/// Sleeps end only when the test advances the time past them, in the order they fall due.
class ManualTime {
public:
    using ms = std::chrono::milliseconds;

    ManualTime() = default;
    ManualTime(const ManualTime&) = delete;
    ManualTime& operator=(const ManualTime&) = delete;
    /// Sleeps still waiting end here, unfired, as the app's end with their owner: left waiting,
    /// their frames and those of every caller awaiting them would never be freed. One asked for
    /// from that resumption ends at once.
    ~ManualTime()
    {
        m_ended = true;
        for (const auto& sleeper : std::exchange(m_sleepers, {})) {
            if (sleeper->handle)
                std::exchange(sleeper->handle, nullptr).resume();
        }
    }

    ReaderViewModel::Environment environment()
    {
        return {
            [this](ms delay) { return sleep(delay); },
            [this] { return m_wallStart + m_elapsed; },
            [this] { return assistiveToolListening; },
        };
    }

    bool assistiveToolListening = false;

    QCoro::Task<> sleep(ms delay)
    {
        if (m_ended)
            co_return;
        auto sleeper = std::make_shared<Sleeper>();
        sleeper->due = m_elapsed + delay;
        m_sleepers.push_back(sleeper);
        Wait wait { sleeper.get() };
        co_await wait;
    }

    void advance(ms by)
    {
        const ms until = m_elapsed + by;
        for (;;) {
            auto next = std::min_element(m_sleepers.begin(), m_sleepers.end(),
                [](const auto& a, const auto& b) { return a->due < b->due; });
            if (next == m_sleepers.end() || (*next)->due > until)
                break;
            const std::shared_ptr<Sleeper> sleeper = *next;
            m_sleepers.erase(next);
            m_elapsed = std::max(m_elapsed, sleeper->due);
            if (sleeper->handle)
                std::exchange(sleeper->handle, nullptr).resume();
        }
        m_elapsed = until;
    }

    ms elapsed() const { return m_elapsed; }
    std::chrono::system_clock::time_point wallStart() const { return m_wallStart; }
    qsizetype pendingSleeps() const { return qsizetype(m_sleepers.size()); }

private:
    struct Sleeper {
        ms due {};
        std::coroutine_handle<> handle;
    };
    struct Wait {
        Sleeper* sleeper;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { sleeper->handle = handle; }
        void await_resume() const noexcept { }
    };

    bool m_ended = false;
    ms m_elapsed { 0 };
    // 2026-03-01 12:00:00 UTC: any fixed instant will do.
    std::chrono::system_clock::time_point m_wallStart { std::chrono::seconds(1772366400) };
    std::vector<std::shared_ptr<Sleeper>> m_sleepers;
};

/// Answers every call at once unless a test gates an operation; `log` shows the order in which
/// sessions opened and pages arrived ("started ep-2", "page 3", "flushed").
class FakeEngagementTracker final : public EngagementTrackerProtocol {
public:
    FakeEngagementTracker()
    {
        startSessionCalls.answer(true);
        trackPageViewedCalls.answer(true);
        endSessionCalls.answer(true);
    }

    RecordedCall<bool(QString, QString, qint64)> startSessionCalls;
    RecordedCall<bool(qint64)> trackPageViewedCalls;
    RecordedCall<bool()> endSessionCalls;
    QStringList log;

    QCoro::Task<> startSession(QString comicId, QString episodeId, qint64 totalPages) override
    {
        const QString entry = QStringLiteral("started ") + episodeId;
        auto call = startSessionCalls(comicId, episodeId, totalPages);
        co_await std::move(call);
        log.append(entry);
    }
    QCoro::Task<> trackPageViewed(qint64 pageIndex) override
    {
        log.append(QStringLiteral("page %1").arg(pageIndex));
        auto call = trackPageViewedCalls(pageIndex);
        co_await std::move(call);
    }
    QCoro::Task<> endSession() override
    {
        auto call = endSessionCalls();
        co_await std::move(call);
        log.append(QStringLiteral("flushed"));
    }
};

/// Pages `first` … `first + count - 1` of an episode, 800 × 1200 pixels, ids "<prefix><n>".
inline QList<ComicPage> makePages(int first, int count, const QString& prefix = QStringLiteral("p"))
{
    QList<ComicPage> pages;
    for (int i = first; i < first + count; ++i) {
        ComicPage page;
        page.id = prefix + QString::number(i);
        page.episodeId = QStringLiteral("ep");
        page.mediaUrl = QStringLiteral("https://images.test/%1.jpg").arg(page.id);
        page.width = 800;
        page.height = 1200;
        pages.append(page);
    }
    return pages;
}

inline ComicPagesListData makeBatch(int first, int count, std::optional<QString> nextToken = std::nullopt,
    const QString& prefix = QStringLiteral("p"))
{
    return { makePages(first, count, prefix), std::move(nextToken) };
}

inline ReaderContext makeContext(const QString& episodeId, qint64 pagesCount, std::optional<QString> previous = std::nullopt,
    std::optional<QString> next = std::nullopt, const QString& comicId = QStringLiteral("comic-1"))
{
    ReaderContext context;
    context.currentEpisode.id = episodeId;
    context.currentEpisode.comicId = comicId;
    context.currentEpisode.title = QStringLiteral("Episode ") + episodeId;
    context.currentEpisode.pagesCount = pagesCount;
    context.currentEpisode.order = 4;
    context.prevEpisodeId = std::move(previous);
    context.nextEpisodeId = std::move(next);
    return context;
}

/// The vertical strip's row of a page (its Repeater is "pageRows"); null when the page has no row
/// item, being far from the view.
inline QQuickItem* stripRowOf(QQuickItem* rows, int pageIndex)
{
    const int count = rows->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QQuickItem* row = nullptr;
        QMetaObject::invokeMethod(rows, "itemAt", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, i));
        if (row && row->property("pageIndex").toInt() == pageIndex)
            return row;
    }
    return nullptr;
}

} // namespace morvi::test
