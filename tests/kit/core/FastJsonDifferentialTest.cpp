// The fast reader must be invisible: every reply decodes to the same records, or fails with the
// same message, as it does through QJsonDocument.

#include "MorviKit/Core/FastJson.h"
#include "MorviKit/Records/APIResponse.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace morvi;

namespace {

// No member is required, so a missing or null one simply leaves its field empty, and a case can
// give just the members it is about. A member of the wrong type still makes the whole decode fail.
// Because kids holds further Probes, the same reads are also exercised inside list elements.
struct Probe {
    std::optional<QString> s;
    std::optional<qint64> n;
    std::optional<double> d;
    std::optional<bool> flag;
    std::optional<QList<QString>> words;
    std::optional<QList<Probe>> kids;
    QJsonObject whole; // what records that read the raw object see

    static Probe decode(const json::ObjectReader& r)
    {
        Probe out;
        out.s = r.optional<QString>("s");
        out.n = r.optional<qint64>("n");
        out.d = r.optional<double>("d");
        out.flag = r.optional<bool>("flag");
        out.words = r.optional<QList<QString>>("words");
        out.kids = r.optional<QList<Probe>>("kids");
        // Members that none of the fields ask for, such as "other" in UnknownKeysKept, reach the
        // comparison only through this raw object.
        out.whole = r.object();
        return out;
    }

