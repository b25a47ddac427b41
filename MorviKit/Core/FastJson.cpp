/*
 * Parses JSON text by recursive descent into one flat vector of nodes, each container ahead of its
 * children, so the root is node 0. Strings are only checked during the parse and stay as offsets
 * into the input; they are decoded when a caller asks for one. The bytes given to parse must
 * therefore stay alive and unchanged for as long as strings, keys or converted values are read.
 * Nodes mean something only after parse has returned true, since a refusal can leave a partly
 * filled vector behind. The node buffer is passed from one document to the next on the same
 * thread.
 */
#include "MorviKit/Core/FastJson.h"

#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace morvi::json::fast {

namespace {

// Deep enough for every record; deeper input goes to Qt's parser, which has its own limit.
constexpr int kMaxDepth = 64;

// Node storage is kept per thread between replies: a page of comments needs a few hundred
// kilobytes, and asking the system for that on every reply costs more than reading it.
thread_local std::vector<Node> t_spareNodes;

// Just the four whitespace characters of the JSON grammar; std::isspace would also take form feed
// and vertical tab.
bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

void skipSpace(const char*& p, const char* end)
{
    while (p < end && isSpace(*p))
        ++p;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// After a member or an element: a comma leads to the next one, the closing bracket ends the
// container, anything else is not plain JSON.
enum class Next { More, Closed, Broken };

// On More the pointer is already at the next item's first character. A trailing comma is not
// noticed here: in "[1,]" the caller then tries to read "]" as a value, which fails.
Next afterItem(const char*& p, const char* end, char close)
{
    skipSpace(p, end);
    if (p == end)
        return Next::Broken;
    if (*p == ',') {
        ++p;
        skipSpace(p, end);
        return Next::More;
    }
    if (*p != close)
        return Next::Broken;
    ++p;
    return Next::Closed;
}

// Reads exactly four digits and writes the result only on success. "20AC" builds up as 0x2, 0x20,
// 0x20A, 0x20AC.
bool hex4(const char* p, const char* end, char32_t* out)
{
    if (end - p < 4)
        return false;
    char32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        const int d = hexDigit(p[i]);
        if (d < 0)
            return false;
        v = (v << 4) | char32_t(d);
    }
    *out = v;
    return true;
}

bool cont(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// One well-formed UTF-8 sequence starting with a byte >= 0x80; no surrogates, no noncharacters
// U+FFFE/U+FFFF (left to Qt).
bool utf8(const unsigned char*& p, const unsigned char* end)
{
    // The caller guarantees at least one byte; the longer reads below are each guarded by the
    // remaining length. The pointer moves only when the sequence is accepted.
    const unsigned char c = p[0];
    const ptrdiff_t left = end - p;
    if (c >= 0xC2 && c <= 0xDF) {
        if (left < 2 || !cont(p[1]))
            return false;
        p += 2;
        return true;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        if (left < 3 || !cont(p[1]) || !cont(p[2]))
            return false;
        // E0 followed by less than A0 would be an overlong form of a code point below U+0800.
        if (c == 0xE0 && p[1] < 0xA0)
            return false;
        // ED followed by A0 or more encodes the surrogates from U+D800 on.
        if (c == 0xED && p[1] >= 0xA0)
            return false;
        if (c == 0xEF && p[1] == 0xBF && p[2] >= 0xBE)
            return false;
        p += 3;
        return true;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4 || !cont(p[1]) || !cont(p[2]) || !cont(p[3]))
            return false;
        // F0 followed by less than 90 would be overlong, and F4 followed by 90 or more would pass
        // U+10FFFF.
        if (c == 0xF0 && p[1] < 0x90)
            return false;
        if (c == 0xF4 && p[1] >= 0x90)
            return false;
        p += 4;
        return true;
    }
    return false;
}

// Expects a code point whose surrogates have already been paired. U+20AC takes the three-byte
// branch and becomes E2 82 AC.
void appendUtf8(QByteArray& out, char32_t u)
{
    if (u < 0x80) {
        out.append(char(u));
    } else if (u < 0x800) {
        out.append(char(0xC0 | (u >> 6)));
        out.append(char(0x80 | (u & 0x3F)));
    } else if (u < 0x10000) {
        out.append(char(0xE0 | (u >> 12)));
        out.append(char(0x80 | ((u >> 6) & 0x3F)));
        out.append(char(0x80 | (u & 0x3F)));
    } else {
        out.append(char(0xF0 | (u >> 18)));
        out.append(char(0x80 | ((u >> 12) & 0x3F)));
        out.append(char(0x80 | ((u >> 6) & 0x3F)));
        out.append(char(0x80 | (u & 0x3F)));
    }
}

} // namespace

