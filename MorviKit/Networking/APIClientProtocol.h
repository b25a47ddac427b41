#pragma once

// What every caller of the service holds. `request<P>()` and `uploadMultipart<P>()` hand back the
// reply envelope's `data` decoded as P, or throw APIError.
//
// Virtual functions cannot be templates, so implementations provide the exchange itself
// (`requestData`/`uploadMultipartData`: the body of a 2xx reply, or an APIError) and decoding the
// payload happens here, the same way for the real client and for test fakes.

#include "MorviKit/Networking/APIEndpoint.h"
#include "MorviKit/Networking/APIError.h"
#include "MorviKit/Records/APIResponse.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace morvi {

/// Decodes the body of a 2xx reply as an envelope of P and returns its payload.
template <typename P>
P decodePayload(const QByteArray& body)
{
    std::optional<P> data;
    try {
        data = decodeEnvelope<P>(body).data;
    } catch (const DecodingError& error) {
        throw APIError::decodingError(error.message());
    }
    if (!data)
        throw APIError::decodingError(QStringLiteral("Response data is nil"));
    return std::move(*data);
}

class APIClientProtocol {
public:
    virtual ~APIClientProtocol() = default;

    template <typename P>
    QCoro::Task<P> request(APIEndpoint endpoint)
    {
        const QByteArray body = co_await requestData(std::move(endpoint));
        co_return decodePayload<P>(body);
    }

    template <typename P>
    QCoro::Task<P> uploadMultipart(QString path, QByteArray fileData, QString fieldName, QString filename, QString mimeType)
    {
        const QByteArray body = co_await uploadMultipartData(std::move(path), std::move(fileData),
            std::move(fieldName), std::move(filename), std::move(mimeType));
        co_return decodePayload<P>(body);
    }

    /// One call of the service ending in the body bytes of a 2xx reply; anything else throws.
    virtual QCoro::Task<QByteArray> requestData(APIEndpoint endpoint) = 0;
    virtual QCoro::Task<QByteArray> uploadMultipartData(QString path, QByteArray fileData, QString fieldName,
        QString filename, QString mimeType) = 0;
};

} // namespace morvi
