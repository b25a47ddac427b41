#pragma once

// One operation of a fake: every call records its arguments, then either answers at once (a
// canned value or error) or waits until the test releases or fails it. Waiting calls are what
// show parallelism (several calls pending together), ordering (which one went first) and stale
// replies (release them in another order than they came).
//
//     fake.getComicCalls.gate();                    // the default: calls wait
//     auto task = viewModel.load();
//     ASSERT_EQ(fake.getComicCalls.pendingCount(), 1);
//     fake.getComicCalls.release(detail);           // or .fail(APIError::notFound())
//
// Releasing resumes the waiting caller right away, inside release(), the way a reply arriving
// from the network would. Calls still waiting when the fake is destroyed fail then with a network
// error, the way a reply that arrives after its caller has gone would: left waiting, their frames
// and those of every caller awaiting them would never be freed.

#include "MorviKit/Networking/APIError.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QList>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>

namespace morvi::test {

template <typename Signature>
class RecordedCall;

template <typename R, typename... Args>
class RecordedCall<R(Args...)> {
public:
    using Arguments = std::tuple<std::decay_t<Args>...>;

    RecordedCall() = default;
    ~RecordedCall() { failAllWaiting(); }
    RecordedCall(const RecordedCall&) = delete;
    RecordedCall& operator=(const RecordedCall&) = delete;

    // ---- how the next calls are answered ----

    /// Following calls wait for release() or fail() (the initial mode).
    void gate()
    {
        m_mode = Mode::Gated;
        m_value.reset();
        m_error = nullptr;
    }

    /// Following calls answer at once with a copy of `value`.
    void answer(R value)
    {
        m_mode = Mode::Answer;
        m_value = std::move(value);
        m_error = nullptr;
    }

    /// Following calls fail at once with `error` (any exception type, usually an APIError).
    template <typename E>
    void failWith(E error)
    {
        m_mode = Mode::Fail;
        m_value.reset();
        m_error = std::make_exception_ptr(std::move(error));
    }

    // ---- calls that wait ----

    qsizetype pendingCount() const { return m_pending.size(); }

    /// Answers the oldest waiting call.
    void release(R value) { releaseAt(0, std::move(value)); }

    /// Answers the waiting call at `index` (0 = the oldest still waiting).
    void releaseAt(qsizetype index, R value)
    {
        std::shared_ptr<Slot> slot = takePending(index);
        slot->value = std::move(value);
        slot->resume();
    }

    /// Fails the oldest waiting call.
    template <typename E>
    void fail(E error)
    {
        failAt(0, std::move(error));
    }

    template <typename E>
    void failAt(qsizetype index, E error)
    {
        std::shared_ptr<Slot> slot = takePending(index);
        slot->error = std::make_exception_ptr(std::move(error));
        slot->resume();
    }

    /// Fails every waiting call with a network error, as the fake's end does. For a test whose
    /// waiting callers hold the fake itself (a caller keeping the service it called), which
    /// therefore never ends on its own.
    void failAllWaiting()
    {
        // A caller may ask again when told; that call fails the same way.
        while (!m_pending.isEmpty())
            failAt(0, APIError::networkError(QStringLiteral("never answered")));
    }

    // ---- what was asked ----

    qsizetype count() const { return m_calls.size(); }
    const QList<Arguments>& calls() const { return m_calls; }
    const Arguments& arguments(qsizetype call) const { return m_calls.at(call); }
    const Arguments& lastArguments() const { return m_calls.constLast(); }

    /// Runs the event loop until `calls` calls have arrived in all; false when time runs out.
    bool waitForCalls(qsizetype calls, int timeoutMs = 5000) const
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (m_calls.size() < calls && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return m_calls.size() >= calls;
    }

    // ---- the call itself ----

    QCoro::Task<R> operator()(Args... args)
    {
        m_calls.append(Arguments(args...));
        if (m_mode == Mode::Answer)
            co_return R(*m_value);
        if (m_mode == Mode::Fail)
            std::rethrow_exception(m_error);

        // Only the slot is used after waiting, so the fake may be gone by then.
        auto slot = std::make_shared<Slot>();
        m_pending.append(slot);
        co_await Wait { slot.get() };
        if (slot->error)
            std::rethrow_exception(slot->error);
        co_return std::move(*slot->value);
    }

private:
    enum class Mode { Gated, Answer, Fail };

    struct Slot {
        std::coroutine_handle<> waiting;
        std::optional<R> value;
        std::exception_ptr error;

        bool decided() const { return value.has_value() || error != nullptr; }
        void resume()
        {
            if (waiting)
                std::exchange(waiting, nullptr).resume();
        }
    };

    // Holds a plain pointer: GCC 12 destroys a braced temporary inside a co_await expression
    // twice, which must not touch a reference count.
    struct Wait {
        Slot* slot;
        bool await_ready() const noexcept { return slot->decided(); }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { slot->waiting = waiting; }
        void await_resume() const noexcept { }
    };

    std::shared_ptr<Slot> takePending(qsizetype index)
    {
        if (index < 0 || index >= m_pending.size())
            throw std::out_of_range("no waiting call at that index");
        return m_pending.takeAt(index);
    }

    Mode m_mode = Mode::Gated;
    std::optional<R> m_value;
    std::exception_ptr m_error;
    QList<Arguments> m_calls;
    QList<std::shared_ptr<Slot>> m_pending;
};

} // namespace morvi::test
