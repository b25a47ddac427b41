/*
 * Keeps items by key in memory and serves saves, reads and deletes from them, throwing a
 * KeychainError where a registered failure matches. Each coroutine logs its call before looking
 * for a failure, so failed calls are counted too.
 */
#include "MorviKit/Session/InMemoryKeychainService.h"

#include <algorithm>

namespace morvi {

void InMemoryKeychainService::failOn(Operation operation, qint32 status, std::optional<QString> key)
{
    m_failures.append({ operation, status, std::move(key) });
}

std::optional<qint32> InMemoryKeychainService::failureFor(Operation operation, const QString& key) const
{
    // The earliest match wins: after a failure without a key, a later one for the same operation
    // and a single key is never reached.
    for (const Failure& failure : m_failures) {
        if (failure.operation == operation && (!failure.key || *failure.key == key))
            return failure.status;
    }
    return std::nullopt;
}

void InMemoryKeychainService::deleteItem(const QString& key)
{
    if (const std::optional<qint32> status = failureFor(Operation::Delete, key))
        throw KeychainError::deleteFailed(*status);
    m_items.remove(key);
}

QCoro::Task<void> InMemoryKeychainService::save(QString key, QByteArray data)
{
    m_calls.append({ Operation::Save, key });
    // A matching Delete failure therefore makes a save throw deleteFailed, not saveFailed.
    deleteItem(key); // a failure here leaves the old item in place
    if (const std::optional<qint32> status = failureFor(Operation::Save, key))
        throw KeychainError::saveFailed(*status); // ...and here leaves no item at all
    m_items.insert(key, data);
    // Makes this a coroutine, so the throws above surface at the caller's co_await.
    co_return;
}

QCoro::Task<std::optional<QByteArray>> InMemoryKeychainService::read(QString key)
{
    m_calls.append({ Operation::Read, key });
    if (const std::optional<qint32> status = failureFor(Operation::Read, key))
        throw KeychainError::readFailed(*status);
    co_return item(key);
}

QCoro::Task<void> InMemoryKeychainService::remove(QString key)
{
    m_calls.append({ Operation::Delete, key });
    deleteItem(key);
    co_return;
}

std::optional<QByteArray> InMemoryKeychainService::item(const QString& key) const
{
    const auto it = m_items.constFind(key);
    // An item holding empty data is still found; only an absent key gives nullopt.
    if (it == m_items.constEnd())
        return std::nullopt;
    return *it;
}

qsizetype InMemoryKeychainService::callCount(Operation operation) const
{
    // A save counts once, as Save: its inner delete is not logged.
    return std::count_if(m_calls.cbegin(), m_calls.cend(),
        [operation](const Call& call) { return call.operation == operation; });
}

} // namespace morvi
