#pragma once

// What the screens that keep their writes in the outbox share.
//
// The names a comic's bookmark changes are kept under, by the endpoint's names: both the comic
// page and a folder's list change a bookmark, and what an earlier run kept of either is sent by
// the comic page's sender (ComicOutbox), so they must agree on them.

#include "Morvi_Comic/Common/ErrorText.h"

#include "MorviKit/Stores/Outbox.h"

#include <QCoroTask>
#include <QString>

#include <QList>
#include <QSet>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace morvi::keptwrites {

inline const QString createBookmark = QStringLiteral("createBookmark");
inline const QString moveBookmark = QStringLiteral("moveBookmark");
inline const QString deleteBookmark = QStringLiteral("deleteBookmark");

/// Awaits a kept write's request: the write leaves the outbox once the service answered it,
/// whatever it said, even when the screen that made it is gone by then; one whose answer never
/// came stays kept. `keepAlive` (the service) lives as long as the request. Throws as the request
/// does.
template <typename T>
QCoro::Task<T> leavingOutboxWhenAnswered(
    std::shared_ptr<void> keepAlive, QCoro::Task<T> sending, std::shared_ptr<Outbox> outbox, Outbox::Kept kept)
{
    std::optional<T> result;
    std::exception_ptr failure;
    try {
        result = co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (outbox && (!failure || serviceAnswered(failure)))
        outbox->remove(kept);
    keepAlive.reset();
    if (failure)
        std::rethrow_exception(failure);
    co_return std::move(*result);
}

/// The writes among `writes` that `kind` takes and that a screen did not keep itself (`own`):
/// what an earlier run, or another screen, kept and the screen shows as made.
inline QList<Outbox::Write> keptElsewhere(const QList<Outbox::Write>& writes, const QSet<QString>& own,
    const std::function<bool(const Outbox::Write&)>& kind)
{
    QList<Outbox::Write> chosen;
    for (const Outbox::Write& write : writes) {
        if (kind(write) && !own.contains(write.id))
            chosen.append(write);
    }
    return chosen;
}

/// Whether a write of `before` is gone from `now`: the outbox let it go, so the service holds
/// its outcome and a list showing it as made reloads.
inline bool anyLetGo(const QList<Outbox::Write>& before, const QList<Outbox::Write>& now)
{
    QSet<QString> still;
    for (const Outbox::Write& write : now)
        still.insert(write.id);
    return std::any_of(before.cbegin(), before.cend(), [&](const Outbox::Write& write) { return !still.contains(write.id); });
}

} // namespace morvi::keptwrites
