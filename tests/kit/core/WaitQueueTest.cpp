/*
 * Checks that a WaitQueue wakes parked coroutines in arrival order and hands them the resumer's
 * value, using coroutines that log the id and value they wake with. Resuming runs the woken
 * coroutine inside the call, up to its end or next park, so log and size can be compared straight
 * after.
 */
#include "MorviKit/Core/WaitQueue.h"

#include <QCoroTask>
#include <QList>

#include <gtest/gtest.h>

using morvi::WaitQueue;

namespace {

// Waits once, notes the value, and with `again` waits a second time.
QCoro::Task<void> waiter(WaitQueue<int>& queue, int id, QList<QString>& log, bool again = false)
{
    const int value = co_await queue.park();
    log.append(QStringLiteral("%1:%2").arg(id).arg(value));
    if (again) {
        const int next = co_await queue.park();
        log.append(QStringLiteral("%1:%2").arg(id).arg(next));
    }
}

TEST(WaitQueue, ResumesInArrivalOrderAndAResumedWaiterThatParksAgainWaitsForTheNextRound)
{
    WaitQueue<int> queue;
    QList<QString> log;
    auto first = waiter(queue, 1, log, true);
    auto second = waiter(queue, 2, log);
    auto third = waiter(queue, 3, log);
    EXPECT_EQ(queue.size(), 3);

    EXPECT_TRUE(queue.resumeFirst(10));
    EXPECT_EQ(log, (QList<QString> { QStringLiteral("1:10") }));
    EXPECT_EQ(queue.size(), 3) << "the first parked again, behind the others";

    // Wakes them as 2, 3, 1: the entry 1:20 comes from the first waiter's second park.
    queue.resumeAll(20);
    EXPECT_EQ(log, (QList<QString> { QStringLiteral("1:10"), QStringLiteral("2:20"), QStringLiteral("3:20"),
                       QStringLiteral("1:20") }));
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_FALSE(queue.resumeFirst(30)) << "nobody waits";
    EXPECT_TRUE(first.isReady() && second.isReady() && third.isReady());
}

} // namespace
