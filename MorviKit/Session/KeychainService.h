#pragma once

// The secure token store over the desktop's secret store (Secret Service through QtKeychain).
// Items are generic passwords named by (service name, key). There is no cache: every call goes to
// the store, and nothing ever falls back to an unencrypted file.

#include "MorviKit/Session/KeychainServiceProtocol.h"

namespace morvi {

class KeychainService final : public KeychainServiceProtocol {
public:
    explicit KeychainService(const QString& serviceName) : m_serviceName(serviceName) { }

    QString serviceName() const { return m_serviceName; }

    QCoro::Task<void> save(QString key, QByteArray data) override;
    QCoro::Task<std::optional<QByteArray>> read(QString key) override;
    QCoro::Task<void> remove(QString key) override;

private:
    const QString m_serviceName;
};

} // namespace morvi
