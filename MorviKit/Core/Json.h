#pragma once

// Strict JSON reading and writing for the service's records.
//
// QJsonValue's toInt()/toString()/toBool() quietly turn a wrong type into 0, "" or false; these
// helpers check the JSON type first and fail with the key that broke. Paths are kept as a chain
// of stack nodes and only rendered into text when something fails, so the happy path allocates
// nothing extra.
//
// Finding a member by name is most of the cost of reading a record, so the reader remembers where
// each key was found and checks that position first (see ObjectReader::indexOf).

#include "MorviKit/Core/FastJson.h"

#include <QCborMap>
#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <concepts>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace morvi {

/// A reply or stored value that does not have the shape its record demands.
class DecodingError : public std::runtime_error {
public:
    explicit DecodingError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

namespace json {

/// One step of the path to the value being read: either an object key or an array index.
struct Path {
    const Path* parent = nullptr;
    const char* key = nullptr; // object member, or nullptr for an array element
    qsizetype index = -1;

    QString toString() const;
};

/// What an integer field expects, in decoding messages.
inline constexpr char kWholeNumber[] = "a whole number within 64 bits";

[[noreturn]] void fail(const Path& path, const QString& problem);
[[noreturn]] void failType(const Path& path, const char* expected, const QJsonValue& got);
const char* typeName(const QJsonValue& value);

/// A JSON number that is a whole number within qint64. 1.0 reads as 1; 1.5 and "1" fail.
bool wholeNumber(const QJsonValue& value, qint64* out);

class ObjectReader;

template <typename T>
struct Decoder; // specialised below for scalars, lists, optionals and records

/// Records decode through `static T decode(const json::ObjectReader&)`.
template <typename T>
concept Record = requires(const ObjectReader& reader) {
    { T::decode(reader) } -> std::same_as<T>;
};

template <typename T>
T decodeValue(const QJsonValue& value, const Path& path)
{
    return Decoder<T>::decode(value, path);
}

/// Reads a member or element where it lies in the parsed document. Same rules as decodeValue;
/// the common types skip building a QJsonValue, which costs a reference-count round trip on the
/// document for every string, array and object read.
template <typename T>
T decodeInPlace(QJsonValueConstRef value, const Path& path);

/// decodeInPlace() for a value whose type the caller has already read.
template <typename T>
T decodeMember(QJsonValueConstRef value, QJsonValue::Type type, const Path& path);

/// decodeInPlace() for a value of a document read by fast::Document.
template <typename T>
T decodeFast(const fast::Document& document, quint32 index, const Path& path);

/// Reads the members of one JSON object in the order the record asks for them.
class ObjectReader {
public:
    ObjectReader(const QJsonObject& object, const Path& path)
        : m_object(&object), m_keys(QCborMap::fromJsonObject(object)), m_path(path)
    {
    }

    ObjectReader(const fast::Document& document, quint32 index, const Path& path)
        : m_document(&document), m_index(index), m_path(path)
    {
    }

    /// The object as Qt's document model holds it; built on first use for a fast-read reply.
    const QJsonObject& object() const
    {
        if (m_object)
            return *m_object;
        if (!m_built)
            m_built = m_document->toJsonValue(m_index).toObject();
        return *m_built;
    }
    const Path& path() const { return m_path; }

    /// Present, non-null and of the right type; anything else fails the record.
    template <typename T>
    T required(const char* key) const
    {
        const Path child { &m_path, key };
        if (m_document) {
            const qint64 at = m_document->find(m_index, key);
            if (at < 0)
                fail(child, QStringLiteral("is missing"));
            if (m_document->node(quint32(at)).kind == fast::Kind::Null)
                fail(child, QStringLiteral("is null"));
            return decodeFast<T>(*m_document, quint32(at), child);
        }
        const qsizetype index = indexOf(key);
        if (index < 0)
            fail(child, QStringLiteral("is missing"));
        const QJsonValueConstRef value = (m_object->constBegin() + index).value();
        const QJsonValue::Type type = value.type();
        if (type == QJsonValue::Null)
            fail(child, QStringLiteral("is null"));
        return decodeMember<T>(value, type, child);
    }

    /// Missing or null reads as absent; a present value of the wrong type still fails.
    template <typename T>
    std::optional<T> optional(const char* key) const
    {
        if (m_document) {
            const qint64 at = m_document->find(m_index, key);
            if (at < 0 || m_document->node(quint32(at)).kind == fast::Kind::Null)
                return std::nullopt;
            const Path child { &m_path, key };
            return decodeFast<T>(*m_document, quint32(at), child);
        }
        const qsizetype index = indexOf(key);
        if (index < 0)
            return std::nullopt;
        const QJsonValueConstRef value = (m_object->constBegin() + index).value();
        const QJsonValue::Type type = value.type();
        if (type == QJsonValue::Null)
            return std::nullopt;
        const Path child { &m_path, key };
        return decodeMember<T>(value, type, child);
    }

