#pragma once

// The envelope every reply of the service arrives in.

#include "MorviKit/Core/Json.h"

#include <optional>

namespace morvi {

struct APIErrorDetail {
    std::optional<QString> code;
    std::optional<QString> details;

    static APIErrorDetail decode(const json::ObjectReader& r)
    {
        APIErrorDetail out;
        out.code = r.optional<QString>("code");
        out.details = r.optional<QString>("details");
        return out;
    }

    bool operator==(const APIErrorDetail&) const = default;
};

/// A payload without fields: any non-null JSON value decodes to it, so callers that only need to
/// know an operation succeeded can ask for it.
struct EmptyData {
    bool operator==(const EmptyData&) const = default;
};

namespace json {
template <>
struct Decoder<EmptyData> {
    static EmptyData decode(Value, const Path&) { return {}; }
};
} // namespace json

template <typename P>
struct APIResponse {
    qint64 statusCode = 0;
    QString message;
    std::optional<P> data;
    std::optional<APIErrorDetail> error;

    // Read in declared order: the first broken rule is the one reported.
    static APIResponse decode(const json::ObjectReader& r)
    {
        APIResponse out;
        out.statusCode = r.required<qint64>("statusCode");
        out.message = r.required<QString>("message");
        out.data = r.optional<P>("data");
        out.error = r.optional<APIErrorDetail>("error");
        return out;
    }

    bool operator==(const APIResponse&) const = default;
};

/// Decodes a reply body as an envelope of P; throws DecodingError, leaving nothing behind.
template <typename P>
APIResponse<P> decodeEnvelope(const QByteArray& body)
{
    return json::decodeObject<APIResponse<P>>(body, QStringLiteral("The reply is not a JSON object"));
}

// Each payload's envelope is decoded by code compiled once, in its record's source file, instead
// of again in every service and view model that asks for that payload. A record header declares
// it with MORVI_EXTERN_PAYLOAD; its source file compiles it with MORVI_INSTANTIATE_PAYLOAD.
#define MORVI_EXTERN_PAYLOAD(P) extern template APIResponse<P> decodeEnvelope<P>(const QByteArray&);
#define MORVI_INSTANTIATE_PAYLOAD(P) template APIResponse<P> decodeEnvelope<P>(const QByteArray&);

MORVI_EXTERN_PAYLOAD(EmptyData)

} // namespace morvi
