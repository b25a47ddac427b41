#include "MorviKit/Core/Json.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <simdjson.h>

#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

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
            out += QString::fromUtf8(p->key);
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

namespace {

// The deepest nesting Qt's reader takes; simdjson is given a little more room so that this
// limit, checked on the tape, is the one that decides.
constexpr int kMaxNesting = 1024;
constexpr size_t kParserDepth = kMaxNesting + 8;

// A parser keeps buffers of the size of the largest reply it has read. Beyond this they are
// given back once the reply is decoded, so one large reply does not hold memory for good.
constexpr size_t kKeepCapacity = size_t(1) << 20;

// Objects with more members than this get a hash index, so a lookup does not walk them.
constexpr quint32 kLinearMembers = 4;

// Tape entries (simdjson's documented tape format): the type in the top byte, a payload below.
enum : char {
    kRoot = 'r', kObject = '{', kObjectEnd = '}', kArray = '[', kArrayEnd = ']', kString = '"',
    kInt64 = 'l', kUint64 = 'u', kDouble = 'd', kTrue = 't', kFalse = 'f', kNull = 'n',
};

struct Slot {
    quint32 key = 0; // tape index of the member's key; 0 for an empty slot
    quint32 hash = 0;
};

/// Equal short strings of one reply become one shared QString: a page of comics names the same
/// few categories, tags, languages and dates again and again, and a page of comments the same
/// target and the same few users. Sharing them spares an allocation and a conversion for each
/// repeat, and the memory of every copy the records keep. Long strings (titles, descriptions,
/// addresses) are rarely repeated and are converted directly.
class Interner {
public:
    static constexpr size_t kLongest = 32; // bytes

    QString get(std::string_view s)
    {
        if (s.size() > kLongest || s.empty())
            return convert(s);
        if (m_slots.empty())
            m_slots.resize(kFirstSlots);
        const quint32 hash = Key::hashOf(s.data(), s.size());
        size_t mask = m_slots.size() - 1;
        size_t at = hash & mask;
        for (;; at = (at + 1) & mask) {
            const Slot& slot = m_slots[at];
            if (!slot.data)
                break;
            if (slot.hash == hash && slot.size == s.size() && std::memcmp(slot.data, s.data(), s.size()) == 0)
                return slot.value;
        }
        QString value = convert(s);
        if ((m_used.size() + 1) * 2 > m_slots.size()) {
            if (m_slots.size() >= kMostSlots)
                return value; // a reply with this many distinct strings gains little from more
            grow();
            mask = m_slots.size() - 1;
            for (at = hash & mask; m_slots[at].data; at = (at + 1) & mask) { }
        }
        m_slots[at] = { hash, quint32(s.size()), s.data(), value };
        m_used.push_back(quint32(at));
        return value;
    }

    /// Forgets the reply's strings (the records keep their copies).
    void clear()
    {
        for (const quint32 at : m_used)
            m_slots[at] = Slot {};
        m_used.clear();
        if (m_slots.size() > kFirstSlots) {
            m_slots = {};
            m_used.shrink_to_fit();
        }
    }

    static QString convert(std::string_view s);

private:
    static constexpr size_t kFirstSlots = 512;
    static constexpr size_t kMostSlots = 16384;

    struct Slot {
        quint32 hash = 0;
        quint32 size = 0;
        const char* data = nullptr; // in the parsed reply's string buffer
        QString value;
    };

    void grow()
    {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(m_slots.size() * 2));
        const size_t mask = m_slots.size() - 1;
        for (quint32& at : m_used) {
            Slot& slot = old[at];
            size_t to = slot.hash & mask;
            while (m_slots[to].data)
                to = (to + 1) & mask;
            m_slots[to] = std::move(slot);
            at = quint32(to);
        }
    }

    std::vector<Slot> m_slots;
    std::vector<quint32> m_used; // the filled slots, for clearing
};

