#include "Morvi_Comic/Account/RegisterViewModel.h"

#include "Morvi_Comic/Account/AccountInput.h"
#include "Morvi_Comic/Account/AuthErrorMessage.h"
#include "Morvi_Comic/Common/ErrorText.h"

#include <stdexcept>

namespace morvi {

namespace {

const char kFlowHeldProperty[] = "accountFlowHeld";

} // namespace

RegisterViewModel::RegisterViewModel(QObject* parent)
    : QObject(parent)
{
}

RegisterViewModel::RegisterViewModel(AuthManager* authManager, QObject* parent)
    : QObject(parent)
    , m_authManager(authManager)
{
}

RegisterViewModel::~RegisterViewModel()
{
    if (m_flowHeld && m_appContext)
        m_appContext->setProperty(kFlowHeldProperty, false);
}

void RegisterViewModel::setAuthManager(AuthManager* authManager)
{
    if (m_authManager == authManager)
        return;
    m_authManager = authManager;
    Q_EMIT authManagerChanged();
}

void RegisterViewModel::setAppContext(QObject* appContext)
{
    if (m_appContext == appContext)
        return;
    if (m_flowHeld && m_appContext)
        m_appContext->setProperty(kFlowHeldProperty, false);
    m_appContext = appContext;
    if (m_flowHeld && m_appContext)
        m_appContext->setProperty(kFlowHeldProperty, true);
    Q_EMIT appContextChanged();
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
    if (username.isEmpty())
        return std::nullopt;
    const qsizetype length = account::graphemeCount(username);
    if (length <= 2)
        return account::text(QT_TRANSLATE_NOOP("Morvi", "Username must be at least 3 characters."));
    if (length >= 31)
        return account::text(QT_TRANSLATE_NOOP("Morvi", "Username must be at most 30 characters."));
    if (!account::isWellFormedUsername(username))
        return account::text(QT_TRANSLATE_NOOP("Morvi",
            "Username must start with a letter and contain only letters, numbers, underscores, dashes, or dots."));
    return std::nullopt;
}

std::optional<QString> RegisterViewModel::displayNameError() const
{
    const QString displayName = account::trimmedSpacesAndTabs(m_displayName);
    if (displayName.isEmpty())
        return std::nullopt;
    const qsizetype length = account::graphemeCount(displayName);
    if (length == 1)
        return account::text(QT_TRANSLATE_NOOP("Morvi", "Display name must be at least 2 characters."));
    if (length >= 21)
        return account::text(QT_TRANSLATE_NOOP("Morvi", "Display name must be at most 20 characters."));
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
    if (m_appContext)
        m_appContext->setProperty(kFlowHeldProperty, held);
    Q_EMIT flowHeldChanged();
}

QCoro::Task<void> RegisterViewModel::registerAccount()
{
    if (m_isLoading || m_recoveryCodes)
        co_return;
    if (!canSubmit()) {
        setErrorMessage(account::text(QT_TRANSLATE_NOOP("Morvi", "Please fix the errors above.")));
        co_return;
    }
    setErrorMessage(std::nullopt);
    setLoading(true);

    // Taken now: the fields stay editable while the requests run, and the sign-in must use the
    // credentials the account was created with.
    const QString username = account::trimmedSpacesAndTabs(m_username);
    const QString displayName = account::trimmedSpacesAndTabs(m_displayName);
    const QString password = m_password;
    const QPointer<RegisterViewModel> self(this);
    const QPointer<AuthManager> manager = m_authManager;

    std::exception_ptr failure;
    try {
        if (!manager)
            throw std::logic_error("registration without a session manager");
        const RegisterData created = co_await manager->registerAccount(username, password, displayName);
        if (!self)
            co_return;
        // Held before the sign-in starts, so the session turning authenticated cannot take the
        // codes away.
        setFlowHeld(true);
        setRecoveryCodes(QStringList(created.recoveryCodes));
        if (!manager)
            throw std::logic_error("the session manager went away");
        (void)co_await manager->login(username, password, true);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        std::optional<QString> message;
        try {
            std::rethrow_exception(failure);
        } catch (const APIError& error) {
            message = error.kind() == APIError::Kind::Conflict
                ? account::text(QT_TRANSLATE_NOOP("Morvi", "Username is already taken."))
                : morvi::errorMessage(error);
        } catch (...) {
            message = morvi::errorMessage(std::current_exception());
        }
        setErrorMessage(std::move(message));
    } else {
        setSignedIn(true);
    }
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
    if (m_clipboard && m_recoveryCodes)
        m_clipboard->setText(joinedCodes(*m_recoveryCodes));
}

void RegisterViewModel::continueToApp()
{
    setFlowHeld(false);
}

void RegisterViewModel::leave()
{
    setFlowHeld(false);
}

} // namespace morvi
