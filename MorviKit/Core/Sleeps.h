#pragma once

// Sleeps on real timers that also end, unfired, when the object handing them out goes away. A
// sleep left waiting for a timer that no event loop will run again (the app or the screen that
// started it has ended) would hold its frame, and every coroutine awaiting it, to the end of the
// process. Whoever awaits one takes a ticket first (Guard.h), so an early end reads as "gone".
//
// The one way in this code base to wait for time to pass in a coroutine: never QCoro::sleepFor or
// a co_await on a QTimer, whose frame outlives its owner until the timer fires. An owner keeps the
// function `ownedSleeps()` gives it as a member declared before its `Generation`s: members go in
// reverse order, so when the sleeps end the owner's tickets are already gone and the woken
// coroutines return without touching it.

#include "MorviKit/Core/WaitQueue.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

namespace morvi {

class Sleeps {
public:
    Sleeps() = default;
    Sleeps(const Sleeps&) = delete;
    Sleeps& operator=(const Sleeps&) = delete;
    ~Sleeps()
    {
        for (const auto& waiting : std::exchange(m_waiting, {})) {
            if (const auto wake = waiting.lock())
                wake->resumeAll(false);
        }
    }

    QCoro::Task<> sleep(std::chrono::milliseconds delay)
    {
        m_waiting.removeIf([](const std::weak_ptr<WaitQueue<bool>>& waiting) { return waiting.expired(); });
        auto wake = std::make_shared<WaitQueue<bool>>();
        m_waiting.append(wake);
        return sleepOn(std::move(wake), delay);
    }

private:
    static QCoro::Task<> sleepOn(std::shared_ptr<WaitQueue<bool>> wake, std::chrono::milliseconds delay)
    {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [queue = wake.get()] { queue->resumeAll(true); });
        timer.start(delay);
        co_await wake->park();
    }

    QList<std::weak_ptr<WaitQueue<bool>>> m_waiting;
};

/// Sleeps for whoever holds this function: every sleep still waiting ends, unfired, with the last
/// copy of it.
using SleepFunction = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

inline SleepFunction ownedSleeps()
{
    auto sleeps = std::make_shared<Sleeps>();
    return [sleeps](std::chrono::milliseconds delay) { return sleeps->sleep(delay); };
}

} // namespace morvi
