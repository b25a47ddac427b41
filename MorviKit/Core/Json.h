#pragma once

// Strict JSON reading and writing for the service's records.
//
// Replies are parsed once by simdjson into its flat tape and read straight from there: a record
// asks for its fields by name and only the fields it takes become QStrings. Every read checks
// the JSON type first and fails with the key that broke; nothing is turned into 0, "" or false.
// Paths are kept as a chain of stack nodes and only rendered into text when something fails.
//
// The reading keeps what Qt's reader does where records and callers rely on it: the last of
// duplicate keys wins, a leading byte-order mark is skipped, -0 reads as 0. It is stricter where
// Qt would hand back something other than what was sent: a number beyond 64 bits, a lone
// surrogate, a raw control character in a string, invalid UTF-8 or bytes after the value fail
// the reply with a message naming the problem.
//
// simdjson stays inside Json.cpp: this header is included by every record and service.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QtEndian>

#include <concepts>
#include <cstring>
#include <string>
#include <cstdint>
#include <memory>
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

class Document;

/// One value of a parsed reply; valid while its Document lives.
class Value {
public:
    enum class Type : quint8 { Null, Bool, Number, String, Array, Object };

    Value() = default;
    Type type() const;
    bool isNull() const;
    /// Nothing there: what a lookup of a missing key gives.
    bool isMissing() const { return m_document == nullptr; }

private:
    friend class Document;
    friend class ObjectReader;
    friend class ArrayReader;
    friend struct Access;
    Value(const Document* document, quint32 index) : m_document(document), m_index(index) { }

    const Document* m_document = nullptr;
    quint32 m_index = 0; // position on the parser's tape
};

const char* typeName(Value value);
[[noreturn]] void failType(const Path& path, const char* expected, Value got);

/// The scalar readers: the JSON type is checked first, then the value.
QString readString(Value value, const Path& path);
/// A number that is, exactly, a whole number within qint64, judged from the number as written:
/// 1.0 and 1e3 read as integers; 1.5, 4611686018427387903.5 and "1" fail.
qint64 readInteger(Value value, const Path& path);
/// readInteger() without failing: false when the value is no such number.
bool wholeNumber(Value value, qint64* out);
double readDouble(Value value, const Path& path);
bool readBool(Value value, const Path& path);

/// A parsed reply. Parsing buffers are kept per thread and released after a large reply.
class Document {
public:
    /// Parses bytes that must hold exactly one JSON value; throws DecodingError naming the
    /// problem otherwise.
    explicit Document(const QByteArray& bytes);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    Value root() const { return Value(this, 1); }

private:
    friend struct Access;
    struct Parse;
    std::unique_ptr<Parse> m_parse;
    const std::uint64_t* m_tape = nullptr;
    const std::uint8_t* m_strings = nullptr;
};

/// The reply as this reader sees it, in Qt's value types: the object or array at its root.
/// For comparing with other readers; throws DecodingError like Document.
QJsonValue readValue(const QByteArray& bytes);

/// A member name a record asks for, with its length and hash worked out by the compiler for a
/// literal, so a lookup neither measures nor hashes it.
struct Key {
    const char* name;
    quint32 size;
    quint32 hash;

    template <size_t N>
    consteval Key(const char (&key)[N]) // NOLINT: implicit, so records pass literals
        : name(key)
        , size(quint32(std::char_traits<char>::length(key)))
        , hash(hashOf(key, size))
    {
    }

    /// A name held in a buffer, measured and hashed when asked for.
    template <size_t N>
    Key(char (&key)[N]) // NOLINT
        : name(key)
        , size(quint32(std::strlen(key)))
        , hash(hashOf(key, size))
    {
    }

    /// The hash of a member name: every byte counts, eight at a time.
    static constexpr quint32 hashOf(const char* s, size_t n)
    {
        quint64 h = quint64(n) * 0x9E3779B97F4A7C15ull;
        if (n >= 8) {
            for (size_t i = 0; i + 8 < n; i += 8)
                h = mix(h, word(s + i, 8));
            h = mix(h, word(s + n - 8, 8)); // the last eight, overlapping the previous word
        } else if (n >= 4) {
            h = mix(h, word(s, 4) | (word(s + n - 4, 4) << 32));
        } else if (n > 0) {
            h = mix(h, quint64(quint8(s[0])) | quint64(quint8(s[n / 2])) << 8 | quint64(quint8(s[n - 1])) << 16);
        }
        return quint32(h >> 32);
    }

private:
    static constexpr quint64 mix(quint64 h, quint64 w)
    {
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
        return h ^ (h >> 31);
    }
    /// n (4 or 8) bytes as a little-endian word.
    static constexpr quint64 word(const char* s, size_t n)
    {
        if (!std::is_constant_evaluated()) {
            if (n == 8) {
                quint64 w;
                std::memcpy(&w, s, 8);
                return qFromLittleEndian(w);
            }
            quint32 w;
            std::memcpy(&w, s, 4);
            return qFromLittleEndian(w);
        }
        quint64 w = 0;
        for (size_t i = 0; i < n; ++i)
            w |= quint64(quint8(s[i])) << (8 * i);
        return w;
    }
};

