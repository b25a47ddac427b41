#pragma once

// The reader's bio as the outbox keeps it, and what is sent of it when its account starts or
// signs in.
//
// The reader's avatar likewise: the picture's bytes are kept in the account's own data folder
// (Outbox::add with bytes), with the avatar's address before the upload (`known`).
//
// Only the last bio kept counts, and the last avatar: it is what the reader chose in the end.
// Nothing kept is sent blindly: the service's user is read first; when it holds that bio already,
// or an avatar address other than the one before the upload, the writes go from the outbox unsent;
// otherwise the bio is saved, or the picture uploaded, once, and the signed-in user takes it. A
// write the service refuses is dropped; one whose answer does not come stays kept, to be read
// about again at the next start or sign-in.

#include "MorviKit/Stores/Outbox.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace morvi {

class AuthManager;
class UserServiceProtocol;

namespace profileoutbox {

/// Every bio save is kept under this subject.
inline const QString subject = QStringLiteral("profile");
/// The operation, by the endpoint's name.
inline const QString updateBio = QStringLiteral("updateBio");
inline const QString uploadAvatar = QStringLiteral("uploadAvatar");

/// The last bio the outbox keeps for the account signed in now; nothing when none is kept.
std::optional<QString> keptBio(const Outbox& outbox);
/// The picture of the last avatar the outbox keeps for the account signed in now; nothing when
/// none is kept.
std::optional<QByteArray> keptAvatar(const Outbox& outbox);

/// Sends what the outbox kept of the bio for the account signed in now and no screen has in
/// hand (see above), only while that account is still the one signed in. `auth` outlives what it
/// starts (the app's, drained at quit before it goes).
void sendKept(std::shared_ptr<UserServiceProtocol> service, std::shared_ptr<Outbox> outbox, AuthManager& auth);

} // namespace profileoutbox

} // namespace morvi