// Takes over the thread's spare buffer and leaves an empty one there, so a second document alive
// on the same thread simply allocates its own. The buffer may still hold old nodes until parse
// clears it.
Document::Document()
{
    m_nodes.swap(t_spareNodes);
}

Document::~Document()
{
    // The larger buffer stays with the thread and the smaller one is freed. With two documents
    // alive at once, the one destroyed last does not replace a bigger spare with its own.
    if (m_nodes.capacity() > t_spareNodes.capacity())
        m_nodes.swap(t_spareNodes);
}

bool Document::parse(const QByteArray& bytes)
{
    m_nodes.clear();
    m_keys.clear();
    // Offsets, lengths and node indices are 32-bit. Every node stands for at least one input byte,
    // so limiting the input also limits the indices.
    if (bytes.size() >= qsizetype(std::numeric_limits<quint32>::max() / 2))
        return false;
    // Nothing is copied; the nodes' offsets count from this pointer.
    m_begin = m_data = bytes.constData();
    m_end = m_begin + bytes.size();
    // A starting guess of one node per 16 bytes, so 1600 bytes reserve 116 nodes; denser input
    // makes the vector grow.
    m_nodes.reserve(size_t(bytes.size() / 16 + 16));
    const char* p = m_begin;
    skipSpace(p, m_end);
    // Only an object or an array may be the root. A byte-order mark is refused here as well, being
    // neither bracket nor whitespace.
    if (p == m_end || (*p != '{' && *p != '['))
        return false;
    if (!value(p, 0))
        return false;
    skipSpace(p, m_end);
    return p == m_end;
}

// Reads one value at p and leaves p just past it. The new node is remembered by index, not by
// reference, because reading children can reallocate m_nodes; containers fetch their reference
// only after the last child.
bool Document::value(const char*& p, int depth)
{
    if (p == m_end)
        return false;
    const quint32 index = quint32(m_nodes.size());
    m_nodes.emplace_back();
    switch (*p) {
    case '{': {
        // The root has depth 0, so 64 nested containers are accepted and the 65th is refused. This
        // also bounds the recursion here and in toJsonValue.
        if (depth >= kMaxDepth)
            return false;
        ++p;
        // m_keys is one stack shared by all open objects. This object's keys start at keysBase,
        // and a nested object cuts the stack back to its own base when it closes, so the duplicate
        // check sees only siblings.
        const size_t keysBase = m_keys.size();
        quint32 members = 0;
        skipSpace(p, m_end);
        if (p < m_end && *p == '}') {
            ++p;
        } else {
            for (;;) {
                if (p == m_end || *p != '"')
                    return false;
                const quint32 key = quint32(m_nodes.size());
                m_nodes.emplace_back();
                if (!string(p, m_nodes[key]) || m_nodes[key].escaped)
                    return false;
                m_nodes[key].end = key + 1;
                // Qt keeps one of two equal keys; which one is its business.
                const Node& k = m_nodes[key];
                // Compares with every earlier key of the same object, so the cost grows with the
                // square of the member count.
                for (size_t j = keysBase; j < m_keys.size(); ++j) {
                    const Node& other = m_nodes[m_keys[j]];
                    if (other.length == k.length && std::memcmp(m_data + other.offset, m_data + k.offset, k.length) == 0)
                        return false;
                }
                m_keys.push_back(key);
                skipSpace(p, m_end);
                if (p == m_end || *p != ':')
                    return false;
                ++p;
                skipSpace(p, m_end);
                if (!value(p, depth + 1))
                    return false;
                ++members;
                const Next next = afterItem(p, m_end, '}');
                if (next == Next::Broken)
                    return false;
                if (next == Next::Closed)
                    break;
            }
        }
        m_keys.resize(keysBase);
        Node& n = m_nodes[index];
        n.kind = Kind::Object;
        n.length = members;
        // One past the last descendant. For {"a":[1,2]} the nodes are object 0, key 1, array 2 and
        // numbers 3 and 4; the object and the array both end at 5, with lengths 1 and 2.
        n.end = quint32(m_nodes.size());
        return true;
    }
    case '[': {
        if (depth >= kMaxDepth)
            return false;
        ++p;
        quint32 elements = 0;
        skipSpace(p, m_end);
        if (p < m_end && *p == ']') {
            ++p;
        } else {
            for (;;) {
                // Elements follow one another directly in m_nodes, each with its whole subtree,
                // which is why stepping from end to end visits siblings only.
                if (!value(p, depth + 1))
                    return false;
                ++elements;
                const Next next = afterItem(p, m_end, ']');
                if (next == Next::Broken)
                    return false;
                if (next == Next::Closed)
                    break;
            }
        }
        Node& n = m_nodes[index];
        n.kind = Kind::Array;
        n.length = elements;
        n.end = quint32(m_nodes.size());
        return true;
    }
    case '"': {
        Node& n = m_nodes[index];
        n.end = index + 1;
        return string(p, n);
    }
    case 't':
    case 'f':
    case 'n': {
        Node& n = m_nodes[index];
        n.end = index + 1;
        const ptrdiff_t left = m_end - p;
        // What follows the literal is left to the caller: "truex" matches its first four bytes,
        // and the leftover x then fails as a separator or as trailing input.
        if (left >= 4 && std::memcmp(p, "true", 4) == 0) {
            n.kind = Kind::True;
            p += 4;
        } else if (left >= 5 && std::memcmp(p, "false", 5) == 0) {
            n.kind = Kind::False;
            p += 5;
        } else if (left >= 4 && std::memcmp(p, "null", 4) == 0) {
            n.kind = Kind::Null;
            p += 4;
        } else {
            return false;
        }
        return true;
    }
    // Any other character lands here; number refuses whatever does not start with a digit or a
    // minus sign.
    default: {
        Node& n = m_nodes[index];
        n.end = index + 1;
        return number(p, n);
    }
    }
}

