#pragma once

// A secure store in memory for tests of the store's callers. It behaves like the real one (a save
// is delete then add, a missing item reads as nothing) and can be told to fail an operation, for
// every key or for one, with a chosen status code. It records every call in order.

#include "MorviKit/Session/KeychainServiceProtocol.h"

#include <QHash>
#include <QList>

namespace morvi {

class InMemoryKeychainService final : public KeychainServiceProtocol {
public:
    enum class Operation { Save, Read, Delete };

    struct Call {
        Operation operation;
        QString key;
        bool operator==(const Call&) const = default;
    };

    QCoro::Task<void> save(QString key, QByteArray data) override;
    QCoro::Task<std::optional<QByteArray>> read(QString key) override;
    QCoro::Task<void> remove(QString key) override;

    /// From now on `operation` fails with `status`, for `key` only when one is given. The delete
    /// that starts a save obeys a Delete failure too, as in the real store.
    void failOn(Operation operation, qint32 status, std::optional<QString> key = std::nullopt);
    void clearFailures() { m_failures.clear(); }

    /// Seeds or inspects items without recording a call.
    void setItem(const QString& key, const QByteArray& data) { m_items.insert(key, data); }
    std::optional<QByteArray> item(const QString& key) const;
    const QHash<QString, QByteArray>& items() const { return m_items; }

    const QList<Call>& calls() const { return m_calls; }
    qsizetype callCount(Operation operation) const;

private:
    struct Failure {
        Operation operation;
        qint32 status;
        std::optional<QString> key;
    };

    std::optional<qint32> failureFor(Operation operation, const QString& key) const;
    void deleteItem(const QString& key);

    QHash<QString, QByteArray> m_items;
    QList<Failure> m_failures;
    QList<Call> m_calls;
};

} // namespace morvi
