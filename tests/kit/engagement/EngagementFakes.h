#pragma once

// Hand-driven stand-ins for the tracker's collaborators: an API client whose every call waits for
// the test to answer it, and a clock whose sleeps end only when the test moves time on. Both
// resume whatever still waits when they go away, so no coroutine is left suspended.

#include "MorviKit/Networking/APIClientProtocol.h"
#include "MorviKit/Records/Engagement.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>

namespace morvi::test {

/// A coroutine parked until someone opens it.
class Parking {
public:
    struct Awaiter {
        Parking* parking;
        bool await_ready() const noexcept { return parking->m_open; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { parking->m_handle = handle; }
        void await_resume() const noexcept { }
    };
    Awaiter operator co_await() { return { this }; }

    bool isParked() const { return !m_open; }
    void open()
    {
        m_open = true;
        if (auto handle = std::exchange(m_handle, {}))
            handle.resume();
    }

private:
    bool m_open = false;
    std::coroutine_handle<> m_handle;
};

class GatedApiClient final : public APIClientProtocol {
public:
    static QByteArray acknowledgement(qint64 accepted = 1)
    {
        return QStringLiteral(R"({"statusCode":201,"message":"ok","data":{"acceptedCount":%1,"dedupedCount":0,"invalidCount":0}})")
            .arg(accepted)
            .toUtf8();
    }

    ~GatedApiClient() override
    {
        for (qsizetype i = 0; i < m_calls.size(); ++i)
            if (isPending(i))
                fail(i, APIError::networkError(QStringLiteral("The test ended")));
    }

    QCoro::Task<QByteArray> requestData(APIEndpoint endpoint) override
    {
        auto call = std::make_shared<Call>(Call { std::move(endpoint) });
        m_calls.append(call);
        co_await call->parking;
        if (call->error)
            throw *call->error;
        co_return call->body;
    }

    QCoro::Task<QByteArray> uploadMultipartData(QString, QByteArray, QString, QString, QString) override
    {
        throw APIError::networkError(QStringLiteral("Not expected here"));
        co_return {};
    }

    qsizetype callCount() const { return m_calls.size(); }
    bool isPending(qsizetype i) const { return m_calls.at(i)->parking.isParked(); }
    const APIEndpoint& endpoint(qsizetype i) const { return m_calls.at(i)->endpoint; }

    /// The events of call i; empty when it was not an engagement batch.
    QList<EngagementEvent> events(qsizetype i) const
    {
        const auto* batch = endpoint(i).as<APIEndpoint::EngagementEvents>();
        return batch ? batch->payload.events : QList<EngagementEvent> {};
    }
    QStringList eventIds(qsizetype i) const
    {
        QStringList ids;
        for (const EngagementEvent& event : events(i))
            ids.append(event.eventId);
        return ids;
    }

    void succeed(qsizetype i, QByteArray body = acknowledgement())
    {
        m_calls.at(i)->body = std::move(body);
        m_calls.at(i)->parking.open();
    }
    void fail(qsizetype i, const APIError& error)
    {
        m_calls.at(i)->error = error;
        m_calls.at(i)->parking.open();
    }

private:
    struct Call {
        APIEndpoint endpoint;
        QByteArray body {};
        std::optional<APIError> error {};
        Parking parking {};
    };
    QList<std::shared_ptr<Call>> m_calls;
};

/// Wall-clock milliseconds and sleeps on one hand-moved time line.
class ManualTime {
public:
    qint64 nowMs = 1'700'000'000'000;

    ~ManualTime()
    {
        for (const auto& sleeper : std::exchange(m_sleepers, {}))
            sleeper->parking.open();
    }

    QCoro::Task<> sleep(std::chrono::milliseconds delay)
    {
        auto sleeper = std::make_shared<Sleeper>(Sleeper { nowMs + delay.count() });
        m_sleepers.append(sleeper);
        co_await sleeper->parking;
    }

    /// Moves time on and ends, oldest first, every sleep that is due.
    void advance(qint64 ms)
    {
        nowMs += ms;
        QList<std::shared_ptr<Sleeper>> due;
        m_sleepers.removeIf([&](const std::shared_ptr<Sleeper>& s) {
            if (s->deadlineMs > nowMs)
                return false;
            due.append(s);
            return true;
        });
        for (const auto& sleeper : due)
            sleeper->parking.open();
    }

private:
    struct Sleeper {
        qint64 deadlineMs;
        Parking parking {};
    };
    QList<std::shared_ptr<Sleeper>> m_sleepers;
};

} // namespace morvi::test
