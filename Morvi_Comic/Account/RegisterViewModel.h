#pragma once

// The registration screen's state: four fields checked as they are typed, the account created
// through the session manager, the recovery codes it hands out, and the sign-in that follows.
//
// The sign-in makes the session authenticated, which would replace the account flow at once and
// take the recovery codes off the screen before anyone could read them. So from the moment the
// codes arrive the view model holds the flow (through the account flow's gate) until the reader
// continues or leaves the screen.

#include "Morvi_Comic/Account/AccountFlowGate.h"
#include "Morvi_Comic/Account/ClipboardWriter.h"

#include "MorviKit/Core/Guard.h"
#include "MorviKit/Session/AuthManager.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

Q_MOC_INCLUDE("Morvi_Comic/Account/AccountServices.h")

namespace morvi {

class AccountServices;

class RegisterViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    /// How QML hands over the session manager and the gate; C++ passes them one by one.
    Q_PROPERTY(morvi::AccountServices* services READ services WRITE setServices NOTIFY servicesChanged FINAL)

    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged FINAL)
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY displayNameChanged FINAL)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged FINAL)
    Q_PROPERTY(QString confirmPassword READ confirmPassword WRITE setConfirmPassword NOTIFY confirmPasswordChanged FINAL)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged FINAL)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged FINAL)
    Q_PROPERTY(bool hasErrorMessage READ hasErrorMessage NOTIFY errorMessageChanged FINAL)
    Q_PROPERTY(QStringList recoveryCodes READ recoveryCodeList NOTIFY recoveryCodesChanged FINAL)
    Q_PROPERTY(bool hasRecoveryCodes READ hasRecoveryCodes NOTIFY recoveryCodesChanged FINAL)
    /// The sign-in after registration went through and the session is still signed in; the reader
    /// may continue. Follows the live session: signed out since (for good or only for now, as in an
    /// outage while coming to the front), it turns false and the screen leads back to sign-in.
    Q_PROPERTY(bool signedIn READ isSignedIn NOTIFY signedInChanged FINAL)
    Q_PROPERTY(bool flowHeld READ isFlowHeld NOTIFY flowHeldChanged FINAL)

    // Empty means nothing to say.
    Q_PROPERTY(QString usernameError READ usernameErrorText NOTIFY validationChanged FINAL)
    Q_PROPERTY(QString displayNameError READ displayNameErrorText NOTIFY validationChanged FINAL)
    Q_PROPERTY(QString passwordError READ passwordErrorText NOTIFY validationChanged FINAL)
    Q_PROPERTY(QString confirmPasswordError READ confirmPasswordErrorText NOTIFY validationChanged FINAL)
    /// The first of the four messages that has something to say; only that one is shown.
    Q_PROPERTY(QString validationMessage READ validationMessage NOTIFY validationChanged FINAL)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY validationChanged FINAL)

public:
    explicit RegisterViewModel(QObject* parent = nullptr);
    explicit RegisterViewModel(AuthManager* authManager, QObject* parent = nullptr);
    /// Gives up a hold it still has.
    ~RegisterViewModel() override;

    AuthManager* authManager() const { return m_authManager; }
    AccountServices* services() const { return m_services; }
    /// Takes the session manager and the gate from `services`.
    void setServices(AccountServices* services);
    /// What keeps the account flow on screen; may be null. A hold moves to the new gate.
    AccountFlowGate* gate() const { return m_gate; }
    void setGate(AccountFlowGate* gate);
    /// The system clipboard unless a test puts another in; must outlive the view model.
    void setClipboard(ClipboardWriter* clipboard) { m_clipboard = clipboard; }

    QString username() const { return m_username; }
    void setUsername(const QString& value);
    QString displayName() const { return m_displayName; }
    void setDisplayName(const QString& value);
    QString password() const { return m_password; }
    void setPassword(const QString& value);
    QString confirmPassword() const { return m_confirmPassword; }
    void setConfirmPassword(const QString& value);

    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    bool hasErrorMessage() const { return m_errorMessage.has_value(); }
    const std::optional<QStringList>& recoveryCodes() const { return m_recoveryCodes; }
    QStringList recoveryCodeList() const { return m_recoveryCodes.value_or(QStringList()); }
    bool hasRecoveryCodes() const { return m_recoveryCodes.has_value(); }
    bool isSignedIn() const { return m_signedIn; }
    bool isFlowHeld() const { return m_flowHeld; }

    std::optional<QString> usernameError() const;
    std::optional<QString> displayNameError() const;
    std::optional<QString> passwordError() const;
    std::optional<QString> confirmPasswordError() const;
    QString usernameErrorText() const { return usernameError().value_or(QString()); }
    QString displayNameErrorText() const { return displayNameError().value_or(QString()); }
    QString passwordErrorText() const { return passwordError().value_or(QString()); }
    QString confirmPasswordErrorText() const { return confirmPasswordError().value_or(QString()); }
    QString validationMessage() const;
    bool canSubmit() const;

    /// Registers with the trimmed username and display name, shows the codes, then signs in with
    /// the same username and the password as it was at submit. Never throws. Does nothing while
    /// an attempt runs or once the account exists.
    QCoro::Task<void> registerAccount();

    /// The button and the confirmation field's Done key: starts registerAccount() and returns.
    Q_INVOKABLE void submit();
    /// Puts every code on the clipboard, one per line, with no line break after the last.
    Q_INVOKABLE void copyAllCodes();
    /// The reader has the codes: the flow may give way to the signed-in app.
    Q_INVOKABLE void continueToApp();
    /// The reader leaves the screen: the hold ends with it.
    Q_INVOKABLE void leave();

    static QString joinedCodes(const QStringList& codes);

Q_SIGNALS:
    void servicesChanged();
    void usernameChanged();
    void displayNameChanged();
    void passwordChanged();
    void confirmPasswordChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    void recoveryCodesChanged();
    void signedInChanged();
    void flowHeldChanged();
    void validationChanged();

private:
    void setLoading(bool loading);
    void setErrorMessage(std::optional<QString> message);
    void setRecoveryCodes(std::optional<QStringList> codes);
    void setSignedIn(bool signedIn);
    void setAuthManager(AuthManager* authManager);
    void followSession();
    void setFlowHeld(bool held);

    AccountServices* m_services = nullptr;
    AuthManager* m_authManager = nullptr;
    AccountFlowGate* m_gate = nullptr;
    ClipboardWriter* m_clipboard = &SystemClipboardWriter::shared();

    QString m_username;
    QString m_displayName;
    QString m_password;
    QString m_confirmPassword;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    std::optional<QStringList> m_recoveryCodes;
    bool m_signedIn = false;
    bool m_registeredAndSignedIn = false; // the sign-in after registration went through
    bool m_flowHeld = false;
    Generation m_generation;
};

} // namespace morvi
