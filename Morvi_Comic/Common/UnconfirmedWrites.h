#pragma once

// Writes whose answer never came (the connection dropped after sending, the request's time ran
// out, or the service says the thing is already so): one mechanism for every screen that writes.
//
// The screen keeps showing what the reader chose, marked pending, and hands the write over with
// two things: whether the service's state, as the screen's last check read it, holds the write;
// and what to do once that is known. The notice says "Not confirmed yet — checking", never that
// something failed. The service is asked at once, then after growing pauses for a few minutes
// (checkPauses), until every write is known:
//
//  - held: settled as done;
//  - still not held when the pauses run out (the service answered each time): settled as not
//    done; the screen shows what the service holds, and the notice says it was not saved;
//  - the service never answered: the writes stay pending, the notice says it is not known yet,
//    and checkAgain() (a Retry, a reload of the screen) starts over.
//
//     UnconfirmedWrites m_unconfirmed { m_actionError, [this] { return checkWithService(); },
//         [this] { Q_EMIT changeFateChanged(); } };
//     ...
//     m_unconfirmed.add({ [this, after] { return serviceHolds(after); },
//                         [this, before, after](bool held) { showService(before, after); } });
//
// Declared after whatever the checks and the writes' functions touch, so it goes first.

#include "MorviKit/Core/Guard.h"
#include "MorviKit/Core/Sleeps.h"
#include "Morvi_Comic/Common/ActionError.h"

#include <QCoroTask>
#include <QList>

#include <exception>

#include <chrono>
#include <functional>

namespace morvi {

class UnconfirmedWrites final {
public:
    struct Write {
        /// Whether the service's state, as the last check read it, holds the write.
        std::function<bool()> held;
        /// Once, when the write is known: `held` true, it took effect; false, it did not.
        std::function<void(bool held)> settled;
        /// Why the write's answer was not a success. When the service did answer (it says the
        /// thing is already so, or already gone), one look at its state decides; only a lost
        /// answer is asked about for minutes.
        std::exception_ptr failure;
    };
    /// Asks the service for its state and keeps it for the writes' `held`; true when the service
    /// answered. Never throws.
    using Check = std::function<QCoro::Task<bool>()>;

    /// The pauses before each check: the first at once.
    static constexpr std::chrono::milliseconds checkPauses[] = { std::chrono::milliseconds(0),
        std::chrono::seconds(2), std::chrono::seconds(4), std::chrono::seconds(8), std::chrono::seconds(15),
        std::chrono::seconds(30), std::chrono::seconds(30), std::chrono::seconds(30), std::chrono::seconds(30),
        std::chrono::seconds(30) };

    /// `notice` says where things stand; `changed` runs when writes become pending or none is.
    UnconfirmedWrites(ActionError& notice, Check check, std::function<void()> changed);
    ~UnconfirmedWrites();
    UnconfirmedWrites(const UnconfirmedWrites&) = delete;
    UnconfirmedWrites& operator=(const UnconfirmedWrites&) = delete;

    /// A write of unknown fate: pending until a check knows it. Ends after the first look at the
    /// service (at once when checks are already under way).
    QCoro::Task<> add(Write write);
    bool isPending() const { return !m_writes.isEmpty(); }
    /// Checking now, or pausing between checks.
    bool isChecking() const { return m_running; }
    /// "Check again": asks the service now; starts the pauses over when they had run out.
    void checkAgain();
    /// One check now, settling what the service holds; the pauses go on as they were.
    QCoro::Task<> checkNow();
    /// The owner has just read the service's state by other means (a reload): the writes it
    /// holds are settled now.
    void settleHeld();
    /// The writes no longer matter (the session they were made in ended, or a newer write
    /// replaces them): dropped unsettled, the checks end and the notice goes.
    void forget();

    /// How the pauses pass (tests hand in their own).
    void setSleep(SleepFunction sleep) { m_sleep = std::move(sleep); }

private:
    /// A look at the service now, then the pauses and the checks after it.
    QCoro::Task<> lookThenKeepChecking();
    /// The pauses and the checks after the first look; `answered`: the service answered it.
    QCoro::Task<> keepChecking(Ticket ticket, bool answered);
    void settleAll(bool held);
    /// After a look (`answered`: the service answered it): settles what it shows; false when no
    /// write is left pending, and the checks end.
    bool settleAfterLook(bool answered);
    /// After a look the service answered: the writes it answered itself and that it does not
    /// hold did not take effect, and their failure is said.
    void settleAnswered();
    void setWrites(QList<Write> writes);

    ActionError& m_notice;
    Check m_check;
    std::function<void()> m_changed;
    QList<Write> m_writes;
    bool m_running = false;
    SleepFunction m_sleep = ownedSleeps();
    Generation m_checks;   // the running round of pauses and checks
    Generation m_lifetime; // one-off checks
};

} // namespace morvi
