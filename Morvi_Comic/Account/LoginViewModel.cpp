/*
 * Collects a username and password and runs one sign-in at a time. Each setter signals its field,
 * then updateCanSubmit() reports whether the form has become ready or stopped being so. login()
 * copies the credentials, awaits the session manager, records a failure if there is one and ends
 * loading; submit() starts it without waiting.
 */
#include "Morvi_Comic/Account/LoginViewModel.h"

#include "Morvi_Comic/Account/AccountInput.h"
#include "Morvi_Comic/Account/AccountServices.h"
#include "Morvi_Comic/Account/AuthErrorMessage.h"
#include "Morvi_Comic/Common/ErrorText.h"

#include <QCoreApplication>

#include <stdexcept>

namespace morvi {

LoginViewModel::LoginViewModel(QObject* parent)
    : QObject(parent)
{
}

LoginViewModel::LoginViewModel(AuthManager* authManager, QObject* parent)
    : QObject(parent)
    , m_authManager(authManager)
{
}

void LoginViewModel::setServices(AccountServices* services)
{
    if (m_services == services)
        return;
    m_services = services;
    m_authManager = services ? &services->authManager() : nullptr;
    Q_EMIT servicesChanged();
}

void LoginViewModel::setUsername(const QString& username)
{
    if (m_username == username)
        return;
    m_username = username;
    Q_EMIT usernameChanged();
    updateCanSubmit();
}

void LoginViewModel::setPassword(const QString& password)
{
    if (m_password == password)
        return;
    m_password = password;
    Q_EMIT passwordChanged();
    updateCanSubmit();
}

bool LoginViewModel::canSubmit() const
{
    return !account::trimmedSpacesAndTabs(m_username).isEmpty() && !m_password.isEmpty();
}

void LoginViewModel::updateCanSubmit()
{
    // m_canSubmit holds the last value announced, while canSubmit() works out the current one.
    // With a password set, going from "a" to "an" stays true and emits nothing; going from "a" to
    // " " turns false and signals once.
    const bool now = canSubmit();
    if (now == m_canSubmit)
        return;
    m_canSubmit = now;
    Q_EMIT canSubmitChanged();
}

void LoginViewModel::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void LoginViewModel::setErrorMessage(std::optional<QString> message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

QCoro::Task<void> LoginViewModel::login()
{
    if (m_isLoading)
        co_return;
    if (!canSubmit()) {
        setErrorMessage(QCoreApplication::translate("Morvi", "Username and password are required."));
        co_return;
    }
    setErrorMessage(std::nullopt);
    setLoading(true);

    // Copied before the wait, so edits made meanwhile do not reach this attempt.
    const QString username = account::trimmedSpacesAndTabs(m_username);
    const QString password = m_password;
    const Ticket ticket = m_generation.current();

    std::optional<QString> failure;
    try {
        if (!m_authManager)
            throw std::logic_error("sign-in without a session manager");
        auto signingIn = m_authManager->login(username, password, true);
        // A sign-in that succeeded usually takes the whole account flow, this view model
        // included, away before it gets here.
        const auto signedIn = co_await guarded(ticket, std::move(signingIn));
        // The loading flag is left alone here too: the members may no longer exist.
        if (!signedIn)
            co_return;
    } catch (...) {
        failure = morvi::errorMessage(std::current_exception());
    }
    // Set before loading ends, so a listener to isLoadingChanged already finds the message.
    if (failure)
        setErrorMessage(std::move(failure));
    setLoading(false);
}

void LoginViewModel::submit()
{
    (void)login();
}

} // namespace morvi
