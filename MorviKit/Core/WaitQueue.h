#pragma once

// Coroutines suspended until someone hands them a value, resumed in the order in which they
// parked. The one way in this code base for work to wait for other work on the same thread: a
// refresh that is already running, a store that is busy, a send that is on the network.
//
// `park()` must be awaited at once, with no suspension point in between, so that the test that
// decided to wait and the waiting itself happen in one step of the event loop.

#include <QList>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace morvi {

template <typename T>
class WaitQueue {
    struct Slot {
        std::optional<T> value;
        std::coroutine_handle<> handle;
    };

public:
    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<Slot> slot) : m_slot(std::move(slot)) { }
        bool await_ready() const noexcept { return m_slot->value.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) noexcept { m_slot->handle = handle; }
        T await_resume() { return std::move(*m_slot->value); }

    private:
        std::shared_ptr<Slot> m_slot;
    };

    WaitQueue() = default;
    WaitQueue(const WaitQueue&) = delete;
    WaitQueue& operator=(const WaitQueue&) = delete;

    [[nodiscard]] Awaiter park()
    {
        auto slot = std::make_shared<Slot>();
        m_slots.append(slot);
        return Awaiter(std::move(slot));
    }

    qsizetype size() const { return m_slots.size(); }
    bool isEmpty() const { return m_slots.isEmpty(); }

    /// Empties the queue first, so a resumed coroutine that parks again waits for the next round.
    /// The queue may be destroyed by a resumed coroutine; nothing of it is touched afterwards.
    void resumeAll(const T& value)
    {
        const QList<std::shared_ptr<Slot>> waiting = std::exchange(m_slots, {});
        for (const auto& slot : waiting)
            hand(slot, value);
    }

    /// False when nobody is waiting.
    bool resumeFirst(const T& value)
    {
        if (m_slots.isEmpty())
            return false;
        hand(m_slots.takeFirst(), value);
        return true;
    }

private:
    static void hand(const std::shared_ptr<Slot>& slot, const T& value)
    {
        slot->value = value;
        if (const std::coroutine_handle<> handle = std::exchange(slot->handle, {}))
            handle.resume();
    }

    QList<std::shared_ptr<Slot>> m_slots;
};

} // namespace morvi
