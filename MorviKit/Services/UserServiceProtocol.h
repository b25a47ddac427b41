#pragma once

#include "MorviKit/Records/ProfileUpdates.h"
#include "MorviKit/Records/Users.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace morvi {

class UserServiceProtocol {
public:
    virtual ~UserServiceProtocol() = default;

    virtual QCoro::Task<User> getCurrentUser() = 0;
    virtual QCoro::Task<User> getUser(QString id) = 0;
    /// The caller prepares the image; its file name and media type go along unchanged.
    virtual QCoro::Task<AvatarUpdateData> uploadAvatar(QByteArray imageData, QString filename, QString mimeType) = 0;
    virtual QCoro::Task<BioUpdateData> updateBio(QString bio) = 0;
};

} // namespace morvi
