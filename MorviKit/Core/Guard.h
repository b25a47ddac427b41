#pragma once

// One way for a coroutine to know whether its result is still wanted.
//
// QCoro 0.8 cannot cancel a task, and a task keeps running after the object that started it is
// gone. Every owner (a view model, a manager) keeps a `Generation`; each coroutine takes a
// `Ticket` from it before its first `co_await` and awaits through `guarded(ticket, task)`. The
// result comes back only while the ticket is current: once the owner is destroyed or has moved
// on to a newer load (another sort, a reload, a switch), the continuation gets `std::nullopt`
// and returns without touching the owner. An exception thrown for a dead or outdated ticket is
// swallowed for the same reason: the owner's catch block must not run on a stale state.

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace morvi {

class Ticket {
public:
    Ticket() = default;

    /// True while the owner lives and no newer generation has started.
    [[nodiscard]] bool isCurrent() const
    {
        const auto value = m_value.lock();
        return value && *value == m_at;
    }
    explicit operator bool() const { return isCurrent(); }

private:
    friend class Generation;
    Ticket(std::weak_ptr<const quint64> value, quint64 at)
        : m_value(std::move(value))
        , m_at(at)
    {
    }

    std::weak_ptr<const quint64> m_value;
    quint64 m_at = 0;
};

/// Lives inside its owner; destroying the owner invalidates every ticket it handed out.
class Generation {
public:
    Generation() = default;
    Generation(const Generation&) = delete;
    Generation& operator=(const Generation&) = delete;

    /// Starts a new generation: every earlier ticket stops being current.
    Ticket next()
    {
        ++*m_value;
        return current();
    }
    /// A ticket for the running generation, for work that must not outlive the owner but does not
    /// replace what is running.
    [[nodiscard]] Ticket current() const { return Ticket(m_value, *m_value); }
    /// Drops every running continuation without starting anything.
    void invalidate() { ++*m_value; }

private:
    std::shared_ptr<quint64> m_value = std::make_shared<quint64>(0);
};

/// What `guarded` hands back for a task without a value.
struct Done { };

template <typename T>
using GuardedResult = std::optional<std::conditional_t<std::is_void_v<T>, Done, T>>;

/// Awaits `task`; its value (or `Done`) when `ticket` is still current afterwards, nullopt when
/// it is not. The task's exception is rethrown only to a current owner.
template <typename T>
QCoro::Task<GuardedResult<T>> guarded(Ticket ticket, QCoro::Task<T> task)
{
    GuardedResult<T> result;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            result.emplace();
        } else {
            result.emplace(co_await std::move(task));
        }
    } catch (...) {
        if (ticket.isCurrent())
            throw;
    }
    if (!ticket.isCurrent())
        co_return std::nullopt;
    co_return result;
}

/// Runs a task nobody waits for; whatever it throws ends with it. The task must own what it uses
/// (taken by value or through `guarded`): its caller may be gone before it resumes.
inline QCoro::Task<> detached(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

} // namespace morvi
