/*
 * Walks a password reset from credentials to new password to success, with a single network
 * request near the end. Setters store the text as typed and signal the derived checks, which are
 * worked out afresh on each read. proceedToNewPassword() opens the second step once both
 * credentials are filled in. resetPassword() checks the passwords, copies its inputs, awaits the
 * request and turns the outcome into a step or an error message. m_isLoading spans the wait and
 * keeps a second request from starting.
 */
#include "Morvi_Comic/Account/ForgotPasswordViewModel.h"

#include "Morvi_Comic/Account/AccountInput.h"
#include "Morvi_Comic/Account/AccountServices.h"
#include "Morvi_Comic/Account/AuthErrorMessage.h"
#include "Morvi_Comic/Common/ErrorText.h"

#include <QCoreApplication>

#include <stdexcept>

namespace morvi {

ForgotPasswordViewModel::ForgotPasswordViewModel(QObject* parent)
    : QObject(parent)
{
}

ForgotPasswordViewModel::ForgotPasswordViewModel(std::shared_ptr<APIClientProtocol> apiClient, QObject* parent)
    : QObject(parent)
    , m_apiClient(std::move(apiClient))
{
}

void ForgotPasswordViewModel::setServices(AccountServices* services)
{
    if (m_services == services)
        return;
    // Both pointers are swapped before the signal, so a listener reads a matching pair. A reset
    // already running is unaffected, as it holds its own copy of the client pointer.
    m_services = services;
    m_apiClient = services ? services->apiClient() : nullptr;
    Q_EMIT servicesChanged();
}

void ForgotPasswordViewModel::setUsername(const QString& value)
{
    if (m_username == value)
        return;
    m_username = value;
    Q_EMIT usernameChanged();
    // canProceed() stores nothing, so QML needs this signal to read it again. It fires on every
    // change of the text, even one that leaves the answer the same.
    Q_EMIT credentialsChanged();
}

void ForgotPasswordViewModel::setRecoveryCode(const QString& value)
{
    if (m_recoveryCode == value)
        return;
    m_recoveryCode = value;
    Q_EMIT recoveryCodeChanged();
    Q_EMIT credentialsChanged();
}

void ForgotPasswordViewModel::setNewPassword(const QString& value)
{
    if (m_newPassword == value)
        return;
    m_newPassword = value;
    Q_EMIT newPasswordChanged();
    Q_EMIT newPasswordsChanged();
}

void ForgotPasswordViewModel::setConfirmNewPassword(const QString& value)
{
    if (m_confirmNewPassword == value)
        return;
    m_confirmNewPassword = value;
    Q_EMIT confirmNewPasswordChanged();
    Q_EMIT newPasswordsChanged();
}

bool ForgotPasswordViewModel::canProceed() const
{
    return !account::trimmedSpacesAndTabs(m_username).isEmpty()
        && !account::trimmedSpacesAndTabs(m_recoveryCode).isEmpty();
}

std::optional<QString> ForgotPasswordViewModel::newPasswordError() const
{
    return account::passwordLengthError(m_newPassword);
}

std::optional<QString> ForgotPasswordViewModel::confirmPasswordError() const
{
    return account::passwordMatchError(m_newPassword, m_confirmNewPassword);
}

QString ForgotPasswordViewModel::validationMessage() const
{
    // The length message comes first, so a mismatch shows only once the length is accepted.
    if (auto message = newPasswordError())
        return *message;
    return confirmPasswordError().value_or(QString());
}

bool ForgotPasswordViewModel::canReset() const
{
    return !m_newPassword.isEmpty() && !m_confirmNewPassword.isEmpty() && !newPasswordError()
        && !confirmPasswordError();
}

void ForgotPasswordViewModel::setStep(Step step)
{
    if (m_step == step)
        return;
    m_step = step;
    Q_EMIT stepChanged();
}

void ForgotPasswordViewModel::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void ForgotPasswordViewModel::setErrorMessage(std::optional<QString> message)
{
    // Compares the optionals, so no message and an empty message differ: the second still makes
    // hasErrorMessage() true.
    if (m_errorMessage == message)
        return;
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

void ForgotPasswordViewModel::proceedToNewPassword()
{
    if (!canProceed()) {
        setErrorMessage(QCoreApplication::translate("Morvi", "Username and recovery code are required."));
        return;
    }
    setErrorMessage(std::nullopt);
    setStep(Step::EnterNewPassword);
}

QCoro::Task<void> ForgotPasswordViewModel::resetPassword()
{
    // Checked before anything is written, so a second tap during the wait, or one after success,
    // leaves the message and the loading flag as they are.
    if (m_isLoading || m_step == Step::Success)
        co_return;
    if (!canReset()) {
        setErrorMessage(QCoreApplication::translate("Morvi", "Please fix the errors above."));
        co_return;
    }
    // Clearing first makes a repeated failure visible: the same text set straight over itself
    // would emit no signal.
    setErrorMessage(std::nullopt);
    setLoading(true);

    // Trimmed for the request only; the fields keep what the reader typed.
    const QString username = account::trimmedSpacesAndTabs(m_username);
    const QString recoveryCode = account::trimmedSpacesAndTabs(m_recoveryCode);
    const QString newPassword = m_newPassword;
    const APIEndpoint endpoint = APIEndpoint::ForgotPassword { username, recoveryCode, newPassword };
    const Ticket ticket = m_generation.current();
    // Kept alive for the request even if the screen goes away meanwhile.
    const std::shared_ptr<APIClientProtocol> client = m_apiClient;

    // Kept beyond the catch block so the code below can rethrow it and choose the text by type.
    std::exception_ptr failure;
    try {
        if (!client)
            throw std::logic_error("reset without an API client");
        auto resetting = client->request<EmptyData>(endpoint);
        const auto reset = co_await guarded(ticket, std::move(resetting));
        // Returns without touching a member, the loading flag included, because the view model may
        // be gone by now.
        if (!reset)
            co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        std::optional<QString> message;
        try {
            std::rethrow_exception(failure);
        } catch (const APIError& error) {
            if (error.kind() == APIError::Kind::BadRequest)
                message = QCoreApplication::translate("Morvi", "Invalid recovery code or username.");
            else if (error.kind() == APIError::Kind::NotFound)
                message = QCoreApplication::translate("Morvi", "User not found.");
            else
                message = morvi::errorMessage(error);
        } catch (...) {
            message = morvi::errorMessage(std::current_exception());
        }
        setErrorMessage(std::move(message));
    } else {
        setStep(Step::Success);
    }
    // Comes last, so whoever reacts to the end of loading already finds the new step or message in
    // place.
    setLoading(false);
}

void ForgotPasswordViewModel::submitReset()
{
    (void)resetPassword();
}

} // namespace morvi
