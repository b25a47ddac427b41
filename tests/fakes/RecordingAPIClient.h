#pragma once

// A client that sends nothing: it records each endpoint (and each multipart upload) it is given
// and answers with scripted reply bytes or an error, through the same RecordedCall as the service
// fakes. The payload is decoded by APIClientProtocol exactly as for the real client.
//
//     auto client = std::make_shared<RecordingAPIClient>();
//     client->requestDataCalls.answer(RecordingAPIClient::envelope(R"({"bio":"hi"})"));
//     client->requestDataCalls.failWith(APIError::unauthorized());

#include "MorviKit/Networking/APIClientProtocol.h"
#include "fakes/RecordedCall.h"

namespace morvi::test {

class RecordingAPIClient final : public APIClientProtocol {
public:
    RecordedCall<QByteArray(APIEndpoint)> requestDataCalls;
    /// path, file data, field name, file name, media type
    RecordedCall<QByteArray(QString, QByteArray, QString, QString, QString)> uploadCalls;

    QCoro::Task<QByteArray> requestData(APIEndpoint endpoint) override
    {
        return requestDataCalls(std::move(endpoint));
    }
    QCoro::Task<QByteArray> uploadMultipartData(QString path, QByteArray fileData, QString fieldName,
        QString filename, QString mimeType) override
    {
        return uploadCalls(std::move(path), std::move(fileData), std::move(fieldName), std::move(filename),
            std::move(mimeType));
    }

    /// Every endpoint sent so far, in order.
    QList<APIEndpoint> endpoints() const
    {
        QList<APIEndpoint> out;
        for (const auto& call : requestDataCalls.calls())
            out.append(std::get<0>(call));
        return out;
    }

    /// A 2xx reply body: the service's envelope around `dataJson`.
    static QByteArray envelope(const QByteArray& dataJson)
    {
        return R"({"statusCode":200,"message":"ok","data":)" + dataJson + "}";
    }
};

} // namespace morvi::test
