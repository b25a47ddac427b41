/*
 * Tracks writes whose outcome is unknown and asks the service about them until each is settled,
 * dropped or left pending after the last pause. add starts a first look, and keepChecking repeats
 * it after growing pauses; both pass each result to settleAfterLook. m_running marks that a round
 * is under way, so a second is not started beside it. Tickets from m_checks end a round early,
 * while one-off checks use m_lifetime. Pending writes are taken out of the list before their
 * settled functions run.
 */
#include "Morvi_Comic/Common/UnconfirmedWrites.h"

#include "Morvi_Comic/Common/ErrorText.h"

#include "MorviKit/Networking/APIError.h"

#include <iterator>
#include <utility>

namespace morvi {

namespace {

ErrorText checkingText()
{
    return ErrorText(QT_TRANSLATE_NOOP("Morvi", "Not confirmed yet — checking"));
}

} // namespace

UnconfirmedWrites::UnconfirmedWrites(ActionError& notice, Check check, std::function<void()> changed)
    : m_notice(notice)
    , m_check(std::move(check))
    , m_changed(std::move(changed))
{
}

UnconfirmedWrites::~UnconfirmedWrites()
{
    // Ends the round and the one-off checks alike, so a coroutine resumed later gets no result
    // from guarded and returns before it touches a member.
    m_checks.invalidate();
    m_lifetime.invalidate();
}

void UnconfirmedWrites::setWrites(QList<Write> writes)
{
    const bool was = isPending();
    m_writes = std::move(writes);
    // Runs the callback only when the list goes from empty to non-empty or back; a second pending
    // write causes no call.
    if (was != isPending() && m_changed)
        m_changed();
}

QCoro::Task<> UnconfirmedWrites::add(Write write)
{
    QList<Write> writes = m_writes;
    writes.append(std::move(write));
    setWrites(std::move(writes));
    m_notice.set(checkingText());
    if (m_running)
        co_return; // the checks under way take it in
    // The first look at once, awaited by whoever wrote: a write whose answer was only lost is
    // settled before they go on.
    co_await lookThenKeepChecking();
}

QCoro::Task<> UnconfirmedWrites::lookThenKeepChecking()
{
    m_running = true;
    const Ticket ticket = m_checks.next();
    auto checking = m_check();
    const auto checked = co_await guarded(ticket, std::move(checking));
    if (!checked || !settleAfterLook(*checked))
        co_return;
    (void)keepChecking(ticket, *checked);
}

void UnconfirmedWrites::checkAgain()
{
    if (!isPending())
        return;
    m_notice.set(checkingText());
    // With a round under way a single extra look is enough and its pauses stay as they are;
    // otherwise a whole new round starts.
    if (m_running)
        (void)checkNow();
    else
        (void)lookThenKeepChecking();
}

QCoro::Task<> UnconfirmedWrites::checkNow()
{
    if (!isPending())
        co_return;
    // Taken from m_lifetime rather than m_checks, so ending a round does not discard this look;
    // only destruction does.
    const Ticket alive = m_lifetime.current();
    auto checking = m_check();
    const auto checked = co_await guarded(alive, std::move(checking));
    if (checked)
        settleAfterLook(*checked);
}

bool UnconfirmedWrites::settleAfterLook(bool answered)
{
    // Held writes must go first. settleAnswered takes every remaining write that the service
    // answered as not done, so in the other order a write the service does hold would be settled
    // as false.
    if (answered) {
        settleHeld();
        settleAnswered();
    }
    if (!isPending()) {
        m_running = false;
        return false;
    }
    // A look that failed is no news about the writes: the notice still says where they stand.
    m_notice.set(checkingText());
    return true;
}

void UnconfirmedWrites::forget()
{
    m_checks.invalidate();
    // Reset by hand, because the cancelled round returns without clearing it and a later add would
    // then start no checks.
    m_running = false;
    if (!isPending())
        return;
    setWrites({});
    m_notice.clear();
}

void UnconfirmedWrites::settleHeld()
{
    QList<Write> held;
    QList<Write> open;
    for (const Write& write : std::as_const(m_writes))
        (write.held() ? held : open).append(write);
    if (held.isEmpty())
        return;
    // The list is replaced before any settled function runs, so those functions see the new
    // pending state and may add writes. The local copies keep each Write alive during its call.
    setWrites(std::move(open));
    if (!isPending()) {
        // Nothing left to ask about: the pauses under way end here.
        m_checks.invalidate();
        m_running = false;
        m_notice.clear();
    }
    for (const Write& write : held)
        write.settled(true);
}

void UnconfirmedWrites::settleAnswered()
{
    QList<Write> decided;
    QList<Write> open;
    for (const Write& write : std::as_const(m_writes))
        (serviceAnswered(write.failure) ? decided : open).append(write);
    if (decided.isEmpty())
        return;
    setWrites(std::move(open));
    if (!isPending()) {
        m_checks.invalidate();
        m_running = false;
    }
    for (const Write& write : decided) {
        // The notice is set after the callback, and with several decided writes the last failure
        // stays. If others are still pending, settleAfterLook then puts the checking text back.
        write.settled(false);
        m_notice.set(write.failure);
    }
}

void UnconfirmedWrites::settleAll(bool held)
{
    const QList<Write> writes = std::exchange(m_writes, {});
    if (m_changed && !writes.isEmpty())
        m_changed();
    for (const Write& write : writes)
        write.settled(held);
}

QCoro::Task<> UnconfirmedWrites::keepChecking(Ticket ticket, bool answered)
{
    m_running = true;
    // Starts at 1 because lookThenKeepChecking already made the look for pause 0. The nine pauses
    // left add up to 179 seconds, apart from the time the checks take.
    for (std::size_t round = 1; round < std::size(checkPauses); ++round) {
        auto pausing = m_sleep(checkPauses[round]);
        const auto paused = co_await guarded(ticket, std::move(pausing));
        if (!paused)
            co_return;
        auto checking = m_check();
        const auto checked = co_await guarded(ticket, std::move(checking));
        if (!checked)
            co_return;
        // Overwritten by each look, so the ending below goes by the last one.
        answered = *checked;
        if (!settleAfterLook(answered))
            co_return;
    }
    // Cleared before settleAll, so a write added from a settled function starts its own checks.
    m_running = false;
    if (answered) {
        // The service answered all along and still does not hold them: they did not take effect.
        settleAll(false);
        m_notice.set(ErrorText(QT_TRANSLATE_NOOP("Morvi", "Your change was not saved.")));
        co_return;
    }
    m_notice.set(ErrorText(QT_TRANSLATE_NOOP("Morvi",
        "Not confirmed yet: the service did not answer. Check again.")));
}

} // namespace morvi
