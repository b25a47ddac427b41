#pragma once

// The one thing every service operation does: send one endpoint through the shared client and
// hand back the decoded payload, errors untouched.

#include "MorviKit/Networking/APIClientProtocol.h"

#include <memory>

namespace morvi::services {

/// The client travels by value into the coroutine frame, so it stays alive until the reply is
/// in even if the service that started the call is gone by then. Does what
/// APIClientProtocol::request<P> does, in this one coroutine: a coroutine per payload type is
/// most of what a service file costs to compile, and awaiting request<P> made it two.
template <typename P>
QCoro::Task<P> send(std::shared_ptr<APIClientProtocol> client, APIEndpoint endpoint)
{
    const QByteArray body = co_await client->requestData(std::move(endpoint));
    co_return decodePayload<P>(body);
}

} // namespace morvi::services
