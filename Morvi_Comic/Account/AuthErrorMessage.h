#pragma once

// The account screens' own texts and password rules. Failures are put into words by the
// app-wide mapping (Morvi_Comic/Common/ErrorText.h).

#include <QString>

#include <optional>

namespace morvi::account {

/// The password rules registration and the reset share: nothing while a field is empty, else
/// the first rule the entry breaks, in the app's current language.
std::optional<QString> passwordLengthError(const QString& password);
std::optional<QString> passwordMatchError(const QString& password, const QString& confirmation);

} // namespace morvi::account
