/*
 * Stateless checks in which nullopt means no complaint, not that the field is filled.
 */
#include "Morvi_Comic/Account/AuthErrorMessage.h"

#include "Morvi_Comic/Account/AccountInput.h"

#include <QCoreApplication>

namespace morvi::account {

std::optional<QString> passwordLengthError(const QString& password)
{
    if (password.isEmpty())
        return std::nullopt;
    // Seven flag emoji span 28 UTF-16 units but count as 7, so they are refused.
    if (graphemeCount(password) <= 7)
        return QCoreApplication::translate("Morvi", "Password must be at least 8 characters.");
    return std::nullopt;
}

std::optional<QString> passwordMatchError(const QString& password, const QString& confirmation)
{
    if (confirmation.isEmpty())
        return std::nullopt;
    // Compared unit by unit, without Unicode normalization or trimming.
    if (confirmation != password)
        return QCoreApplication::translate("Morvi", "Passwords do not match.");
    return std::nullopt;
}

} // namespace morvi::account
