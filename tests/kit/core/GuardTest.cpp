/*
 * Checks that guarded() hands on a task's value or exception only while its ticket is current, and
 * otherwise finishes with an empty result and no exception. The tests take a ticket from a
 * Generation, wrap a coroutine that is waiting on a timer, and may then start a new generation,
 * invalidate it or destroy its owner. That change must come before the await, which runs the event
 * loop and lets the coroutine finish.
 */
#include "MorviKit/Core/Guard.h"

#include "support/Await.h"

#include <QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using morvi::Generation;
using morvi::guarded;
using morvi::Ticket;

namespace {

// A value that arrives on a later turn of the event loop, after the test has had a chance to
// move the generation on or drop the owner.
QCoro::Task<int> later(int value, bool fail)
{
    QTimer timer;
    timer.setSingleShot(true);
    // Even with a zero interval the timeout is delivered by the event loop and not inside this
    // call, so the coroutine is still waiting when its caller gets control back.
    timer.start(0);
    co_await timer;
    if (fail)
        throw std::runtime_error("failed");
    co_return value;
}

QCoro::Task<void> laterVoid()
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
}

struct Owner {
    Generation generation;
};

enum class Then { Nothing, NewGeneration, Invalidate, OwnerGone };

struct Case {
    const char* name;
    Then then;
    bool fail;
    // When expectValue and expectThrow are both false, the outcome must be dropped silently: no
    // value and no exception.
    bool expectValue;
    bool expectThrow;
};

struct Outcome {
    bool threw = false;
    std::optional<int> value;
};

Outcome run(const Case& c)
{
    auto owner = std::make_unique<Owner>();
    const Ticket ticket = owner->generation.next();
    auto work = later(42, c.fail);
    auto task = guarded(ticket, std::move(work));
    // The work is already guarded but unfinished here. The ticket is a separate object, so it is
    // still there to be asked after OwnerGone destroys the Generation it came from.
    switch (c.then) {
    case Then::Nothing: break;
    case Then::NewGeneration: owner->generation.next(); break;
    case Then::Invalidate: owner->generation.invalidate(); break;
    case Then::OwnerGone: owner.reset(); break;
    }
    Outcome outcome;
    try {
        outcome.value = morvi::test::await(std::move(task));
    } catch (const std::runtime_error&) {
        outcome.threw = true;
    }
    return outcome;
}

} // namespace

TEST(Guard, ResultIsDeliveredOnlyToACurrentOwner)
{
    const Case cases[] = {
        { "current owner gets the value", Then::Nothing, false, true, false },
        { "current owner gets the error", Then::Nothing, true, false, true },
        { "newer generation drops the value", Then::NewGeneration, false, false, false },
        { "newer generation swallows the error", Then::NewGeneration, true, false, false },
        { "invalidated drops the value", Then::Invalidate, false, false, false },
        { "owner gone drops the value", Then::OwnerGone, false, false, false },
        { "owner gone swallows the error", Then::OwnerGone, true, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = run(c);
        EXPECT_EQ(outcome.threw, c.expectThrow);
        EXPECT_EQ(outcome.value.has_value(), c.expectValue);
        // A missing value is already reported by the line above; the second condition keeps this
        // from dereferencing an empty optional.
        if (c.expectValue && outcome.value) {
            EXPECT_EQ(*outcome.value, 42);
        }
    }
}

TEST(Guard, CurrentTicketSurvivesUntilTheNextGeneration)
{
    Owner owner;
    const Ticket first = owner.generation.next();
    const Ticket sameGeneration = owner.generation.current();
    EXPECT_TRUE(first.isCurrent());
    EXPECT_TRUE(sameGeneration.isCurrent());
    owner.generation.next();
    EXPECT_FALSE(first.isCurrent());
    EXPECT_FALSE(sameGeneration.isCurrent());
    EXPECT_FALSE(Ticket().isCurrent());
}

TEST(Guard, VoidTaskReportsDone)
{
    Owner owner;
    auto work = laterVoid();
    // No next() has been called on this owner, so the test also requires that a ticket from a
    // fresh Generation counts as current.
    auto done = morvi::test::await(guarded(owner.generation.current(), std::move(work)));
    EXPECT_TRUE(done.has_value());

    auto dropped = laterVoid();
    auto task = guarded(owner.generation.current(), std::move(dropped));
    owner.generation.invalidate();
    EXPECT_FALSE(morvi::test::await(std::move(task)).has_value());
}
