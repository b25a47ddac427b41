#pragma once

// What the session holds to keep its tokens: a few small secrets, one item per key.

#include "MorviKit/Session/KeychainError.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace morvi {

/// Arguments are taken by value: the coroutines run past the caller's full expression.
class KeychainServiceProtocol {
public:
    virtual ~KeychainServiceProtocol() = default;

    /// Replaces the item for `key` (delete, then add). Throws KeychainError: deleteFailed when
    /// the old item could not be removed (it stays), saveFailed when the add failed (no item is
    /// left for the key).
    virtual QCoro::Task<void> save(QString key, QByteArray data) = 0;

    /// The stored bytes, or nothing when no item exists for `key`. Any other failure throws
    /// readFailed: a store that cannot be read is not the same as an empty one.
    virtual QCoro::Task<std::optional<QByteArray>> read(QString key) = 0;

    /// Removes the item for `key`; a missing item is success. Throws deleteFailed otherwise.
    virtual QCoro::Task<void> remove(QString key) = 0;
};

} // namespace morvi
