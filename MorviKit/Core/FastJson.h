#pragma once

// A flat, read-only view of a JSON reply, built in one pass over the bytes.
//
// Replies are read once, field by field, into records; Qt's document model pays for every string
// it stores and every member it opens along the way. This reader keeps plain input as nodes that
// point back into the bytes and only makes a QString for the fields a record takes.
//
// It accepts a strict subset of JSON on purpose: anything it is not sure to read exactly as
// QJsonDocument::fromJson would (escaped keys, duplicate keys, lone surrogates, numbers beyond
// 64 bits, odd whitespace, a byte-order mark, trailing bytes, invalid UTF-8, deep nesting) makes
// parse() return false, and the caller hands the whole reply to Qt's parser instead. Values and
// error texts therefore stay Qt's.

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <cstring>
#include <vector>

namespace morvi::json::fast {

enum class Kind : quint8 { Null, False, True, Integer, Real, String, Array, Object };

/// One value. Containers are followed by their children (an object's as key, value, key, ...);
/// `end` is the index just past the node's subtree, which is where its next sibling starts.
struct Node {
    Kind kind = Kind::Null;
    bool escaped = false; // a string holding backslash escapes
    quint32 end = 0;
    quint32 offset = 0; // string: its characters in the input, without the quotes
    quint32 length = 0; // string: byte count; array/object: number of elements/members
    union {
        qint64 integer = 0;
        double real;
    };
};

class Document {
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    /// True when the bytes are plain JSON read in full; false leaves the reply to Qt's parser.
    bool parse(const QByteArray& bytes);

    const Node& node(quint32 index) const { return m_nodes[index]; }

    /// The value node of the member named key (ASCII) in the object at index, or -1.
    qint64 find(quint32 object, const char* key) const
    {
        const size_t length = std::strlen(key);
        const Node& o = m_nodes[object];
        for (quint32 i = object + 1; i < o.end; i = m_nodes[i + 1].end) {
            const Node& k = m_nodes[i];
            if (k.length == length && std::memcmp(m_data + k.offset, key, length) == 0)
                return i + 1;
        }
        return -1;
    }

    QString string(quint32 index) const;
    /// The same value as Qt's document model would hold it.
    QJsonValue toJsonValue(quint32 index) const;

private:
    bool value(const char*& p, int depth);
    bool string(const char*& p, Node& node);
    bool number(const char*& p, Node& node);

    const char* m_begin = nullptr;
    const char* m_end = nullptr;
    const char* m_data = nullptr;
    std::vector<Node> m_nodes;
    std::vector<quint32> m_keys; // key nodes of the objects being read, for the duplicate check
};

} // namespace morvi::json::fast
