#pragma once

// The one thing every service operation does: send one endpoint through the shared client and
// hand back the decoded payload, errors untouched.

#include "MorviKit/Networking/APIClientProtocol.h"

#include <memory>

namespace morvi::services {

/// The client travels by value into the coroutine frame, so it stays alive until the reply is
/// in even if the service that started the call is gone by then.
template <typename P>
QCoro::Task<P> send(std::shared_ptr<APIClientProtocol> client, APIEndpoint endpoint)
{
    co_return co_await client->request<P>(std::move(endpoint));
}

} // namespace morvi::services
