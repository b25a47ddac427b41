/*
 * Declares the update check that runs over an API client handed in by the creator, behind the
 * AppUpdateServiceProtocol interface.
 */
#pragma once

#include "MorviKit/Networking/APIClientProtocol.h"
#include "MorviKit/Services/AppUpdateServiceProtocol.h"

#include <memory>

namespace morvi {

class AppUpdateService final : public AppUpdateServiceProtocol {
public:
    explicit AppUpdateService(std::shared_ptr<APIClientProtocol> apiClient);

    QCoro::Task<AppUpdateInfo> checkForUpdate(QString appCode, qint64 buildNumber, QString versionName,
        QString deviceIdHash, std::optional<QString> channel, std::optional<QString> locale) override;

private:
    // Shared ownership keeps the client alive at least as long as this service.
    std::shared_ptr<APIClientProtocol> m_apiClient;
};

} // namespace morvi
