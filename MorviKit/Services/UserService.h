/*
 * Declares the user service that works through an API client; it returns updated data to the
 * caller but keeps no copy.
 */
#pragma once

#include "MorviKit/Networking/APIClientProtocol.h"
#include "MorviKit/Services/UserServiceProtocol.h"

#include <memory>

namespace morvi {

class UserService final : public UserServiceProtocol {
public:
    explicit UserService(std::shared_ptr<APIClientProtocol> apiClient);

    QCoro::Task<User> getCurrentUser() override;
    QCoro::Task<User> getUser(QString id) override;
    QCoro::Task<AvatarUpdateData> uploadAvatar(QByteArray imageData, QString filename, QString mimeType) override;
    QCoro::Task<BioUpdateData> updateBio(QString bio) override;

private:
    // Both plain requests and avatar uploads copy it, so neither depends on this object's
    // lifetime.
    std::shared_ptr<APIClientProtocol> m_apiClient;
};

} // namespace morvi
