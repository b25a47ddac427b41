#pragma once

// Requests that change one thing (a comic's reaction, a comic's bookmark) leave one after another,
// in the order the reader made them: an unlike tapped right after a like must never reach the
// service first. Each thing has its own lane, named by the caller (comicoutbox::laneOf); lanes
// run side by side, so a bookmark never waits for a like. A lane keeps going after the page that
// queued the work is gone, so what the reader asked for is still sent.

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <coroutine>
#include <deque>
#include <functional>
#include <memory>

namespace morvi {

class ComicRequestLanes final : public std::enable_shared_from_this<ComicRequestLanes> {
public:
    using Job = std::function<QCoro::Task<void>()>;

    /// The lanes the app shares; tests make their own.
    static std::shared_ptr<ComicRequestLanes> shared();

    /// Always held by a shared pointer: a running job keeps its lanes alive.
    /// Waits for the comic's earlier jobs, then starts `job` and ends with it (its error
    /// included). `job` must not be a coroutine lambda with captures: it is called once and
    /// destroyed while its task may still run, so it should only start a task.
    QCoro::Task<void> run(QString comicId, Job job);

    /// Jobs queued or running for the comic.
    qsizetype pending(const QString& comicId) const;

private:
    struct Lane {
        bool busy = false;
        qsizetype queued = 0;
        std::deque<std::coroutine_handle<>> waiting;
    };

    struct Turn {
        Lane* lane;
        bool await_ready() const noexcept { return !lane->busy; }
        void await_suspend(std::coroutine_handle<> handle) { lane->waiting.push_back(handle); }
        void await_resume() const noexcept { }
    };

    QHash<QString, std::shared_ptr<Lane>> m_lanes;
};

/// Turns a service task into the lane's job type, keeping the service alive while it runs.
template <typename Service, typename T>
QCoro::Task<void> discardResult(std::shared_ptr<Service> keepAlive, QCoro::Task<T> task)
{
    (void)keepAlive;
    (void)co_await std::move(task);
}

} // namespace morvi