class ObjectReader;

/// Reads values of types that are neither scalars, lists nor records (enumerations, lenient
/// counts): specialise with `static T decode(Value, const Path&)`.
template <typename T>
struct Decoder;

/// Records decode through `static T decode(const json::ObjectReader&)`.
template <typename T>
concept Record = requires(const ObjectReader& reader) {
    { T::decode(reader) } -> std::same_as<T>;
};

template <typename T>
T read(Value value, const Path& path);

/// Reads the members of one JSON object in the order the record asks for them. Of duplicate
/// keys the last one counts.
class ObjectReader {
public:
    /// Fails unless value is an object.
    ObjectReader(Value value, const Path& path);
    ~ObjectReader();
    ObjectReader(const ObjectReader&) = delete;
    ObjectReader& operator=(const ObjectReader&) = delete;

    const Path& path() const { return m_path; }

    /// Present, non-null and of the right type; anything else fails the record.
    template <typename T>
    T required(Key key) const
    {
        const Path child { &m_path, key.name };
        const Value value = find(key);
        if (value.isMissing())
            fail(child, QStringLiteral("is missing"));
        if (value.isNull())
            fail(child, QStringLiteral("is null"));
        return read<T>(value, child);
    }

    /// Missing or null reads as absent; a present value of the wrong type still fails.
    template <typename T>
    std::optional<T> optional(Key key) const
    {
        const Value value = find(key);
        if (value.isMissing() || value.isNull())
            return std::nullopt;
        const Path child { &m_path, key.name };
        return read<T>(value, child);
    }

    /// The lenient hook: missing or null takes the fallback; a wrong type still fails.
    template <typename T>
    T valueOr(Key key, T fallback) const
    {
        std::optional<T> value = optional<T>(key);
        return value ? std::move(*value) : std::move(fallback);
    }

    bool contains(Key key) const { return !find(key).isMissing(); }

    /// Every member by key, the last of duplicates winning; for objects keyed by data.
    QMap<QString, Value> members() const;

    /// The value of the member named key (ASCII), or a missing value.
    Value find(Key key) const;

private:
    Value m_object;
    quint32 m_count = 0; // members, duplicates included
    quint32 m_table = 0; // start of this object's key index in the thread's slab, if it has one
    quint32 m_tableSize = 0;
    const Path& m_path;
};

/// Walks the elements of one JSON array.
class ArrayReader {
public:
    /// Fails unless value is an array.
    ArrayReader(Value value, const Path& path);

    qsizetype size() const { return m_size; }
    /// The next element, or false at the end.
    bool next(Value* element);

private:
    const Document* m_document = nullptr;
    quint32 m_at = 0;
    quint32 m_end = 0;
    qsizetype m_size = 0;
};

namespace detail {
template <typename T>
struct IsList : std::false_type { };
template <typename T>
struct IsList<QList<T>> : std::true_type { };
template <typename T>
struct IsOptional : std::false_type { };
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type { };
} // namespace detail

template <typename T>
T read(Value value, const Path& path)
{
    if constexpr (std::is_same_v<T, QString>) {
        return readString(value, path);
    } else if constexpr (std::is_same_v<T, qint64>) {
        return readInteger(value, path);
    } else if constexpr (std::is_same_v<T, bool>) {
        return readBool(value, path);
    } else if constexpr (std::is_same_v<T, double>) {
        return readDouble(value, path);
    } else if constexpr (detail::IsList<T>::value) {
        using Element = typename T::value_type;
        ArrayReader array(value, path);
        T out;
        out.reserve(array.size());
        Value element;
        for (qsizetype i = 0; array.next(&element); ++i) {
            const Path at { &path, nullptr, i };
            if (element.isNull())
                fail(at, QStringLiteral("is null"));
            out.append(read<Element>(element, at));
        }
        return out;
    } else if constexpr (detail::IsOptional<T>::value) {
        if (value.isMissing() || value.isNull())
            return T {};
        return read<typename T::value_type>(value, path);
    } else if constexpr (Record<T>) {
        const ObjectReader reader(value, path);
        return T::decode(reader);
    } else {
        return Decoder<T>::decode(value, path);
    }
}

/// Decodes a whole document, whose root must be an object or an array, as T (a record or list).
template <typename T>
T decodeDocument(const QByteArray& bytes)
{
    const Document document(bytes);
    const Value root = document.root();
    const Value::Type type = root.type();
    if (type != Value::Type::Object && type != Value::Type::Array)
        throw DecodingError(QStringLiteral("The data is not a JSON object"));
    const Path path {};
    return read<T>(root, path);
}

/// Decodes bytes that must hold one JSON object as record T; notObject is the message for any
/// other root.
template <Record T>
T decodeObject(const QByteArray& bytes, const QString& notObject)
{
    const Document document(bytes);
    const Value root = document.root();
    if (root.type() != Value::Type::Object)
        throw DecodingError(notObject);
    const Path path {};
    return read<T>(root, path);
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
