#pragma once

// Runs a coroutine to completion on a local event loop and hands back its value or rethrows its
// exception. QCoro::waitFor alone never returns when the task throws, so the error is caught
// inside. A task that never finishes fails the test run instead of hanging it.

#include <QCoroTask>
#include <QTimer>

#include <exception>
#include <optional>
#include <type_traits>

namespace morvi::test {

namespace detail {

// QCoro keeps a task's value and its exception in one variant, so it cannot carry an
// exception_ptr as its value directly.
struct Outcome {
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<Outcome> capture(QCoro::Task<T> task, std::optional<T>* out)
{
    try {
        out->emplace(co_await std::move(task));
    } catch (...) {
        co_return Outcome { std::current_exception() };
    }
    co_return Outcome {};
}

inline QCoro::Task<Outcome> capture(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        co_return Outcome { std::current_exception() };
    }
    co_return Outcome {};
}

} // namespace detail

template <typename T>
T await(QCoro::Task<T>&& task, int timeoutMs = 30000)
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [timeoutMs] { qFatal("A task did not finish within %d ms", timeoutMs); });
    watchdog.start(timeoutMs);
    if constexpr (std::is_void_v<T>) {
        if (const std::exception_ptr error = QCoro::waitFor(detail::capture(std::move(task))).error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> out;
        if (const std::exception_ptr error = QCoro::waitFor(detail::capture(std::move(task), &out)).error)
            std::rethrow_exception(error);
        return std::move(*out);
    }
}

/// The exception a task ends with, if it is an E; nullopt when it succeeds. Others propagate.
template <typename E, typename T>
std::optional<E> errorOf(QCoro::Task<T>&& task, int timeoutMs = 30000)
{
    try {
        await(std::move(task), timeoutMs);
    } catch (const E& error) {
        return error;
    }
    return std::nullopt;
}

} // namespace morvi::test
