/*
 * Sits between cpp-httplib and the request handlers: it rebuilds what the client sent, reads
 * parameters and JSON fields strictly, and writes replies in one JSON envelope.
 * wire::prepareForBody has to run after the headers are parsed and before the body is read; it
 * alters some headers and leaves markers, which wire::headers and wire::contentTypes use to undo
 * the change for their callers. RequestContext splits the raw target itself, parses the query on
 * first use and keeps the result. Its readers report client mistakes by throwing HttpError, so a
 * value that is returned has passed its checks.
 */
#include "Http.h"

#include <QJsonDocument>
#include <QStringDecoder>

#include <httplib.h>

#include <cmath>

// The parameter has been moved from by the time m_what is built, so the member m_message is read
// instead. This relies on the class declaring m_message before m_what, because members are
// initialised in declaration order.
HttpError::HttpError(int status, QString message, QString code)
    : m_status(status)
    , m_message(std::move(message))
    , m_code(std::move(code))
    , m_what(m_message.toStdString())
{
}

// Success and error replies carry the same four keys, with null in the one that does not apply, so
// a client can read either without testing for missing keys.
QByteArray successEnvelope(int status, const QString& message, const QJsonValue& data)
{
    QJsonObject envelope{
        {QStringLiteral("statusCode"), status},
        {QStringLiteral("message"), message},
        {QStringLiteral("data"), data},
        {QStringLiteral("error"), QJsonValue::Null},
    };
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

// The message appears twice, at the top level and as error.details. An empty code is sent as null,
// not as an empty string.
QByteArray errorEnvelope(int status, const QString& message, const QString& code)
{
    QJsonObject error{
        {QStringLiteral("code"), code.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(code)},
        {QStringLiteral("details"), message},
    };
    QJsonObject envelope{
        {QStringLiteral("statusCode"), status},
        {QStringLiteral("message"), message},
        {QStringLiteral("data"), QJsonValue::Null},
        {QStringLiteral("error"), error},
    };
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

void writeJson(httplib::Response& res, int status, const QByteArray& body)
{
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(body.constData(), size_t(body.size()), "application/json; charset=utf-8");
}

// Plus signs must be replaced before percent decoding: "a+b%2Bc" becomes "a b+c", while the other
// order would also turn the encoded plus into a space.
QByteArray decodeQueryComponent(const QByteArray& raw, bool plusIsSpace)
{
    QByteArray text = raw;
    if (plusIsSpace)
        text.replace('+', ' ');
    return QByteArray::fromPercentEncoding(text);
}

namespace wire {

namespace {

// These two names mark what prepareForBody changed. They travel inside the request's own header
// map, so wire::headers has to filter them out again.
const char* const kImpliedEmptyBody = "X-Morvi-Implied-Empty-Body";
const char* const kSetAsideContentType = "X-Morvi-Set-Aside-Content-Type";
const char* const kOpaque = "application/octet-stream";

bool carriesBody(const std::string& method)
{
    // The methods for which cpp-httplib reads a body.
    return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE" || method == "PRI";
}

} // namespace

// Call this once per request: a second call would erase the markers of the first, and the altered
// headers would then pass as the client's own.
void prepareForBody(httplib::Request& req)
{
    // A client may not smuggle the listener's own markers in.
    req.headers.erase(kImpliedEmptyBody);
    req.headers.erase(kSetAsideContentType);

    // In HTTP/1.1 a request with neither header has an empty body. Writing that out as a length of
    // 0 tells the library there is nothing to read, and the marker lets headers() hide the added
    // line.
    if (carriesBody(req.method) && !req.has_header("Content-Length") && !req.has_header("Transfer-Encoding")) {
        req.set_header("Content-Length", "0");
        req.set_header(kImpliedEmptyBody, "1");
    }

    // The library parses multipart/form-data itself instead of leaving the raw bytes in the body.
    // One matching value among repeated Content-Type headers is enough to set them all aside,
    // whatever its letter case.
    bool multipart = false;
    const auto types = req.headers.equal_range("Content-Type");
    for (auto it = types.first; it != types.second; ++it)
        multipart = multipart || QByteArray::fromStdString(it->second).trimmed().toLower().startsWith("multipart/");
    if (!multipart)
        return;
    // The values are copied first because erasing the headers invalidates the iterators in
    // `types`.
    std::vector<std::string> sent;
    for (auto it = types.first; it != types.second; ++it)
        sent.push_back(it->second);
    req.headers.erase("Content-Type");
    for (const std::string& value : sent)
        req.headers.emplace(kSetAsideContentType, value);
    // set_header on a request adds an entry and replaces none, so the old Content-Type values have
    // to be gone by now.
    req.set_header("Content-Type", kOpaque);
}

QList<QPair<QByteArray, QByteArray>> headers(const httplib::Request& req)
{
    // Both markers are looked up before the loop, since whether to drop Content-Length or
    // Content-Type depends on another entry that may come later.
    const bool impliedLength = req.has_header(kImpliedEmptyBody);
    const bool setAside = req.has_header(kSetAsideContentType);
    QList<QPair<QByteArray, QByteArray>> out;
    for (const auto& [name, value] : req.headers) {
        // httplib adds these itself; they were not on the wire.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
            continue;
        const auto is = [&name](const char* other) { return QByteArray::fromStdString(name).compare(other, Qt::CaseInsensitive) == 0; };
        if (is(kImpliedEmptyBody) || (impliedLength && is("Content-Length")) || (setAside && is("Content-Type")))
            continue;
        // The set-aside values return under their real name, while the opaque type put in their
        // place was skipped above.
        out.append({is(kSetAsideContentType) ? QByteArray("Content-Type") : QByteArray::fromStdString(name),
                    QByteArray::fromStdString(value)});
    }
    return out;
}

// Returns every value as sent, repeats included, so that the caller can decide whether more than
// one is acceptable.
QList<QByteArray> contentTypes(const httplib::Request& req)
{
    const char* name = req.has_header(kSetAsideContentType) ? kSetAsideContentType : "Content-Type";
    QList<QByteArray> out;
    const auto range = req.headers.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
        out.append(QByteArray::fromStdString(it->second));
    return out;
}

} // namespace wire

namespace {

// `what` names the offending part in the message. Bad bytes are refused rather than replaced by
// U+FFFD, which would let different inputs turn into the same text.
QString strictUtf8(const QByteArray& bytes, const char* what)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw HttpError::badRequest(QStringLiteral("%1 is not valid UTF-8").arg(QLatin1String(what)));
    return text;
}

} // namespace

RequestContext::RequestContext(const httplib::Request& req, QString route, QStringList pathParams)
    : m_req(req)
    , m_route(std::move(route))
    , m_pathParams(std::move(pathParams))
{
    // The split is at the first question mark, so "/a?b=1?c" has the path "/a" and the query
    // "b=1?c". Both parts stay percent-encoded here.
    const QByteArray target = QByteArray::fromStdString(req.target);
    const qsizetype mark = target.indexOf('?');
    m_rawPath = mark < 0 ? target : target.left(mark);
    m_rawQuery = mark < 0 ? QByteArray() : target.mid(mark + 1);
}

// The parsed list is stored only when every piece has decoded, so after a failure the next call
// parses again and throws again. The returned reference points into this object and must not
// outlive it.
const QList<QueryItem>& RequestContext::query() const
{
    if (m_query)
        return *m_query;
    QList<QueryItem> items;
    if (!m_rawQuery.isEmpty()) {
        // Splitting comes before decoding, so an encoded "%26" or "%3D" stays part of its value.
        // "a" and "a=" both give an empty value, and "a=b=c" gives "b=c".
        for (const QByteArray& piece : m_rawQuery.split('&')) {
            if (piece.isEmpty())
                continue;
            const qsizetype eq = piece.indexOf('=');
            const QByteArray name = eq < 0 ? piece : piece.left(eq);
            const QByteArray value = eq < 0 ? QByteArray() : piece.mid(eq + 1);
            items.append({strictUtf8(decodeQueryComponent(name, true), "query name"),
                          strictUtf8(decodeQueryComponent(value, true), "query value")});
        }
    }
    m_query = std::move(items);
    return *m_query;
}

// A repeated name is an error here, even if both values are equal; parameters that may repeat are
// read with queryValues.
std::optional<QString> RequestContext::queryValue(const QString& name) const
{
    std::optional<QString> found;
    for (const QueryItem& item : query()) {
        if (item.name != name)
            continue;
        if (found)
            throw HttpError::badRequest(QStringLiteral("Query parameter %1 given more than once").arg(name));
        found = item.value;
    }
    return found;
}

// A parameter that is present but empty counts as missing.
QString RequestContext::requiredQuery(const QString& name) const
{
    const auto value = queryValue(name);
    if (!value || value->isEmpty())
        throw HttpError::badRequest(QStringLiteral("%1 is required").arg(name));
    return *value;
}

QStringList RequestContext::queryValues(const QString& name) const
{
    QStringList values;
    for (const QueryItem& item : query())
        if (item.name == name)
            values.append(item.value);
    return values;
}

// An absent parameter gives nothing, but "page=" is an error, because its value is present and
// empty. A minus sign is refused as well, so a negative `min` does not make negative input
// possible.
std::optional<qint64> RequestContext::queryInt(const QString& name, qint64 min, qint64 max) const
{
    const auto text = queryValue(name);
    if (!text)
        return std::nullopt;
    static const auto invalid = [](const QString& n, qint64 lo, qint64 hi) {
        return HttpError::badRequest(QStringLiteral("%1 must be an integer from %2 to %3").arg(n).arg(lo).arg(hi));
    };
    // Digits only: "+5", " 5" and "5.0" are client faults, not numbers.
    if (text->isEmpty() || text->size() > 18)
        throw invalid(name, min, max);
    for (QChar c : *text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw invalid(name, min, max);
    const qint64 value = text->toLongLong();
    if (value < min || value > max)
        throw invalid(name, min, max);
    return value;
}

QJsonObject RequestContext::jsonBody() const
{
    if (m_req.body.empty())
        throw HttpError::badRequest(QStringLiteral("A JSON body is required"));
    // The type must start the header value, which leaves room for a suffix such as ";
    // charset=utf-8". A missing header arrives as an empty array and fails here too.
    if (contentType().toLower().indexOf("application/json") != 0)
        throw HttpError::badRequest(QStringLiteral("Content-Type must be application/json"));
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(m_req.body), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw HttpError::badRequest(QStringLiteral("Malformed JSON body: %1").arg(parseError.errorString()));
    if (!doc.isObject())
        throw HttpError::badRequest(QStringLiteral("The JSON body must be an object"));
    return doc.object();
}

QByteArray RequestContext::contentType() const
{
    const QList<QByteArray> types = wire::contentTypes(m_req);
    if (types.size() > 1)
        throw HttpError::badRequest(QStringLiteral("Content-Type given more than once"));
    // value(0) gives an empty array when the list is empty, where at(0) would be out of range.
    return types.value(0);
}

// A missing key reads as undefined and fails the same test as a wrong type. An empty string
// passes, so callers that need text must check for it.
QString RequestContext::requiredString(const QJsonObject& body, const QString& key)
{
    const QJsonValue value = body.value(key);
    if (!value.isString())
        throw HttpError::badRequest(QStringLiteral("%1 is required and must be a string").arg(key));
    return value.toString();
}

// JSON null counts as absent, but any other type is an error rather than being ignored.
std::optional<QString> RequestContext::optionalString(const QJsonObject& body, const QString& key)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw HttpError::badRequest(QStringLiteral("%1 must be a string").arg(key));
    return value.toString();
}

// Range and type errors come from optionalInt; the message here is for a key that is missing or
// null.
qint64 RequestContext::requiredInt(const QJsonObject& body, const QString& key, qint64 min, qint64 max)
{
    const auto value = optionalInt(body, key, min, max);
    if (!value)
        throw HttpError::badRequest(QStringLiteral("%1 is required and must be an integer").arg(key));
    return *value;
}

std::optional<qint64> RequestContext::optionalInt(const QJsonObject& body, const QString& key, qint64 min, qint64 max)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const double d = value.toDouble();
    // Doubles hold integers exactly up to 2^53; anything beyond is refused, not rounded.
    if (!value.isDouble() || !std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9007199254740992.0 || d < double(min) || d > double(max))
        throw HttpError::badRequest(QStringLiteral("%1 must be an integer from %2 to %3").arg(key).arg(min).arg(max));
    return value.toInteger();
}