struct ThreadState {
    std::unique_ptr<simdjson::dom::parser> parser;
    // The reply copied with the zeroed tail simdjson may read past its end; kept between replies
    // like the parser's own buffers, instead of a fresh allocation for every parse.
    std::unique_ptr<char[]> padded;
    size_t paddedCapacity = 0;
    Interner strings;
    bool busy = false;
    std::vector<Slot> slab; // key indexes of the objects being read, innermost last
};

thread_local ThreadState t_state;

bool isNumberStart(char c)
{
    return c == '-' || (c >= '0' && c <= '9');
}

bool isNumberChar(char c)
{
    return isNumberStart(c) || c == '+' || c == '.' || c == 'e' || c == 'E';
}

/// Calls visit(token) for each number in text, in order, skipping strings; stops when it
/// returns false. Safe on any bytes; on valid JSON the n-th token is the n-th number on the tape.
template <typename Visit>
void forEachNumberToken(std::string_view text, Visit visit)
{
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < n && text[i] != '"'; ++i) {
                if (text[i] == '\\')
                    ++i;
            }
            ++i;
        } else if (isNumberStart(c)) {
            const size_t start = i;
            while (i < n && isNumberChar(text[i]))
                ++i;
            if (!visit(text.substr(start, i - start)))
                return;
        } else {
            ++i;
        }
    }
}

/// The parts of a number as written: sign, significant digits and a decimal exponent.
struct Decimal {
    bool negative = false;
    std::string_view integer;
    std::string_view fraction;
    long long exponent = 0;
    bool real = false; // written with a fraction or an exponent
};

bool splitNumber(std::string_view token, Decimal* out)
{
    size_t i = 0;
    const size_t n = token.size();
    if (i < n && token[i] == '-') {
        out->negative = true;
        ++i;
    }
    const size_t intStart = i;
    while (i < n && token[i] >= '0' && token[i] <= '9')
        ++i;
    out->integer = token.substr(intStart, i - intStart);
    if (out->integer.empty() || (out->integer.size() > 1 && out->integer[0] == '0'))
        return false;
    if (i < n && token[i] == '.') {
        out->real = true;
        const size_t fracStart = ++i;
        while (i < n && token[i] >= '0' && token[i] <= '9')
            ++i;
        out->fraction = token.substr(fracStart, i - fracStart);
        if (out->fraction.empty())
            return false;
    }
    if (i < n && (token[i] == 'e' || token[i] == 'E')) {
        out->real = true;
        ++i;
        bool negativeExponent = false;
        if (i < n && (token[i] == '+' || token[i] == '-'))
            negativeExponent = token[i++] == '-';
        const size_t expStart = i;
        long long e = 0;
        while (i < n && token[i] >= '0' && token[i] <= '9') {
            e = std::min(e * 10 + (token[i] - '0'), 1000000000LL); // far beyond any meaning
            ++i;
        }
        if (i == expStart)
            return false;
        out->exponent = negativeExponent ? -e : e;
    }
    return i == n;
}

bool hasNonZeroDigit(std::string_view digits)
{
    for (const char c : digits) {
        if (c != '0')
            return true;
    }
    return false;
}

/// Whether the written number is exactly a whole number within qint64, and which.
bool exactInteger(std::string_view token, qint64* out)
{
    Decimal d;
    if (!splitNumber(token, &d))
        return false;
    std::string digits;
    digits.reserve(d.integer.size() + d.fraction.size());
    digits.append(d.integer).append(d.fraction);
    long long exponent = d.exponent - (long long)d.fraction.size();
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        *out = 0;
        return true;
    }
    digits.erase(0, first);
    // Trailing zeros move into the exponent, so "100" and "1e2" look the same.
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    if (exponent < 0)
        return false; // digits left after the decimal point
    if ((long long)digits.size() + exponent > 19)
        return false;
    digits.append(size_t(exponent), '0');
    quint64 magnitude = 0;
    for (const char c : digits) {
        const quint64 next = magnitude * 10 + quint64(c - '0');
        if (next / 10 != magnitude)
            return false;
        magnitude = next;
    }
    constexpr quint64 kMax = quint64(std::numeric_limits<qint64>::max());
    if (d.negative) {
        if (magnitude > kMax + 1)
            return false;
        *out = magnitude == kMax + 1 ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    } else {
        if (magnitude > kMax)
            return false;
        *out = qint64(magnitude);
    }
    return true;
}

