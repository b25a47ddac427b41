#pragma once

// A clock whose sleeps end only when the test moves time on. Sleeps still waiting when it goes
// away are ended then, so no coroutine is left suspended; their owners check whether they still
// want to run.

#include <QCoroTask>
#include <QList>

#include <chrono>
#include <coroutine>
#include <memory>
#include <utility>

namespace morvi::test {

// A coroutine parked until someone opens it.
class Parking {
public:
    struct Awaiter {
        Parking* parking;
        bool await_ready() const noexcept { return parking->m_open; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { parking->m_handle = handle; }
        void await_resume() const noexcept { }
    };
    Awaiter operator co_await() { return { this }; }

    void open()
    {
        m_open = true;
        if (auto handle = std::exchange(m_handle, {}))
            handle.resume();
    }

private:
    bool m_open = false;
    std::coroutine_handle<> m_handle;
};

/// Wall-clock milliseconds and sleeps on one hand-moved time line.
class ManualTime {
public:
    qint64 nowMs = 1'700'000'000'000;

    ~ManualTime()
    {
        for (const auto& sleeper : std::exchange(m_sleepers, {}))
            sleeper->parking.open();
    }

    QCoro::Task<> sleep(std::chrono::milliseconds delay)
    {
        auto sleeper = std::make_shared<Sleeper>(Sleeper { nowMs + delay.count() });
        m_sleepers.append(sleeper);
        co_await sleeper->parking;
    }

    /// Moves time on and ends, oldest first, every sleep that is due.
    void advance(qint64 ms)
    {
        nowMs += ms;
        QList<std::shared_ptr<Sleeper>> due;
        m_sleepers.removeIf([&](const std::shared_ptr<Sleeper>& s) {
            if (s->deadlineMs > nowMs)
                return false;
            due.append(s);
            return true;
        });
        for (const auto& sleeper : due)
            sleeper->parking.open();
    }

private:
    struct Sleeper {
        qint64 deadlineMs;
        Parking parking {};
    };
    QList<std::shared_ptr<Sleeper>> m_sleepers;
};

} // namespace morvi::test
