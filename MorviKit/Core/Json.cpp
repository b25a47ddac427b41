#include "MorviKit/Core/Json.h"

#include <QJsonParseError>

#include <array>
#include <limits>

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
    // Only an integer field can be handed a number of the wrong kind (1.5, or beyond 64 bits).
    if (got.isDouble() && qstrcmp(expected, kWholeNumber) == 0)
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

namespace {

// Where each key was found last time, so the next object of the same kind is checked with one
// comparison instead of a search. Records ask with string literals, so the key's address and the
// object's size tell the kinds apart well enough; a wrong guess only costs the search it saves.
// What every lookup reads is kept apart from the rest, in a few cache lines.
struct KeyTag {
    const char* key = nullptr;
    qint32 size = -1;
    qint32 index = -1;
};

struct KeyName {
    static constexpr qsizetype kMaxKey = 31;

    QCborValue name; // the key as the object stores it, for the comparison
    char text[kMaxKey + 1] = {}; // the characters, in case the same address held another key before

    bool sameText(const char* key) const
    {
        const char* a = text;
        while (*a && *a == *key) {
            ++a;
            ++key;
        }
        return *a == *key;
    }
};

// Two ways per set: a page of comments asks for about fifty (key, size) pairs, and with a single
// way a few of them would keep evicting each other.
constexpr size_t kKeySets = 128;

struct KeyCache {
    std::array<std::array<KeyTag, 2>, kKeySets> tags;
    std::array<std::array<KeyName, 2>, kKeySets> names;
};

thread_local KeyCache t_keys;

} // namespace

qsizetype ObjectReader::indexOf(const char* key) const
{
    const qsizetype size = m_keys.size();
    quintptr h = quintptr(key) ^ (quintptr(size) << 12);
    h *= 0x9E3779B97F4A7C15ull;
    const size_t set = (h >> 40) % kKeySets;
    KeyCache& cache = t_keys;
    std::array<KeyTag, 2>& tags = cache.tags[set];
    std::array<KeyName, 2>& names = cache.names[set];

    int way = -1;
    for (int w = 0; w < 2; ++w) {
        if (tags[w].key == key && tags[w].size == size && names[w].sameText(key)) {
            way = w;
            break;
        }
    }
    if (way >= 0) {
        const qsizetype index = tags[way].index;
        if (index >= 0 && index < size && (m_keys.constBegin() + index).key() == names[way].name)
            return index;
    } else if (size <= std::numeric_limits<qint32>::max() && qstrlen(key) <= KeyName::kMaxKey) {
        // The older entry gives way.
        std::swap(tags[0], tags[1]);
        std::swap(names[0], names[1]);
        way = 0;
        tags[0] = { key, qint32(size), -1 };
        qstrcpy(names[0].text, key);
        names[0].name = QCborValue(QLatin1StringView(key));
    }
    // Qt keeps JSON object members sorted by key, so QJsonObject's binary search finds it.
    const auto it = m_object->constFind(QLatin1StringView(key));
    const qsizetype index = it == m_object->constEnd() ? -1 : it - m_object->constBegin();
    if (way >= 0)
        tags[way].index = qint32(index);
    return index;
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
