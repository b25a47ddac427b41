#include "Http.h"

#include <QJsonDocument>
#include <QStringDecoder>

#include <httplib.h>

HttpError::HttpError(int status, QString message, QString code)
    : m_status(status)
    , m_message(std::move(message))
    , m_code(std::move(code))
    , m_what(m_message.toStdString())
{
}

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

QByteArray decodeQueryComponent(const QByteArray& raw, bool plusIsSpace)
{
    QByteArray text = raw;
    if (plusIsSpace)
        text.replace('+', ' ');
    return QByteArray::fromPercentEncoding(text);
}

namespace {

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
    const QByteArray target = QByteArray::fromStdString(req.target);
    const qsizetype mark = target.indexOf('?');
    m_rawPath = mark < 0 ? target : target.left(mark);
    m_rawQuery = mark < 0 ? QByteArray() : target.mid(mark + 1);
}

const QList<QueryItem>& RequestContext::query() const
{
    if (m_query)
        return *m_query;
    QList<QueryItem> items;
    if (!m_rawQuery.isEmpty()) {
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
    const std::string contentType = m_req.get_header_value("Content-Type");
    if (QByteArray::fromStdString(contentType).toLower().indexOf("application/json") != 0)
        throw HttpError::badRequest(QStringLiteral("Content-Type must be application/json"));
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(m_req.body), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw HttpError::badRequest(QStringLiteral("Malformed JSON body: %1").arg(parseError.errorString()));
    if (!doc.isObject())
        throw HttpError::badRequest(QStringLiteral("The JSON body must be an object"));
    return doc.object();
}

QString RequestContext::requiredString(const QJsonObject& body, const QString& key)
{
    const QJsonValue value = body.value(key);
    if (!value.isString())
        throw HttpError::badRequest(QStringLiteral("%1 is required and must be a string").arg(key));
    return value.toString();
}

std::optional<QString> RequestContext::optionalString(const QJsonObject& body, const QString& key)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw HttpError::badRequest(QStringLiteral("%1 must be a string").arg(key));
    return value.toString();
}