/// What is wrong with the first number simdjson refused, for the message.
QString numberProblem(std::string_view text)
{
    QString problem = QStringLiteral("an invalid number");
    forEachNumberToken(text, [&](std::string_view token) {
        Decimal d;
        if (!splitNumber(token, &d)) {
            problem = QStringLiteral("an invalid number");
            return false;
        }
        if (!d.real) {
            const std::string_view digits = d.negative ? token.substr(1) : token;
            // Beyond qint64 for a negative number, beyond quint64 for a positive one.
            const std::string_view limit = d.negative ? "9223372036854775808" : "18446744073709551615";
            if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit)) {
                problem = QStringLiteral("a number beyond 64 bits");
                return false;
            }
            return true;
        }
        const std::string copy(token);
        if (std::isinf(std::strtod(copy.c_str(), nullptr))) {
            problem = QStringLiteral("a number too large to represent");
            return false;
        }
        return true;
    });
    return problem;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/// Whether some string escapes a surrogate without its other half.
bool hasLoneSurrogate(std::string_view text)
{
    const auto unit = [&](size_t at, int* out) {
        if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u')
            return false;
        int v = 0;
        for (size_t k = at + 2; k < at + 6; ++k) {
            const int h = hexValue(text[k]);
            if (h < 0)
                return false;
            v = v * 16 + h;
        }
        *out = v;
        return true;
    };
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '\\')
            continue;
        int v = 0;
        if (!unit(i, &v)) {
            ++i; // another escape: skip the escaped character
            continue;
        }
        if (v >= 0xD800 && v <= 0xDBFF) {
            int low = 0;
            if (!unit(i + 6, &low) || low < 0xDC00 || low > 0xDFFF)
                return true;
            i += 11;
        } else if (v >= 0xDC00 && v <= 0xDFFF) {
            return true;
        } else {
            i += 5;
        }
    }
    return false;
}

/// Whether more than whitespace follows the first JSON value of text.
/// A number outside the strings that starts with its decimal point (".5"): Qt's reader takes it,
/// JSON does not, and the message should say it is the number that is wrong.
bool hasBareFraction(std::string_view text)
{
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '.' && (i == 0 || text[i - 1] < '0' || text[i - 1] > '9')) {
            return true;
        }
    }
    return false;
}

bool hasTrailingBytes(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && space(text[i]))
        ++i;
    if (i == n)
        return false;
    if (text[i] == '{' || text[i] == '[') {
        int depth = 0;
        for (; i < n; ++i) {
            const char c = text[i];
            if (c == '"') {
                for (++i; i < n && text[i] != '"'; ++i) {
                    if (text[i] == '\\')
                        ++i;
                }
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (--depth == 0) {
                    ++i;
                    break;
                }
            }
        }
        if (depth != 0)
            return false;
    } else {
        return false; // a bare scalar root is reported as such
    }
    while (i < n && space(text[i]))
        ++i;
    return i < n;
}

/// Whether a string escapes a byte outside ASCII. No escape takes one, but the UTF-8 check sees
/// the byte first: Qt's reader takes it as the escaped character, so the message says it is the
/// escape that is refused.
bool hasEscapedNonAscii(std::string_view text)
{
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            inString = !inString;
        } else if (inString && c == '\\') {
            if (i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80)
                return true;
            ++i;
        }
    }
    return false;
}