    /// The lenient hook: missing or null takes the fallback; a wrong type still fails.
    template <typename T>
    T valueOr(const char* key, T fallback) const
    {
        std::optional<T> value = optional<T>(key);
        return value ? std::move(*value) : std::move(fallback);
    }

    bool contains(const char* key) const { return m_document ? m_document->find(m_index, key) >= 0 : indexOf(key) >= 0; }

private:
    /// Position of the member named key, or -1 when there is none.
    qsizetype indexOf(const char* key) const;

    const QJsonObject* m_object = nullptr;
    QCborMap m_keys; // the same storage seen as CBOR, whose keys compare without a copy
    const fast::Document* m_document = nullptr; // set instead of m_object for a fast-read reply
    quint32 m_index = 0;
    mutable std::optional<QJsonObject> m_built;
    const Path& m_path;
};

template <>
struct Decoder<qint64> {
    static qint64 decode(const QJsonValue& value, const Path& path)
    {
        qint64 out = 0;
        if (!wholeNumber(value, &out))
            failType(path, kWholeNumber, value);
        return out;
    }
};

template <>
struct Decoder<double> {
    static double decode(const QJsonValue& value, const Path& path)
    {
        if (!value.isDouble())
            failType(path, "a number", value);
        return value.toDouble();
    }
};

template <>
struct Decoder<bool> {
    static bool decode(const QJsonValue& value, const Path& path)
    {
        if (!value.isBool())
            failType(path, "true or false", value);
        return value.toBool();
    }
};

template <>
struct Decoder<QString> {
    static QString decode(const QJsonValue& value, const Path& path)
    {
        if (!value.isString())
            failType(path, "a string", value);
        return value.toString();
    }
};

template <typename T>
struct Decoder<QList<T>> {
    static QList<T> decode(const QJsonValue& value, const Path& path)
    {
        if (!value.isArray())
            failType(path, "an array", value);
        return decodeArray(value.toArray(), path);
    }

