#include "MorviKit/Core/Json.h"

#include <QJsonParseError>

namespace morvi {

DecodingError::DecodingError(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

namespace json {

QString Path::toString() const
{
    QList<const Path*> chain;
    for (const Path* p = this; p; p = p->parent)
        chain.prepend(p);
    QString out;
    for (const Path* p : chain) {
        if (p->key) {
            if (!out.isEmpty())
                out += QLatin1Char('.');
            out += QLatin1String(p->key);
        } else if (p->index >= 0) {
            out += QStringLiteral("[%1]").arg(p->index);
        }
    }
    return out.isEmpty() ? QStringLiteral("(root)") : out;
}

void fail(const Path& path, const QString& problem)
{
    throw DecodingError(QStringLiteral("Key '%1' %2").arg(path.toString(), problem));
}

const char* typeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null: return "null";
    case QJsonValue::Bool: return "a boolean";
    case QJsonValue::Double: return "a number";
    case QJsonValue::String: return "a string";
    case QJsonValue::Array: return "an array";
    case QJsonValue::Object: return "an object";
    case QJsonValue::Undefined: return "missing";
    }
    return "unknown";
}

void failType(const Path& path, const char* expected, const QJsonValue& got)
{
    const char* actual = typeName(got);
    if (got.isDouble() && qstrcmp(expected, "a number") != 0)
        actual = "a number that is not a whole 64-bit integer";
    fail(path, QStringLiteral("expected %1 but found %2").arg(QLatin1String(expected), QLatin1String(actual)));
}

bool wholeNumber(const QJsonValue& value, qint64* out)
{
    if (!value.isDouble())
        return false;
    // toInteger() returns the fallback unless the number is integral and fits qint64, so two
    // different fallbacks agreeing proves it is whole (Qt keeps parsed integers exact).
    const qint64 a = value.toInteger(0);
    const qint64 b = value.toInteger(1);
    if (a != b)
        return false;
    *out = a;
    return true;
}

QJsonValue parse(const QByteArray& bytes)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodingError(QStringLiteral("The data is not valid JSON: %1 at offset %2")
                                .arg(error.errorString())
                                .arg(error.offset));
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    throw DecodingError(QStringLiteral("The data is not a JSON object"));
}

ObjectWriter& ObjectWriter::put(const char* key, const QString& value)
{
    m_object.insert(QLatin1String(key), value);
    return *this;
}

ObjectWriter& ObjectWriter::put(const char* key, qint64 value)
{
    m_object.insert(QLatin1String(key), value);
    return *this;
}

ObjectWriter& ObjectWriter::put(const char* key, double value)
{
    m_object.insert(QLatin1String(key), value);
    return *this;
}

ObjectWriter& ObjectWriter::put(const char* key, bool value)
{
    m_object.insert(QLatin1String(key), value);
    return *this;
}

ObjectWriter& ObjectWriter::put(const char* key, const QJsonValue& value)
{
    m_object.insert(QLatin1String(key), value);
    return *this;
}

QByteArray toCompactBytes(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace json
} // namespace morvi