QString parseProblem(simdjson::error_code error, std::string_view text)
{
    using namespace simdjson;
    switch (error) {
    case UTF8_ERROR:
        return hasEscapedNonAscii(text) ? QStringLiteral("an invalid escape in a string (before a byte that is not ASCII)")
                                        : QStringLiteral("invalid UTF-8");
    case STRING_ERROR:
        return hasLoneSurrogate(text) ? QStringLiteral("a lone surrogate in a string")
                                      : QStringLiteral("an invalid escape in a string");
    case UNESCAPED_CHARS: return QStringLiteral("a control character that is not escaped in a string");
    case UNCLOSED_STRING: return QStringLiteral("an unterminated string");
    case NUMBER_ERROR:
    case NUMBER_OUT_OF_RANGE: return numberProblem(text);
    case T_ATOM_ERROR:
    case F_ATOM_ERROR:
    case N_ATOM_ERROR: return QStringLiteral("an invalid literal");
    case DEPTH_ERROR: return QStringLiteral("nesting deeper than %1 levels").arg(kMaxNesting);
    case EMPTY: return QStringLiteral("no value");
    case CAPACITY: return QStringLiteral("a reply too large to read");
    case MEMALLOC: return QStringLiteral("not enough memory");
    case TAPE_ERROR:
    case INCOMPLETE_ARRAY_OR_OBJECT:
    case TRAILING_CONTENT:
        if (hasBareFraction(text))
            return QStringLiteral("an invalid number");
        if (hasTrailingBytes(text))
            return QStringLiteral("bytes after the JSON value");
        return QStringLiteral("a broken structure (a missing or extra comma, bracket, colon or key)");
    default: return QString::fromUtf8(error_message(error));
    }
}