    static QList<T> decodeArray(const QJsonArray& array, const Path& path)
    {
        QList<T> out;
        out.reserve(array.size());
        qsizetype i = 0;
        for (auto it = array.constBegin(), end = array.constEnd(); it != end; ++it, ++i) {
            const Path element { &path, nullptr, i };
            const QJsonValueConstRef item = *it;
            const QJsonValue::Type type = item.type();
            if (type == QJsonValue::Null)
                fail(element, QStringLiteral("is null"));
            out.append(decodeMember<T>(item, type, element));
        }
        return out;
    }
};

template <typename T>
struct Decoder<std::optional<T>> {
    static std::optional<T> decode(const QJsonValue& value, const Path& path)
    {
        if (value.isNull() || value.isUndefined())
            return std::nullopt;
        return decodeValue<T>(value, path);
    }
};

template <Record T>
struct Decoder<T> {
    static T decode(const QJsonValue& value, const Path& path)
    {
        if (!value.isObject())
            failType(path, "an object", value);
        const QJsonObject object = value.toObject();
        const ObjectReader reader(object, path);
        return T::decode(reader);
    }
};

namespace detail {
template <typename T>
struct IsList : std::false_type { };
template <typename T>
struct IsList<QList<T>> : std::true_type { };
} // namespace detail

template <typename T>
T decodeMember(QJsonValueConstRef value, QJsonValue::Type type, const Path& path)
{
    if constexpr (std::is_same_v<T, QString>) {
        if (type != QJsonValue::String)
            failType(path, "a string", value);
        return value.toString();
    } else if constexpr (std::is_same_v<T, qint64>) {
        // As wholeNumber(): two fallbacks agreeing proves the number is whole and within qint64.
        const qint64 a = value.toInteger(0);
        if (type != QJsonValue::Double || a != value.toInteger(1))
            failType(path, kWholeNumber, value);
        return a;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (type != QJsonValue::Bool)
            failType(path, "true or false", value);
        return value.toBool();
    } else if constexpr (std::is_same_v<T, double>) {
        if (type != QJsonValue::Double)
            failType(path, "a number", value);
        return value.toDouble();
    } else if constexpr (detail::IsList<T>::value) {
        if (type != QJsonValue::Array)
            failType(path, "an array", value);
        // Through QJsonValue: QJsonValueConstRef::toArray()/toObject() take a slower route in Qt 6.4.
        return Decoder<T>::decodeArray(QJsonValue(value).toArray(), path);
    } else if constexpr (Record<T>) {
        if (type != QJsonValue::Object)
            failType(path, "an object", value);
        const QJsonObject object = QJsonValue(value).toObject();
        const ObjectReader reader(object, path);
        return T::decode(reader);
    } else {
        return decodeValue<T>(QJsonValue(value), path);
    }
}

template <typename T>
T decodeInPlace(QJsonValueConstRef value, const Path& path)
{
    return decodeMember<T>(value, value.type(), path);
}

template <typename T>
T decodeFast(const fast::Document& document, quint32 index, const Path& path)
{
    const fast::Node& node = document.node(index);
    if constexpr (std::is_same_v<T, QString>) {
        if (node.kind != fast::Kind::String)
            failType(path, "a string", document.toJsonValue(index));
        return document.string(index);
    } else if constexpr (std::is_same_v<T, qint64>) {
        // Whole numbers written as reals (1.0, 1e3) were stored as integers, as Qt does.
        if (node.kind == fast::Kind::Integer)
            return node.integer;
        failType(path, kWholeNumber, document.toJsonValue(index));
    } else if constexpr (std::is_same_v<T, bool>) {
        if (node.kind != fast::Kind::True && node.kind != fast::Kind::False)
            failType(path, "true or false", document.toJsonValue(index));
        return node.kind == fast::Kind::True;
    } else if constexpr (std::is_same_v<T, double>) {
        if (node.kind == fast::Kind::Integer)
            return double(node.integer);
        if (node.kind != fast::Kind::Real)
            failType(path, "a number", document.toJsonValue(index));
        return node.real;
    } else if constexpr (detail::IsList<T>::value) {
        using Element = typename T::value_type;
        if (node.kind != fast::Kind::Array)
            failType(path, "an array", document.toJsonValue(index));
        T out;
        out.reserve(node.length);
        qsizetype i = 0;
        for (quint32 at = index + 1; at < node.end; at = document.node(at).end, ++i) {
            const Path element { &path, nullptr, i };
            if (document.node(at).kind == fast::Kind::Null)
                fail(element, QStringLiteral("is null"));
            out.append(decodeFast<Element>(document, at, element));
        }
        return out;
    } else if constexpr (Record<T>) {
        if (node.kind != fast::Kind::Object)
            failType(path, "an object", document.toJsonValue(index));
        const ObjectReader reader(document, index, path);
        return T::decode(reader);
    } else {
        // Values with readers of their own (enums, lenient counts) read the Qt value.
        return decodeValue<T>(document.toJsonValue(index), path);
    }
}

/// Parses bytes that must hold one JSON object or array; fails with the parser's reason.
QJsonValue parse(const QByteArray& bytes);

/// Decodes a whole document as T (a record, list or scalar).
template <typename T>
T decodeDocument(const QByteArray& bytes)
{
    const QJsonValue root = parse(bytes);
    const Path path {};
    return decodeValue<T>(root, path);
}

/// Decodes bytes that must hold one JSON object as record T. Plain replies are read without
/// Qt's document model; anything else goes through parse(), so results and messages are the same
/// either way. notObject is the message for a root that is an array.
template <Record T>
T decodeObject(const QByteArray& bytes, const QString& notObject)
{
    const Path root {};
    {
        fast::Document document;
        if (document.parse(bytes) && document.node(0).kind == fast::Kind::Object) {
            const ObjectReader reader(document, 0, root);
            return T::decode(reader);
        }
    }
    const QJsonValue value = parse(bytes);
    if (!value.isObject())
        throw DecodingError(notObject);
    return decodeValue<T>(value, root);
}

// ---- writing ----

/// Builds one JSON object; absent optionals leave no key at all (never null).
class ObjectWriter {
public:
    ObjectWriter& put(const char* key, const QString& value);
    ObjectWriter& put(const char* key, qint64 value);
    ObjectWriter& put(const char* key, int value) { return put(key, qint64(value)); }
    ObjectWriter& put(const char* key, double value);
    ObjectWriter& put(const char* key, bool value);
    ObjectWriter& put(const char* key, const QJsonValue& value);

    template <typename T>
    ObjectWriter& put(const char* key, const std::optional<T>& value)
    {
        if (value)
            put(key, *value);
        return *this;
    }

    QJsonObject object() const { return m_object; }

private:
    QJsonObject m_object;
};

/// Compact UTF-8 bytes of an object, as the service expects on the wire.
QByteArray toCompactBytes(const QJsonObject& object);

} // namespace json
} // namespace morvi
