#pragma once

// Awaiting a reply so that the wait always ends. QCoro's own awaiter waits for `finished` alone,
// and a reply destroyed with its network manager never sends that: the waiting coroutine, and
// every coroutine awaiting it, would stay suspended to the end of the process.

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <coroutine>
#include <memory>
#include <utility>

namespace morvi {

/// Waits until the reply finishes or is destroyed with its manager, whichever comes first. A
/// finished reply resumes the waiting coroutine through the event loop, outside the reply's own
/// signal; a destroyed one at once, as no event loop may run again once the manager is gone.
/// The caller holds the reply in a QPointer and finds it null after the second; the manager is
/// then still on its way out, so nothing may be sent on it from that resumption.
/// It holds a plain pointer: GCC 12 destroys a braced temporary inside a co_await expression
/// twice.
/// While a coroutine waits on a reply, the reply's property `awaitedProperty` is true: whoever
/// tears the manager down can tell that a continuation is still to run.
struct ReplyDone {
    static constexpr const char* awaitedProperty = "morviAwaited";

    QNetworkReply* reply;

    bool await_ready() const noexcept { return !reply || reply->isFinished(); }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        auto resumed = std::make_shared<bool>(false);
        reply->setProperty(awaitedProperty, true);
        const auto resume = [waiting, resumed, awaited = QPointer<QNetworkReply>(reply)] {
            if (std::exchange(*resumed, true))
                return;
            QTimer::singleShot(0, [waiting, awaited] {
                if (awaited)
                    awaited->setProperty(awaitedProperty, false);
                waiting.resume();
            });
        };
        QObject::connect(reply, &QNetworkReply::finished, resume);
        QObject::connect(reply, &QObject::destroyed, [waiting, resumed] {
            if (!std::exchange(*resumed, true))
                waiting.resume();
        });
    }

    void await_resume() const noexcept { }
};

} // namespace morvi