    bool operator==(const Probe& o) const
    {
        // Compares doubles bit for bit, so 0 and -0 or a rounding difference show up.
        const bool sameD = d.has_value() == o.d.has_value() && (!d || std::signbit(*d) == std::signbit(*o.d)) && d == o.d;
        // The kids lists are compared with this same operator, so the sign check on doubles
        // applies at every depth.
        return s == o.s && n == o.n && sameD && flag == o.flag && words == o.words && kids == o.kids && whole == o.whole;
    }
};

// A decode that works fills reply and leaves error empty; one that fails leaves reply empty and
// keeps the message. The test relies on this to compare two failures by their text.
struct Outcome {
    std::optional<APIResponse<Probe>> reply;
    QString error;
};

Outcome viaQt(const QByteArray& body)
{
    try {
        const QJsonValue root = json::parse(body);
        // RootIsArray parses without trouble and is refused here. Messages are compared as text,
        // so this wording has to match what decodeEnvelope reports for the same body.
        if (!root.isObject())
            throw DecodingError(QStringLiteral("The reply is not a JSON object"));
        // The empty path makes the keys named in messages count from the root of the reply.
        // Starting anywhere else would change the text of a failure and break the comparison.
        return { json::decodeValue<APIResponse<Probe>>(root, json::Path {}), {} };
    } catch (const DecodingError& e) {
        return { std::nullopt, e.message() };
    }
}

// Only DecodingError is turned into an Outcome. Any other exception leaves the function and fails
// the test, so it cannot pass as a refusal that both sides share.
Outcome viaEnvelope(const QByteArray& body)
{
    try {
        return { decodeEnvelope<Probe>(body), {} };
    } catch (const DecodingError& e) {
        return { std::nullopt, e.message() };
    }
}

struct Case {
    const char* name;
    QByteArray data; // the payload; wrapped in an envelope unless whole is set
    bool readFast; // whether the fast reader takes it rather than handing it to Qt
    bool whole = false;
};

// GoogleTest picks this overload by the parameter's type, so a failing case is shown by its name
// instead of a dump of its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

QByteArray bodyOf(const Case& c)
{
    // The payload is pasted in as raw bytes, so malformed JSON stays malformed: {"n":01} becomes
    // {"statusCode":200,"message":"ok","data":{"n":01}}. Cases about the envelope or the root
    // itself set whole to skip this.
    return c.whole ? c.data : QByteArray(R"({"statusCode":200,"message":"ok","data":)") + c.data + '}';
}

QByteArray nested(int depth)
{
    // nested(2) gives {"s":"deep","raw":[[]]}. The depth counts only the arrays; the payload
    // object and the envelope add two more levels, so nested(30) puts 32 levels in the reply.
    return QByteArray(R"({"s":"deep","raw":)") + QByteArray(depth, '[') + QByteArray(depth, ']') + '}';
}

class FastJsonDifferential : public ::testing::TestWithParam<Case> { };

TEST_P(FastJsonDifferential, DecodesExactlyAsQtDoes)
{
    const Case& c = GetParam();
    const QByteArray body = bodyOf(c);
    json::fast::Document document;
    // This parse only checks which path the body takes; the results compared below come from
    // separate decodes. Being an EXPECT, it lets the comparison run even when the path is not the
    // one the case claims.
    EXPECT_EQ(document.parse(body), c.readFast) << "the case no longer tests the path it names";

    const Outcome expected = viaQt(body);
    const Outcome actual = viaEnvelope(body);
    EXPECT_EQ(actual.error, expected.error);
    // This has to stop the test on a mismatch, because the block below looks only at
    // expected.reply before it dereferences both. When both sides failed, the message comparison
    // above was the whole check.
    ASSERT_EQ(actual.reply.has_value(), expected.reply.has_value());
    if (expected.reply) {
        EXPECT_EQ(actual.reply->statusCode, expected.reply->statusCode);
        EXPECT_EQ(actual.reply->message, expected.reply->message);
        EXPECT_EQ(actual.reply->error, expected.reply->error);
        EXPECT_TRUE(actual.reply->data == expected.reply->data);
    }
}

// The last flag is about parsing, not about whether the record decodes: FractionForInteger is read
// fast and then fails as an integer, while Int64Max fits qint64 and still goes to Qt.
// Integer18Digits and Int64Max, with 18 and 19 digits, lie on either side of that choice. No name
// generator is passed, so the tests are numbered by position.
INSTANTIATE_TEST_SUITE_P(Replies, FastJsonDifferential,
    ::testing::Values(
        // Read by the fast reader.
        Case { "Plain", R"({"s":"abc","n":5,"d":2.5,"flag":true,"words":["a","b"],"kids":[{"n":1},{"s":"x"}]})", true },
        Case { "UnknownKeysKept", R"({"s":"a","other":{"x":[null,false,{}]},"ключ":1})", true },
        Case { "EmptyContainers", R"({"words":[],"kids":[],"raw":{}})", true },
        Case { "NullsAreAbsent", R"({"s":null,"n":null,"words":null,"kids":null})", true },
        Case { "Whitespace", " \t\r\n{ \"s\" : \"a\" , \"n\" :\n7 } \n", true },
        Case { "SimpleEscapes", R"({"s":"q\"b\\s\/n\nt\tr\rb\bf\f"})", true },
        Case { "UnicodeEscapes", R"({"s":"\u00e9\u4E2D\u0041"})", true },
        Case { "SurrogatePair", R"({"s":"\ud83d\ude2d!"})", true },
        Case { "RawUtf8", "{\"s\":\"Tuy\xe1\xbb\x87t v\xe1\xbb\x9di \xf0\x9f\x98\xad \xc3\xa9\"}", true },
        Case { "Integer18Digits", R"({"n":-123456789012345678})", true },
        Case { "WholeReals", R"({"n":1.0,"d":3,"kids":[{"n":1e3},{"n":-2E+2}]})", true },
        Case { "NegativeZeroReal", R"({"d":-0.0})", true },
        Case { "Int64MinAsReal", R"({"n":-9.223372036854775808e18})", true },
        Case { "Int64MaxAsReal", R"({"n":9.223372036854775807e18})", true },
        Case { "ExtremeReals", R"({"d":1.7976931348623157e308,"kids":[{"d":5e-324},{"d":0.1}]})", true },
        Case { "FractionForInteger", R"({"n":1.5})", true },
        Case { "HugeRealForInteger", R"({"n":1e19})", true },
        Case { "TextForInteger", R"({"n":"1"})", true },
        Case { "NumberForText", R"({"s":1})", true },
        Case { "NumberForBool", R"({"flag":0})", true },
        Case { "NullInList", R"({"words":["a",null]})", true },
        Case { "BadElementFailsList", R"({"kids":[{"n":1},{"s":true}]})", true },
        Case { "ObjectForList", R"({"words":{}})", true },
        Case { "ModerateNesting", nested(30), true },
        Case { "EnvelopeStatusNull", R"({"statusCode":null,"message":"ok"})", true, true },
        Case { "EnvelopeMessageMissing", R"({"statusCode":200})", true, true },
        Case { "RootIsArray", "[1,2]", true, true },
        // Handed to Qt.
        Case { "Int64Max", R"({"n":9223372036854775807})", false },
        Case { "Int64Min", R"({"n":-9223372036854775808})", false },
        Case { "BeyondInt64", R"({"n":9223372036854775808})", false },
        Case { "NegativeZero", R"({"n":-0,"d":-0})", false },
        Case { "RealOverflow", R"({"d":1e400})", false },
        Case { "LeadingZero", R"({"n":01})", false },
        Case { "BareDot", R"({"d":1.})", false },
        Case { "PlusSign", R"({"n":+1})", false },
        Case { "LoneHighSurrogate", R"({"s":"\ud83d"})", false },
        Case { "LoneLowSurrogate", R"({"s":"\ude2d x"})", false },
        Case { "EscapedNul", R"({"s":"a\u0000b"})", false },
        Case { "UnknownEscape", R"({"s":"\x"})", false },
        Case { "EscapedKey", R"({"\u0073":"escaped","n":1})", false },
        Case { "DuplicateKeys", R"({"s":"first","n":1,"s":"second"})", false },
        Case { "DuplicateEnvelopeKeys", R"({"statusCode":200,"message":"a","message":"b"})", false, true },
        Case { "InvalidByte", "{\"s\":\"a\xff\"}", false },
        Case { "OverlongUtf8", "{\"s\":\"\xc0\xaf\"}", false },
        Case { "TruncatedUtf8", "{\"s\":\"\xe4\xb8\"}", false },
        Case { "EncodedSurrogate", "{\"s\":\"\xed\xa0\x80\"}", false },
        Case { "ControlCharacter", "{\"s\":\"a\x01\"}", false },
        Case { "DeepNesting", nested(200), false },
        Case { "ByteOrderMark", "\xef\xbb\xbf{\"statusCode\":200,\"message\":\"ok\"}", false, true },
        Case { "TrailingGarbage", R"({"statusCode":200,"message":"ok"}x)", false, true },
        Case { "TwoDocuments", R"({"statusCode":200,"message":"ok"}{})", false, true },
        Case { "Truncated", R"({"statusCode":200,"message":"ok)", false, true },
        Case { "Empty", "", false, true },
        Case { "BadLiteral", R"({"flag":tru})", false },
        Case { "TrailingComma", R"({"words":["a",]})", false }));

} // namespace
