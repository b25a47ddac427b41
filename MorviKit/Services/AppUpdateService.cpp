/*
 * Forwards an update check to the shared API client as a CheckAppUpdate endpoint and hands back
 * the task for the decoded answer.
 */
#include "MorviKit/Services/AppUpdateService.h"

#include "MorviKit/Services/ServiceRequest.h"

namespace morvi {

AppUpdateService::AppUpdateService(std::shared_ptr<APIClientProtocol> apiClient)
    : m_apiClient(std::move(apiClient))
{
    // The client must not be null; Q_ASSERT checks this in debug builds only.
    Q_ASSERT(m_apiClient);
}

QCoro::Task<AppUpdateInfo> AppUpdateService::checkForUpdate(QString appCode, qint64 buildNumber,
    QString versionName, QString deviceIdHash, std::optional<QString> channel, std::optional<QString> locale)
{
    // Values fill the endpoint by position, so keep their order.
    return services::send<AppUpdateInfo>(m_apiClient,
        APIEndpoint::CheckAppUpdate { std::move(appCode), buildNumber, std::move(versionName),
            std::move(deviceIdHash), std::move(channel), std::move(locale) });
}

} // namespace morvi
