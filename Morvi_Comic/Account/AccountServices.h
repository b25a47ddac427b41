#pragma once

// What the account screens work with, handed from the shell to QML in one typed piece: the
// session manager (sign-in and registration), the API client (the password reset talks to the
// service directly) and the gate the registration screen holds. The shell owns it and keeps it
// for as long as any account screen can exist.

#include "Morvi_Comic/Account/AccountFlowGate.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace morvi {

class APIClientProtocol;
class AuthManager;

class AccountServices final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the app")
public:
    /// `authManager` and `gate` must outlive this object; `gate` may be null (nothing to hold).
    AccountServices(AuthManager& authManager, std::shared_ptr<APIClientProtocol> apiClient, AccountFlowGate* gate,
        QObject* parent = nullptr);
    ~AccountServices() override;

    AuthManager& authManager() const { return m_authManager; }
    const std::shared_ptr<APIClientProtocol>& apiClient() const { return m_apiClient; }
    AccountFlowGate* gate() const { return m_gate; }

private:
    AuthManager& m_authManager;
    std::shared_ptr<APIClientProtocol> m_apiClient;
    AccountFlowGate* m_gate;
};

} // namespace morvi
