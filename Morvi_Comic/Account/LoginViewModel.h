#pragma once

// The sign-in screen's state. A successful sign-in changes the session state and nothing here:
// whoever watches the session takes the reader on from there.

#include "MorviKit/Core/Guard.h"
#include "MorviKit/Session/AuthManager.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

Q_MOC_INCLUDE("Morvi_Comic/Account/AccountServices.h")

namespace morvi {

class AccountServices;

class LoginViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    /// How QML hands over the session manager; C++ passes the manager itself.
    Q_PROPERTY(morvi::AccountServices* services READ services WRITE setServices NOTIFY servicesChanged FINAL)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged FINAL)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged FINAL)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged FINAL)
    /// Empty while there is nothing to show.
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged FINAL)
    Q_PROPERTY(bool hasErrorMessage READ hasErrorMessage NOTIFY errorMessageChanged FINAL)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY canSubmitChanged FINAL)

public:
    explicit LoginViewModel(QObject* parent = nullptr);
    /// The manager is shared, not owned.
    explicit LoginViewModel(AuthManager* authManager, QObject* parent = nullptr);

    AuthManager* authManager() const { return m_authManager; }
    AccountServices* services() const { return m_services; }
    void setServices(AccountServices* services);

    QString username() const { return m_username; }
    void setUsername(const QString& username);
    QString password() const { return m_password; }
    void setPassword(const QString& password);

    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    bool hasErrorMessage() const { return m_errorMessage.has_value(); }

    /// A username that is not blank once spaces and tabs are trimmed, and any password that is
    /// not empty (spaces count).
    bool canSubmit() const;

    /// Signs in with the trimmed username and the password as typed. Never throws: every outcome
    /// ends in the fields. Does nothing while an attempt runs, like the disabled button.
    QCoro::Task<void> login();

    /// The button and the password field's Done key: starts login() and returns.
    Q_INVOKABLE void submit();

Q_SIGNALS:
    void servicesChanged();
    void usernameChanged();
    void passwordChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    void canSubmitChanged();

private:
    void setLoading(bool loading);
    void setErrorMessage(std::optional<QString> message);
    void updateCanSubmit();

    AccountServices* m_services = nullptr;
    AuthManager* m_authManager = nullptr;
    QString m_username;
    QString m_password;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    bool m_canSubmit = false;
    Generation m_generation;
};

} // namespace morvi