// Checks the string without decoding it. On entry p is at the opening quote, and the node is
// filled only once the closing quote is found.
bool Document::string(const char*& p, Node& node)
{
    ++p; // the opening quote
    const char* start = p;
    bool escaped = false;
    for (;;) {
        if (p == m_end)
            return false;
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"')
            break;
        // JSON requires control characters inside strings to be written as escapes.
        if (c < 0x20)
            return false;
        if (c == '\\') {
            escaped = true;
            if (m_end - p < 2)
                return false;
            switch (p[1]) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                p += 2;
                break;
            case 'u': {
                char32_t u = 0;
                // A low surrogate must not come first. An escaped NUL and the two noncharacters
                // are refused as well, which hands the input to the fallback parser.
                if (!hex4(p + 2, m_end, &u) || u == 0 || (u >= 0xDC00 && u <= 0xDFFF) || u == 0xFFFE || u == 0xFFFF)
                    return false;
                p += 6;
                // A high surrogate counts only with a low one escaped directly after it, and the
                // pair is consumed together. The decoder relies on this and does not check again.
                if (u >= 0xD800 && u <= 0xDBFF) {
                    char32_t low = 0;
                    if (m_end - p < 6 || p[0] != '\\' || p[1] != 'u' || !hex4(p + 2, m_end, &low) || low < 0xDC00 || low > 0xDFFF)
                        return false;
                    p += 6;
                }
                break;
            }
            default:
                return false;
            }
            continue;
        }
        if (c >= 0x80) {
            const unsigned char* q = reinterpret_cast<const unsigned char*>(p);
            if (!utf8(q, reinterpret_cast<const unsigned char*>(m_end)))
                return false;
            p = reinterpret_cast<const char*>(q);
            continue;
        }
        ++p;
    }
    node.kind = Kind::String;
    node.escaped = escaped;
    // Offset and length cover the raw bytes between the quotes, so an escape such as \n counts as
    // two.
    node.offset = quint32(start - m_data);
    node.length = quint32(p - start);
    ++p; // the closing quote
    return true;
}

