/*
 * Drives registration through two requests in a fixed order: create the account, then sign in with
 * the same credentials. Between them the flow is held and the recovery codes are stored, so a
 * sign-in that fails still leaves the codes readable. Setters emit their own signal and a shared
 * validation signal, and the checks are recomputed on read. Session changes arrive through
 * followSession(), which decides signedIn, while continueToApp(), leave() and the destructor end
 * the hold.
 */
#include "Morvi_Comic/Account/RegisterViewModel.h"

#include "Morvi_Comic/Account/AccountInput.h"
#include "Morvi_Comic/Account/AccountServices.h"
#include "Morvi_Comic/Account/AuthErrorMessage.h"
#include "Morvi_Comic/Common/ErrorText.h"

#include <QCoreApplication>

#include <stdexcept>

namespace morvi {

RegisterViewModel::RegisterViewModel(QObject* parent)
    : QObject(parent)
{
}

RegisterViewModel::RegisterViewModel(AuthManager* authManager, QObject* parent)
    : QObject(parent)
{
    // Goes through the setter rather than the initialiser list, since that is where the session's
    // stateChanged gets connected.
    setAuthManager(authManager);
}

RegisterViewModel::~RegisterViewModel()
{
    // Without this the gate would stay held with nobody left to release it. The gate is a plain
    // pointer, so it must outlive a view model that holds it.
    if (m_flowHeld && m_gate)
        m_gate->setAccountFlowHeld(false);
}

void RegisterViewModel::setServices(AccountServices* services)
{
    if (m_services == services)
        return;
    m_services = services;
    setAuthManager(services ? &services->authManager() : nullptr);
    setGate(services ? services->gate() : nullptr);
    Q_EMIT servicesChanged();
}

void RegisterViewModel::setGate(AccountFlowGate* gate)
{
    if (m_gate == gate)
        return;
    // The old gate is released before the pointer changes, as it cannot be reached afterwards.
    // With a null gate m_flowHeld stays true, so a gate set later takes the hold over.
    if (m_flowHeld && m_gate)
        m_gate->setAccountFlowHeld(false);
    m_gate = gate;
    if (m_flowHeld && m_gate)
        m_gate->setAccountFlowHeld(true);
}

void RegisterViewModel::setAuthManager(AuthManager* authManager)
{
    if (m_authManager == authManager)
        return;
    // Otherwise a manager no longer in use would keep triggering followSession().
    if (m_authManager)
        disconnect(m_authManager, nullptr, this, nullptr);
    m_authManager = authManager;
    if (m_authManager)
        connect(m_authManager, &AuthManager::stateChanged, this, &RegisterViewModel::followSession);
    // The swap itself brings no stateChanged, so the new session is read at once; a null manager
    // gives false.
    followSession();
}

void RegisterViewModel::followSession()
{
    // m_registeredAndSignedIn is never cleared, so signedIn can turn true again when the session
    // recovers. A session that was authenticated before this registration finished does not count.
    setSignedIn(m_registeredAndSignedIn && m_authManager && m_authManager->isAuthenticated());
}

void RegisterViewModel::setUsername(const QString& value)
{
    if (m_username == value)
        return;
    m_username = value;
    Q_EMIT usernameChanged();
    Q_EMIT validationChanged();
}

void RegisterViewModel::setDisplayName(const QString& value)
{
    if (m_displayName == value)
        return;
    m_displayName = value;
    Q_EMIT displayNameChanged();
    Q_EMIT validationChanged();
}

void RegisterViewModel::setPassword(const QString& value)
{
    if (m_password == value)
        return;
    m_password = value;
    Q_EMIT passwordChanged();
    Q_EMIT validationChanged();
}

void RegisterViewModel::setConfirmPassword(const QString& value)
{
    if (m_confirmPassword == value)
        return;
    m_confirmPassword = value;
    Q_EMIT confirmPasswordChanged();
    Q_EMIT validationChanged();
}

std::optional<QString> RegisterViewModel::usernameError() const
{
    const QString username = account::trimmedSpacesAndTabs(m_username);
    // A blank field gets no message, so an untouched form shows no complaint here; canSubmit()
    // rejects blanks separately.
    if (username.isEmpty())
        return std::nullopt;
    const qsizetype length = account::graphemeCount(username);
    // Lengths 3 to 30 pass, measured after trimming: " ab " counts as 2 and fails. Length comes
    // before form, so "1a" is reported as too short, not as starting with a digit.
    if (length <= 2)
        return QCoreApplication::translate("Morvi", "Username must be at least 3 characters.");
    if (length >= 31)
        return QCoreApplication::translate("Morvi", "Username must be at most 30 characters.");
    if (!account::isWellFormedUsername(username))
        return QCoreApplication::translate("Morvi",
            "Username must start with a letter and contain only letters, numbers, underscores, dashes, or dots.");
    return std::nullopt;
}

std::optional<QString> RegisterViewModel::displayNameError() const
{
    const QString displayName = account::trimmedSpacesAndTabs(m_displayName);
    if (displayName.isEmpty())
        return std::nullopt;
    const qsizetype length = account::graphemeCount(displayName);
    // Empty text has already returned, so 1 is the only length below the minimum; 2 to 20 pass and
    // 21 fails.
    if (length == 1)
        return QCoreApplication::translate("Morvi", "Display name must be at least 2 characters.");
    if (length >= 21)
        return QCoreApplication::translate("Morvi", "Display name must be at most 20 characters.");
    return std::nullopt;
}

std::optional<QString> RegisterViewModel::passwordError() const
{
    return account::passwordLengthError(m_password);
}

std::optional<QString> RegisterViewModel::confirmPasswordError() const
{
    return account::passwordMatchError(m_password, m_confirmPassword);
}

QString RegisterViewModel::validationMessage() const
{
    if (auto message = usernameError())
        return *message;
    if (auto message = displayNameError())
        return *message;
    if (auto message = passwordError())
        return *message;
    return confirmPasswordError().value_or(QString());
}

bool RegisterViewModel::canSubmit() const
{
    return !account::trimmedSpacesAndTabs(m_username).isEmpty()
        && !account::trimmedSpacesAndTabs(m_displayName).isEmpty()
        && !m_password.isEmpty() && !m_confirmPassword.isEmpty()
        && !usernameError() && !displayNameError() && !passwordError() && !confirmPasswordError();
}

void RegisterViewModel::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void RegisterViewModel::setErrorMessage(std::optional<QString> message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

void RegisterViewModel::setRecoveryCodes(std::optional<QStringList> codes)
{
    // An empty list differs from no value, so it still counts as codes received:
    // hasRecoveryCodes() turns true and registerAccount() refuses to run again.
    if (m_recoveryCodes == codes)
        return;
    m_recoveryCodes = std::move(codes);
    Q_EMIT recoveryCodesChanged();
}

void RegisterViewModel::setSignedIn(bool signedIn)
{
    if (m_signedIn == signedIn)
        return;
    m_signedIn = signedIn;
    Q_EMIT signedInChanged();
}

void RegisterViewModel::setFlowHeld(bool held)
{
    if (m_flowHeld == held)
        return;
    m_flowHeld = held;
    if (m_gate)
        m_gate->setAccountFlowHeld(held);
    Q_EMIT flowHeldChanged();
}

QCoro::Task<void> RegisterViewModel::registerAccount()
{
    // Stored codes mark an account that exists. Even if the sign-in after it failed, a second
    // attempt must not register the same name again.
    if (m_isLoading || m_recoveryCodes)
        co_return;
    if (!canSubmit()) {
        setErrorMessage(QCoreApplication::translate("Morvi", "Please fix the errors above."));
        co_return;
    }
    setErrorMessage(std::nullopt);
    setLoading(true);

    // Taken now: the fields stay editable while the requests run, and the sign-in must use the
    // credentials the account was created with.
    const QString username = account::trimmedSpacesAndTabs(m_username);
    const QString displayName = account::trimmedSpacesAndTabs(m_displayName);
    const QString password = m_password;
    const Ticket ticket = m_generation.current();

    std::exception_ptr failure;
    try {
        if (!m_authManager)
            throw std::logic_error("registration without a session manager");
        auto registering = m_authManager->registerAccount(username, password, displayName);
        const auto created = co_await guarded(ticket, std::move(registering));
        if (!created)
            co_return;
        // Held before the sign-in starts, so the session turning authenticated cannot take the
        // codes away.
        setFlowHeld(true);
        setRecoveryCodes(QStringList(created->recoveryCodes));
        auto signingIn = m_authManager->login(username, password, true);
        const auto signedIn = co_await guarded(ticket, std::move(signingIn));
        if (!signedIn)
            co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        std::optional<QString> message;
        try {
            std::rethrow_exception(failure);
        } catch (const APIError& error) {
            message = error.kind() == APIError::Kind::Conflict
                ? QCoreApplication::translate("Morvi", "Username is already taken.")
                : morvi::errorMessage(error);
        } catch (...) {
            message = morvi::errorMessage(std::current_exception());
        }
        setErrorMessage(std::move(message));
    } else {
        // Set before followSession(), which reads it. Session changes during the sign-in found it
        // still false, so this call is what first turns signedIn true.
        m_registeredAndSignedIn = true;
        followSession();
    }
    // Ends loading after the outcome is stored, so listeners see the final state.
    setLoading(false);
}

void RegisterViewModel::submit()
{
    (void)registerAccount();
}

QString RegisterViewModel::joinedCodes(const QStringList& codes)
{
    return codes.join(QLatin1Char('\n'));
}

void RegisterViewModel::copyAllCodes()
{
    // Until codes arrive the clipboard keeps its content.
    if (m_clipboard && m_recoveryCodes)
        m_clipboard->setText(joinedCodes(*m_recoveryCodes));
}

void RegisterViewModel::continueToApp()
{
    // Calling this or leave() again, or with no hold in place, does nothing, because setFlowHeld()
    // ignores an unchanged value.
    setFlowHeld(false);
}

void RegisterViewModel::leave()
{
    setFlowHeld(false);
}

} // namespace morvi
