#pragma once

// The one mapping from a failed account request to the text the account screens show, and the
// text for failures that are not the service's.

#include "MorviKit/Networking/APIError.h"

#include <QString>

#include <exception>
#include <optional>

namespace morvi::account {

/// The shared text for an error of the service, in the app's current language. Only the case
/// counts; what the service said is never shown.
QString authErrorMessage(APIError::Kind kind);
inline QString authErrorMessage(const APIError& error) { return authErrorMessage(error.kind()); }

/// A description of a failure that is not an APIError (the secure store, anything unexpected).
QString failureDescription(const std::exception_ptr& failure);

/// The password rules registration and the reset share: nothing while a field is empty, else
/// the first rule the entry breaks, in the app's current language.
std::optional<QString> passwordLengthError(const QString& password);
std::optional<QString> passwordMatchError(const QString& password, const QString& confirmation);

} // namespace morvi::account
