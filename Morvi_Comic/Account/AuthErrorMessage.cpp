#include "Morvi_Comic/Account/AuthErrorMessage.h"

#include "Morvi_Comic/Account/AccountInput.h"

#include "MorviKit/Session/KeychainError.h"

#include <QCoreApplication>

namespace morvi::account {

QString authErrorMessage(APIError::Kind kind)
{
    switch (kind) {
    case APIError::Kind::BadRequest:
    case APIError::Kind::Unauthorized:
        return QCoreApplication::translate("Morvi", "Invalid username or password.");
    case APIError::Kind::NetworkError:
        return QCoreApplication::translate("Morvi", "Network error. Please check your connection.");
    case APIError::Kind::TooManyRequests:
        return QCoreApplication::translate("Morvi", "Too many attempts. Please try again later.");
    case APIError::Kind::ServerError:
        return QCoreApplication::translate("Morvi", "Something went wrong. Please try again.");
    case APIError::Kind::Conflict:
    case APIError::Kind::DecodingError:
    case APIError::Kind::NotFound:
    case APIError::Kind::NotModified:
        break;
    }
    return QCoreApplication::translate("Morvi", "An unexpected error occurred.");
}

QString failureDescription(const std::exception_ptr& failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const APIError& error) {
        return authErrorMessage(error);
    } catch (const KeychainError& error) {
        return QCoreApplication::translate("Morvi", "Your sign-in could not be kept in secure storage (error %1).")
            .arg(error.status());
    } catch (...) {
    }
    return QCoreApplication::translate("Morvi", "The operation couldn't be completed.");
}

std::optional<QString> passwordLengthError(const QString& password)
{
    if (password.isEmpty())
        return std::nullopt;
    if (graphemeCount(password) <= 7)
        return QCoreApplication::translate("Morvi", "Password must be at least 8 characters.");
    return std::nullopt;
}

std::optional<QString> passwordMatchError(const QString& password, const QString& confirmation)
{
    if (confirmation.isEmpty())
        return std::nullopt;
    if (confirmation != password)
        return QCoreApplication::translate("Morvi", "Passwords do not match.");
    return std::nullopt;
}

} // namespace morvi::account
