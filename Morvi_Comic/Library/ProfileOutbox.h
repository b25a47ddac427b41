#pragma once

// The reader's bio as the outbox keeps it, and what is sent of it when its account starts or
// signs in.
//
// Only the last bio kept counts: it is what the reader chose in the end. Nothing kept is sent
// blindly: the service's user is read first; when it holds that bio already the writes go from the
// outbox unsent, otherwise the bio is saved once and the signed-in user takes it. A save the
// service refuses is dropped; one whose answer does not come stays kept, to be read about again
// at the next start or sign-in.

#include "MorviKit/Stores/Outbox.h"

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

/// The last bio the outbox keeps for the account signed in now; nothing when none is kept.
std::optional<QString> keptBio(const Outbox& outbox);

/// Sends what the outbox kept of the bio for the account signed in now and no screen has in
/// hand (see above), only while that account is still the one signed in. `auth` outlives what it
/// starts (the app's, drained at quit before it goes).
void sendKept(std::shared_ptr<UserServiceProtocol> service, std::shared_ptr<Outbox> outbox, AuthManager& auth);

} // namespace profileoutbox

} // namespace morvi
