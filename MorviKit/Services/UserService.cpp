/*
 * Fetches users and updates the current user's avatar and bio. Most calls go through
 * services::send, while the avatar takes a separate multipart path.
 */
#include "MorviKit/Services/UserService.h"

#include "MorviKit/Services/ServiceRequest.h"

namespace morvi {

namespace {

// Awaiting inside this coroutine keeps its by-value client alive until the upload ends. Returning
// the client's task directly would drop that reference at once.
QCoro::Task<AvatarUpdateData> upload(std::shared_ptr<APIClientProtocol> client, QByteArray imageData,
    QString filename, QString mimeType)
{
    co_return co_await client->uploadMultipart<AvatarUpdateData>(QStringLiteral("/users/me/avatar"),
        std::move(imageData), QStringLiteral("file"), std::move(filename), std::move(mimeType));
}

} // namespace

UserService::UserService(std::shared_ptr<APIClientProtocol> apiClient)
    : m_apiClient(std::move(apiClient))
{
    Q_ASSERT(m_apiClient);
}

QCoro::Task<User> UserService::getCurrentUser()
{
    // No token is given here, unlike in AuthManager's login, which passes one explicitly to the
    // same endpoint.
    return services::send<User>(m_apiClient, APIEndpoint::CurrentUser {});
}

QCoro::Task<User> UserService::getUser(QString id)
{
    return services::send<User>(m_apiClient, APIEndpoint::UserProfile { std::move(id) });
}

QCoro::Task<AvatarUpdateData> UserService::uploadAvatar(QByteArray imageData, QString filename, QString mimeType)
{
    return upload(m_apiClient, std::move(imageData), std::move(filename), std::move(mimeType));
}

QCoro::Task<BioUpdateData> UserService::updateBio(QString bio)
{
    return services::send<BioUpdateData>(m_apiClient, APIEndpoint::UpdateBio { std::move(bio) });
}

} // namespace morvi
