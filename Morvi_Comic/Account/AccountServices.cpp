/*
 * Holds the account screens' dependencies without calling them; the shared pointer keeps the API
 * client alive, while the session manager and gate are merely referenced.
 */
#include "Morvi_Comic/Account/AccountServices.h"

#include "MorviKit/Networking/APIClientProtocol.h"
#include "MorviKit/Session/AuthManager.h"

namespace morvi {

AccountServices::AccountServices(AuthManager& authManager, std::shared_ptr<APIClientProtocol> apiClient,
    AccountFlowGate* gate, QObject* parent)
    : QObject(parent)
    , m_authManager(authManager)
    , m_apiClient(std::move(apiClient))
    , m_gate(gate)
{
}

AccountServices::~AccountServices() = default;

} // namespace morvi