bool Document::number(const char*& p, Node& node)
{
    const char* start = p;
    bool negative = false;
    if (p < m_end && *p == '-') {
        negative = true;
        ++p;
    }
    if (p == m_end || *p < '0' || *p > '9')
        return false;
    const char* digits = p;
    // A leading zero ends the integer part. In "01" the 1 is left over and the caller refuses it
    // as a broken separator.
    if (*p == '0') {
        ++p;
    } else {
        while (p < m_end && *p >= '0' && *p <= '9')
            ++p;
    }
    bool integral = true;
    if (p < m_end && *p == '.') {
        integral = false;
        ++p;
        const char* fraction = p;
        while (p < m_end && *p >= '0' && *p <= '9')
            ++p;
        // At least one digit must follow the point, so "1." is refused; the exponent has the same
        // rule.
        if (p == fraction)
            return false;
    }
    if (p < m_end && (*p == 'e' || *p == 'E')) {
        integral = false;
        ++p;
        if (p < m_end && (*p == '+' || *p == '-'))
            ++p;
        const char* exponent = p;
        while (p < m_end && *p >= '0' && *p <= '9')
            ++p;
        if (p == exponent)
            return false;
    }
    if (integral) {
        const ptrdiff_t count = p - digits;
        // 18 digits always fit; longer ones, and a negative zero, are left to Qt.
        if (count > 18 || (negative && count == 1 && *digits == '0'))
            return false;
        // Cannot overflow: the largest 18-digit number is 999999999999999999, well below 2^63.
        qint64 v = 0;
        for (const char* d = digits; d < p; ++d)
            v = v * 10 + (*d - '0');
        node.kind = Kind::Integer;
        node.integer = negative ? -v : v;
        return true;
    }
    bool ok = false;
    const double d = QByteArrayView(start, p - start).toDouble(&ok);
    // Refuses numbers too large for a double, such as 1e999.
    if (!ok || !std::isfinite(d))
        return false;
    // Qt keeps a whole number within 64 bits as an integer however it was written (1.0, 1e3,
    // -0.0), and its JSON for the same document says 1, 1000 and 0.
    if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && qint64(d) == d) {
        // The range test comes before the cast because converting an out-of-range double to qint64
        // is undefined. The upper bound is exclusive, since 2^63 itself does not fit.
        node.kind = Kind::Integer;
        node.integer = qint64(d);
        return true;
    }
    node.kind = Kind::Real;
    node.real = d;
    return true;
}

// Expects the index of a string or key node; the kind is not checked. It reads the original input
// through m_data.
QString Document::string(quint32 index) const
{
    const Node& n = m_nodes[index];
    const char* s = m_data + n.offset;
    if (!n.escaped)
        return QString::fromUtf8(s, n.length);
    // The escapes were checked while parsing.
    QByteArray out;
    out.reserve(n.length);
    const char* end = s + n.length;
    while (s < end) {
        if (*s != '\\') {
            out.append(*s++);
            continue;
        }
        const char e = s[1];
        s += 2;
        switch (e) {
        case 'b': out.append('\b'); break;
        case 'f': out.append('\f'); break;
        case 'n': out.append('\n'); break;
        case 'r': out.append('\r'); break;
        case 't': out.append('\t'); break;
        case 'u': {
            char32_t u = 0;
            hex4(s, end, &u);
            s += 4;
            if (u >= 0xD800 && u <= 0xDBFF) {
                char32_t low = 0;
                // Skips the backslash and the u of the second escape to reach its digits; the step
                // of six below then passes the whole escape.
                hex4(s + 2, end, &low);
                s += 6;
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
            }
            appendUtf8(out, u);
            break;
        }
        default: out.append(e); break; // " \ /
        }
    }
    return QString::fromUtf8(out);
}

// Copies the subtree into Qt's types, recursing into containers, so the result no longer depends
// on the input bytes or on this document.
QJsonValue Document::toJsonValue(quint32 index) const
{
    const Node& n = m_nodes[index];
    switch (n.kind) {
    case Kind::Null: return QJsonValue(QJsonValue::Null);
    case Kind::False: return QJsonValue(false);
    case Kind::True: return QJsonValue(true);
    case Kind::Integer: return QJsonValue(n.integer);
    case Kind::Real: return QJsonValue(n.real);
    case Kind::String: return QJsonValue(string(index));
    case Kind::Array: {
        QJsonArray array;
        // Each child's end is the next child's index. An empty array ends at index + 1, so the
        // loop does not run.
        for (quint32 i = index + 1; i < n.end; i = m_nodes[i].end)
            array.append(toJsonValue(i));
        return array;
    }
    case Kind::Object: {
        QJsonObject object;
        // The key is at i and its value at i + 1, so the next key starts where the value's subtree
        // ends. The parse has ruled out duplicate keys, so insert never overwrites a member.
        for (quint32 i = index + 1; i < n.end; i = m_nodes[i + 1].end)
            object.insert(string(i), toJsonValue(i + 1));
        return object;
    }
    }
    return {};
}

} // namespace morvi::json::fast
