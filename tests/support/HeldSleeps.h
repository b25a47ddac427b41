#pragma once

// Pauses of a coroutine that pass only when the test lets them, so that no test waits real time
// for a backoff:
//
//     HeldSleeps sleeps;                       // declared before what sleeps on it
//     owner.setSleep(sleeps.function());
//     ...
//     ASSERT_TRUE(qml.waitFor([&] { return sleeps.waiting() > 0; }));
//     sleeps.pass();                           // the oldest pause is over

#include "MorviKit/Core/Sleeps.h"
#include "MorviKit/Core/WaitQueue.h"

#include <QList>

#include <chrono>

namespace morvi::test {

/// Pauses that pass only when the test lets them: each records how long it was asked to be and
/// waits. Declared before what sleeps on it, it outlives it; whatever is still waiting then ends.
class HeldSleeps {
public:
    ~HeldSleeps() { m_waiting.resumeAll(false); }
    SleepFunction function()
    {
        return [this](std::chrono::milliseconds delay) -> QCoro::Task<> {
            asked.append(delay);
            co_await m_waiting.park();
        };
    }
    qsizetype waiting() const { return m_waiting.size(); }
    /// The oldest pause is over; false when none waits.
    bool pass() { return m_waiting.resumeFirst(true); }

    QList<std::chrono::milliseconds> asked;

private:
    WaitQueue<bool> m_waiting;
};

} // namespace morvi::test
