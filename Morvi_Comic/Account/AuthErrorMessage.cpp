#include "Morvi_Comic/Account/AuthErrorMessage.h"

#include "Morvi_Comic/Account/AccountInput.h"

#include "MorviKit/Session/KeychainError.h"

#include <QCoreApplication>

namespace morvi::account {

QString text(const char* english)
{
    return QCoreApplication::translate("Morvi", english);
}

QString authErrorMessage(APIError::Kind kind)
{
    switch (kind) {
    case APIError::Kind::BadRequest:
    case APIError::Kind::Unauthorized:
        return text(QT_TRANSLATE_NOOP("Morvi", "Invalid username or password."));
    case APIError::Kind::NetworkError:
        return text(QT_TRANSLATE_NOOP("Morvi", "Network error. Please check your connection."));
    case APIError::Kind::TooManyRequests:
        return text(QT_TRANSLATE_NOOP("Morvi", "Too many attempts. Please try again later."));
    case APIError::Kind::ServerError:
        return text(QT_TRANSLATE_NOOP("Morvi", "Something went wrong. Please try again."));
    case APIError::Kind::Conflict:
    case APIError::Kind::DecodingError:
    case APIError::Kind::NotFound:
    case APIError::Kind::NotModified:
        break;
    }
    return text(QT_TRANSLATE_NOOP("Morvi", "An unexpected error occurred."));
}

QString failureDescription(const std::exception_ptr& failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const APIError& error) {
        return authErrorMessage(error);
    } catch (const KeychainError& error) {
        return text(QT_TRANSLATE_NOOP("Morvi", "Your sign-in could not be kept in secure storage (error %1)."))
            .arg(error.status());
    } catch (...) {
    }
    return text(QT_TRANSLATE_NOOP("Morvi", "The operation couldn't be completed."));
}

std::optional<QString> passwordLengthError(const QString& password)
{
    if (password.isEmpty())
        return std::nullopt;
    if (graphemeCount(password) <= 7)
        return text(QT_TRANSLATE_NOOP("Morvi", "Password must be at least 8 characters."));
    return std::nullopt;
}

std::optional<QString> passwordMatchError(const QString& password, const QString& confirmation)
{
    if (confirmation.isEmpty())
        return std::nullopt;
    if (confirmation != password)
        return text(QT_TRANSLATE_NOOP("Morvi", "Passwords do not match."));
    return std::nullopt;
}

} // namespace morvi::account