/// The characters of a string as sent, straight into the QString's own buffer. simdjson has
/// checked the UTF-8 of the whole reply, so this only converts (bounds are still respected).
/// Unlike QString::fromUtf8 it keeps a byte-order mark at the start, which here is a character
/// of the value (an id or page token must come back unchanged).
QString Interner::convert(std::string_view s)
{
    if (s.empty())
        return QString(QLatin1StringView(""));
    QString out(qsizetype(s.size()), Qt::Uninitialized); // never fewer units than bytes
    char16_t* const begin = reinterpret_cast<char16_t*>(out.data());
    char16_t* d = begin;
    const auto* p = reinterpret_cast<const uchar*>(s.data());
    const uchar* const end = p + s.size();
    while (p < end) {
#if defined(__SSE2__)
        while (end - p >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            if (_mm_movemask_epi8(bytes) != 0)
                break;
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(bytes, zero));
            p += 16;
            d += 16;
        }
#endif
        while (p < end && *p < 0x80)
            *d++ = *p++;
        if (p == end)
            break;
        const uchar c = *p;
        const ptrdiff_t left = end - p;
        if (c < 0xE0 && left >= 2) {
            *d++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (c < 0xF0 && left >= 3) {
            *d++ = char16_t(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        } else if (left >= 4) {
            const char32_t u = (char32_t(c & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) | (char32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            *d++ = QChar::highSurrogate(u);
            *d++ = QChar::lowSurrogate(u);
            p += 4;
        } else {
            *d++ = QChar::ReplacementCharacter; // a cut sequence; simdjson lets none through
            break;
        }
    }
    out.truncate(d - begin);
    return out;
}

[[noreturn]] void failParse(const QString& problem)
{
    throw DecodingError(QStringLiteral("The data is not valid JSON: %1").arg(problem));
}

} // namespace

// ---- the parsed reply ----

struct Document::Parse {
    std::unique_ptr<simdjson::dom::parser> own; // only while the thread's parser is in use
    simdjson::dom::parser* parser = nullptr;
    QByteArray bytes; // the text parsed, for the few reads that need a number as written
    qsizetype offset = 0; // a skipped byte-order mark
    Interner* strings = nullptr; // the thread's, unless this reply was read inside another

    QString string(std::string_view s) const { return strings ? strings->get(s) : Interner::convert(s); }

    std::string_view text() const { return { bytes.constData() + offset, size_t(bytes.size() - offset) }; }

    ~Parse()
    {
        if (own || !parser)
            return;
        ThreadState& state = t_state;
        state.busy = false;
        state.strings.clear();
        if (state.parser->capacity() > kKeepCapacity)
            state.parser.reset();
        if (state.paddedCapacity > kKeepCapacity) {
            state.padded.reset();
            state.paddedCapacity = 0;
        }
        if (state.slab.empty() && state.slab.capacity() > kKeepCapacity / sizeof(Slot)) {
            state.slab.clear();
            state.slab.shrink_to_fit();
        }
    }
};

/// The tape-level reads, in one place.
struct Access {
    static quint64 entry(const Document* d, quint32 i) { return d->m_tape[i]; }
    static char type(const Document* d, quint32 i) { return char(d->m_tape[i] >> 56); }
    static quint64 payload(const Document* d, quint32 i) { return d->m_tape[i] & simdjson::internal::JSON_VALUE_MASK; }
    /// The index just past the value at i.
    static quint32 after(const Document* d, quint32 i)
    {
        switch (type(d, i)) {
        case kObject:
        case kArray: return quint32(d->m_tape[i]);
        case kInt64:
        case kUint64:
        case kDouble: return i + 2;
        default: return i + 1;
        }
    }
    /// Elements of an array or members of an object.
    static quint32 count(const Document* d, quint32 i)
    {
        const quint32 stored = quint32((d->m_tape[i] >> 32) & simdjson::internal::JSON_COUNT_MASK);
        if (stored < simdjson::internal::JSON_COUNT_MASK)
            return stored;
        // The tape saturates the count: walk.
        const bool object = type(d, i) == kObject;
        quint32 n = 0;
        const quint32 end = quint32(d->m_tape[i]) - 1;
        for (quint32 at = i + 1; at < end; at = after(d, object ? at + 1 : at))
            ++n;
        return n;
    }
    static std::string_view string(const Document* d, quint32 i)
    {
        const std::uint8_t* at = d->m_strings + payload(d, i);
        quint32 length = 0;
        std::memcpy(&length, at, sizeof length);
        return { reinterpret_cast<const char*>(at + sizeof length), length };
    }
    /// The string at tape index i as a QString, shared with its equals in the reply.
    static QString qstring(const Document* d, quint32 i) { return d->m_parse->string(string(d, i)); }
    static qint64 int64(const Document* d, quint32 i) { return std::bit_cast<qint64>(d->m_tape[i + 1]); }
    static quint64 uint64(const Document* d, quint32 i) { return d->m_tape[i + 1]; }
    static double real(const Document* d, quint32 i) { return std::bit_cast<double>(d->m_tape[i + 1]); }

    /// The number at tape index i as it was written.
    static std::string_view numberText(const Document* d, quint32 i)
    {
        qsizetype ordinal = 0;
        for (quint32 at = 1; at < i;) {
            const char t = type(d, at);
            if (t == kInt64 || t == kUint64 || t == kDouble) {
                ++ordinal;
                at += 2;
            } else {
                ++at;
            }
        }
        std::string_view found;
        qsizetype seen = 0;
        forEachNumberToken(d->m_parse->text(), [&](std::string_view token) {
            if (seen++ < ordinal)
                return true;
            found = token;
            return false;
        });
        return found;
    }

    static Value value(const Document* d, quint32 i) { return Value(d, i); }
    static const Document* document(Value v) { return v.m_document; }
    static quint32 index(Value v) { return v.m_index; }
};

Document::Document(const QByteArray& bytes)
    : m_parse(std::make_unique<Parse>())
{
    m_parse->bytes = bytes;
    // Qt's reader skips a leading byte-order mark, and so do we.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        m_parse->offset = 3;

    ThreadState& state = t_state;
    if (state.busy) {
        m_parse->own = std::make_unique<simdjson::dom::parser>();
        m_parse->parser = m_parse->own.get();
    } else {
        if (!state.parser)
            state.parser = std::make_unique<simdjson::dom::parser>();
        state.busy = true;
        m_parse->parser = state.parser.get();
        m_parse->strings = &state.strings;
    }
    simdjson::dom::parser& parser = *m_parse->parser;
    if (parser.max_depth() != kParserDepth) {
        if (parser.allocate(std::max<size_t>(size_t(bytes.size()), 4096), kParserDepth) != simdjson::SUCCESS)
            failParse(QStringLiteral("not enough memory"));
    }

    const std::string_view text = m_parse->text();
    const char* input = text.data();
    bool copy = true;
    if (!m_parse->own) {
        const size_t needed = text.size() + simdjson::SIMDJSON_PADDING;
        if (state.paddedCapacity < needed) {
            state.padded.reset(new (std::nothrow) char[needed]);
            state.paddedCapacity = state.padded ? needed : 0;
        }
        if (state.padded) {
            std::memcpy(state.padded.get(), text.data(), text.size());
            std::memset(state.padded.get() + text.size(), 0, simdjson::SIMDJSON_PADDING);
            input = state.padded.get();
            copy = false;
        }
    }
    simdjson::dom::element root;
    const simdjson::error_code error = parser.parse(input, text.size(), copy).get(root);
    if (error != simdjson::SUCCESS)
        failParse(parseProblem(error, text));
    m_tape = parser.doc.tape.get();
    m_strings = parser.doc.string_buf.get();

    // One pass over the tape for what simdjson allows and Qt does not: deeper nesting, and a
    // number so small it reads as zero although its digits are not.
    const quint32 end = quint32(Access::payload(this, 0));
    int depth = 0;
    qsizetype numbers = 0;
    QList<qsizetype> zeros;
    for (quint32 at = 1; at < end;) {
        switch (Access::type(this, at)) {
        case kObject:
        case kArray:
            if (++depth > kMaxNesting)
                failParse(QStringLiteral("nesting deeper than %1 levels").arg(kMaxNesting));
            ++at;
            break;
        case kObjectEnd:
        case kArrayEnd:
            --depth;
            ++at;
            break;
        case kDouble:
            if (Access::real(this, at) == 0)
                zeros.append(numbers);
            Q_FALLTHROUGH();
        case kInt64:
        case kUint64:
            ++numbers;
            at += 2;
            break;
        default:
            ++at;
            break;
        }
    }
    if (!zeros.isEmpty()) {
        qsizetype ordinal = 0;
        qsizetype next = 0;
        forEachNumberToken(text, [&](std::string_view token) {
            if (ordinal++ != zeros[next])
                return true;
            Decimal d;
            if (splitNumber(token, &d) && (hasNonZeroDigit(d.integer) || hasNonZeroDigit(d.fraction)))
                failParse(QStringLiteral("a number too small to represent"));
            return ++next < zeros.size();
        });
    }
}

Document::~Document() = default;

Value::Type Value::type() const
{
    switch (Access::type(m_document, m_index)) {
    case kObject: return Type::Object;
    case kArray: return Type::Array;
    case kString: return Type::String;
    case kInt64:
    case kUint64:
    case kDouble: return Type::Number;
    case kTrue:
    case kFalse: return Type::Bool;
    default: return Type::Null;
    }
}

bool Value::isNull() const
{
    return m_document && Access::type(m_document, m_index) == kNull;
}

const char* typeName(Value value)
{
    if (value.isMissing())
        return "missing";
    switch (value.type()) {
    case Value::Type::Null: return "null";
    case Value::Type::Bool: return "a boolean";
    case Value::Type::Number: return "a number";
    case Value::Type::String: return "a string";
    case Value::Type::Array: return "an array";
    case Value::Type::Object: return "an object";
    }
    return "unknown";
}

void failType(const Path& path, const char* expected, Value got)
{
    const char* actual = typeName(got);
    // Only an integer field can be handed a number of the wrong kind (1.5, or beyond 64 bits).
    if (!got.isMissing() && got.type() == Value::Type::Number && std::strcmp(expected, kWholeNumber) == 0)
        actual = "a number that is not a whole 64-bit integer";
    fail(path, QStringLiteral("expected %1 but found %2").arg(QLatin1String(expected), QLatin1String(actual)));
}

QString readString(Value value, const Path& path)
{
    const Document* d = Access::document(value);
    if (!d || Access::type(d, Access::index(value)) != kString)
        failType(path, "a string", value);
    return Access::qstring(d, Access::index(value));
}

bool wholeNumber(Value value, qint64* out)
{
    const Document* d = Access::document(value);
    if (!d)
        return false;
    const quint32 i = Access::index(value);
    switch (Access::type(d, i)) {
    case kInt64:
        *out = Access::int64(d, i);
        return true;
    case kDouble: {
        // A real that is not whole as a double was not whole as written either; a whole one
        // may still have been rounded, so the text decides.
        const double real = Access::real(d, i);
        if (real != std::floor(real))
            return false;
        return exactInteger(Access::numberText(d, i), out);
    }
    default:
        return false; // beyond qint64 (stored unsigned), or not a number
    }
}

qint64 readInteger(Value value, const Path& path)
{
    const Document* d = Access::document(value);
    if (d && Access::type(d, Access::index(value)) == kInt64)
        return Access::int64(d, Access::index(value));
    qint64 out = 0;
    if (!wholeNumber(value, &out))
        failType(path, kWholeNumber, value);
    return out;
}

double readDouble(Value value, const Path& path)
{
    const Document* d = Access::document(value);
    const quint32 i = Access::index(value);
    switch (d ? Access::type(d, i) : char(kNull)) {
    case kInt64: return double(Access::int64(d, i));
    case kUint64: return double(Access::uint64(d, i));
    case kDouble: {
        // Qt reads -0 as 0; so do we.
        const double real = Access::real(d, i);
        return real == 0 ? 0.0 : real;
    }
    default: failType(path, "a number", value);
    }
}

bool readBool(Value value, const Path& path)
{
    const Document* d = Access::document(value);
    const char t = d ? Access::type(d, Access::index(value)) : char(kNull);
    if (t != kTrue && t != kFalse)
        failType(path, "true or false", value);
    return t == kTrue;
}

// ---- objects and arrays ----

ObjectReader::ObjectReader(Value value, const Path& path)
    : m_object(value)
    , m_path(path)
{
    const Document* d = Access::document(value);
    if (!d || Access::type(d, Access::index(value)) != kObject)
        failType(path, "an object", value);
    const quint32 at = Access::index(value);
    m_count = Access::count(d, at);
    if (m_count <= kLinearMembers)
        return;

    std::vector<Slot>& slab = t_state.slab;
    m_tableSize = std::bit_ceil(m_count * 2);
    m_table = quint32(slab.size());
    slab.resize(slab.size() + m_tableSize);
    Slot* table = slab.data() + m_table;
    const quint32 mask = m_tableSize - 1;
    const quint32 end = quint32(Access::entry(d, at)) - 1;
    for (quint32 key = at + 1; key < end; key = Access::after(d, key + 1)) {
        const std::string_view name = Access::string(d, key);
        const quint32 hash = Key::hashOf(name.data(), name.size());
        for (quint32 s = hash & mask;; s = (s + 1) & mask) {
            Slot& slot = table[s];
            if (slot.key == 0) {
                slot = { key, hash };
                break;
            }
            if (slot.hash == hash && Access::string(d, slot.key) == name) {
                slot.key = key; // a later duplicate replaces the earlier one, as in Qt
                break;
            }
        }
    }
}

ObjectReader::~ObjectReader()
{
    if (m_tableSize)
        t_state.slab.resize(m_table);
}

Value ObjectReader::find(Key key) const
{
    const Document* d = Access::document(m_object);
    const quint32 at = Access::index(m_object);
    const auto named = [&](quint32 k) {
        const std::string_view name = Access::string(d, k);
        return name.size() == key.size && std::memcmp(name.data(), key.name, key.size) == 0;
    };
    if (m_tableSize == 0) {
        Value found;
        const quint32 end = quint32(Access::entry(d, at)) - 1;
        for (quint32 k = at + 1; k < end; k = Access::after(d, k + 1)) {
            if (named(k))
                found = Access::value(d, k + 1);
        }
        return found;
    }
    const Slot* table = t_state.slab.data() + m_table;
    const quint32 mask = m_tableSize - 1;
    for (quint32 s = key.hash & mask;; s = (s + 1) & mask) {
        const Slot& slot = table[s];
        if (slot.key == 0)
            return {};
        if (slot.hash == key.hash && named(slot.key))
            return Access::value(d, slot.key + 1);
    }
}

QMap<QString, Value> ObjectReader::members() const
{
    const Document* d = Access::document(m_object);
    const quint32 at = Access::index(m_object);
    QMap<QString, Value> out;
    const quint32 end = quint32(Access::entry(d, at)) - 1;
    for (quint32 k = at + 1; k < end; k = Access::after(d, k + 1)) {
        out.insert(Access::qstring(d, k), Access::value(d, k + 1));
    }
    return out;
}

ArrayReader::ArrayReader(Value value, const Path& path)
{
    const Document* d = Access::document(value);
    if (!d || Access::type(d, Access::index(value)) != kArray)
        failType(path, "an array", value);
    const quint32 at = Access::index(value);
    m_document = d;
    m_at = at + 1;
    m_end = quint32(Access::entry(d, at)) - 1;
    m_size = Access::count(d, at);
}

bool ArrayReader::next(Value* element)
{
    if (m_at >= m_end)
        return false;
    *element = Access::value(m_document, m_at);
    m_at = Access::after(m_document, m_at);
    return true;
}

// ---- the reply in Qt's types ----

namespace {

QJsonValue toQt(const Document* d, quint32 i)
{
    switch (Access::type(d, i)) {
    case kObject: {
        QJsonObject object;
        const quint32 end = quint32(Access::entry(d, i)) - 1;
        for (quint32 k = i + 1; k < end; k = Access::after(d, k + 1)) {
            object.insert(Access::qstring(d, k), toQt(d, k + 1)); // last one wins
        }
        return object;
    }
    case kArray: {
        QJsonArray array;
        const quint32 end = quint32(Access::entry(d, i)) - 1;
        for (quint32 at = i + 1; at < end; at = Access::after(d, at))
            array.append(toQt(d, at));
        return array;
    }
    case kString: return Access::qstring(d, i);
    case kInt64: return QJsonValue(Access::int64(d, i));
    case kUint64: return QJsonValue(double(Access::uint64(d, i))); // as Qt keeps them
    case kDouble: {
        // Qt keeps a whole real within 64 bits as an integer (so -0.0 becomes 0).
        const double real = Access::real(d, i);
        if (real == std::trunc(real) && real >= -0x1p63 && real < 0x1p63)
            return QJsonValue(qint64(real));
        return QJsonValue(real);
    }
    case kTrue: return true;
    case kFalse: return false;
    default: return QJsonValue::Null;
    }
}

} // namespace

QJsonValue readValue(const QByteArray& bytes)
{
    const Document document(bytes);
    const Value root = document.root();
    const Value::Type type = root.type();
    if (type != Value::Type::Object && type != Value::Type::Array)
        throw DecodingError(QStringLiteral("The data is not a JSON object"));
    return toQt(Access::document(root), Access::index(root));
}

// ---- writing ----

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
