#pragma once

// The password reset in three steps: the username and a recovery code (checked on the device
// only), the new password (checked on the device, then sent in one request), and success. It
// talks to the service directly and never signs the reader in.

#include "MorviKit/Core/Guard.h"
#include "MorviKit/Networking/APIClientProtocol.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

Q_MOC_INCLUDE("Morvi_Comic/Account/AccountServices.h")

namespace morvi {

class AccountServices;

class ForgotPasswordViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    /// How QML hands over the app's client; C++ passes the client itself.
    Q_PROPERTY(morvi::AccountServices* services READ services WRITE setServices NOTIFY servicesChanged FINAL)
    Q_PROPERTY(Step step READ step NOTIFY stepChanged FINAL)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged FINAL)
    Q_PROPERTY(QString recoveryCode READ recoveryCode WRITE setRecoveryCode NOTIFY recoveryCodeChanged FINAL)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY newPasswordChanged FINAL)
    Q_PROPERTY(QString confirmNewPassword READ confirmNewPassword WRITE setConfirmNewPassword NOTIFY confirmNewPasswordChanged FINAL)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged FINAL)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged FINAL)
    Q_PROPERTY(bool hasErrorMessage READ hasErrorMessage NOTIFY errorMessageChanged FINAL)
    Q_PROPERTY(bool canProceed READ canProceed NOTIFY credentialsChanged FINAL)
    Q_PROPERTY(QString newPasswordError READ newPasswordErrorText NOTIFY newPasswordsChanged FINAL)
    Q_PROPERTY(QString confirmPasswordError READ confirmPasswordErrorText NOTIFY newPasswordsChanged FINAL)
    /// The first of the two messages that has something to say.
    Q_PROPERTY(QString validationMessage READ validationMessage NOTIFY newPasswordsChanged FINAL)
    Q_PROPERTY(bool canReset READ canReset NOTIFY newPasswordsChanged FINAL)

public:
    enum class Step { EnterCredentials, EnterNewPassword, Success };
    Q_ENUM(Step)

    explicit ForgotPasswordViewModel(QObject* parent = nullptr);
    explicit ForgotPasswordViewModel(std::shared_ptr<APIClientProtocol> apiClient, QObject* parent = nullptr);

    AccountServices* services() const { return m_services; }
    /// Takes the API client from `services`.
    void setServices(AccountServices* services);

    Step step() const { return m_step; }
    QString username() const { return m_username; }
    void setUsername(const QString& value);
    QString recoveryCode() const { return m_recoveryCode; }
    void setRecoveryCode(const QString& value);
    QString newPassword() const { return m_newPassword; }
    void setNewPassword(const QString& value);
    QString confirmNewPassword() const { return m_confirmNewPassword; }
    void setConfirmNewPassword(const QString& value);

    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    bool hasErrorMessage() const { return m_errorMessage.has_value(); }

    bool canProceed() const;
    std::optional<QString> newPasswordError() const;
    std::optional<QString> confirmPasswordError() const;
    QString newPasswordErrorText() const { return newPasswordError().value_or(QString()); }
    QString confirmPasswordErrorText() const { return confirmPasswordError().value_or(QString()); }
    QString validationMessage() const;
    bool canReset() const;

    /// Moves on to the new password when both credentials are filled in; sends nothing.
    Q_INVOKABLE void proceedToNewPassword();

    /// Sends the reset. Never throws: every failure ends in errorMessage. Does nothing while a
    /// reset runs, like the disabled button.
    QCoro::Task<void> resetPassword();
    /// The button and the confirmation field's Done key: starts resetPassword() and returns.
    Q_INVOKABLE void submitReset();

Q_SIGNALS:
    void servicesChanged();
    void stepChanged();
    void usernameChanged();
    void recoveryCodeChanged();
    void newPasswordChanged();
    void confirmNewPasswordChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    void credentialsChanged();
    void newPasswordsChanged();

private:
    void setStep(Step step);
    void setLoading(bool loading);
    void setErrorMessage(std::optional<QString> message);

    std::shared_ptr<APIClientProtocol> m_apiClient;
    AccountServices* m_services = nullptr;
    Step m_step = Step::EnterCredentials;
    QString m_username;
    QString m_recoveryCode;
    QString m_newPassword;
    QString m_confirmNewPassword;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    Generation m_generation;
};

} // namespace morvi
