// The reader must read what Qt's reader reads: the same value for every reply Qt takes, or a
// refusal where both refuse. Where it is stricter on purpose (numbers beyond 64 bits, lone
// surrogates, raw control characters, escapes and numbers JSON does not have) the table says so
// and the message names the problem. Where Qt loses a character (a raw byte-order mark opening a
// string) the reader keeps it.
// Records decode the same from a reply as from Qt's own rewriting of it, so duplicates, escapes
// and layout cannot change a record.

#include "MorviKit/Records/APIResponse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace morvi;

namespace {

// These are the members a record asks for by name. Members it does not ask for are covered by
// comparing the whole QJsonValue trees, so they have no field here.
struct Probe {
    std::optional<QString> s;
    std::optional<qint64> n;
    std::optional<double> d;
    std::optional<bool> flag;
    std::optional<QList<QString>> words;
    std::optional<QList<Probe>> kids;

    static Probe decode(const json::ObjectReader& r)
    {
        Probe out;
        out.s = r.optional<QString>("s");
        out.n = r.optional<qint64>("n");
        out.d = r.optional<double>("d");
        out.flag = r.optional<bool>("flag");
        out.words = r.optional<QList<QString>>("words");
        out.kids = r.optional<QList<Probe>>("kids");
        return out;
    }

    bool operator==(const Probe& o) const
    {
        // Doubles bit for bit, so 0 and -0 or a rounding difference show up.
        const bool sameD = d.has_value() == o.d.has_value() && (!d || std::signbit(*d) == std::signbit(*o.d)) && d == o.d;
        // Lists of kids go through this same operator, so a lost minus sign is noticed in nested
        // records too.
        return s == o.s && n == o.n && sameD && flag == o.flag && words == o.words && kids == o.kids;
    }
};

// Either reply is filled and error is empty, or reply is empty and error holds the message.
// Comparing both parts therefore covers success and failure alike.
struct Outcome {
    std::optional<APIResponse<Probe>> reply;
    QString error;
};

// Runs the whole record path, envelope included, and turns a DecodingError into data so that two
// decodes can be compared. Other exceptions are let through and fail the test.
Outcome decoded(const QByteArray& body)
{
    try {
        return { decodeEnvelope<Probe>(body), {} };
    } catch (const DecodingError& e) {
        return { std::nullopt, e.message() };
    }
}

// Selects the branch of ReadsWhatQtReads that judges the case. The two values other than AsQt also
// require that Qt really behaves differently, so a case fails once its difference is gone.
enum class Reading { AsQt, StricterThanQt, KeepsByteOrderMark };

/// The bytes with every raw byte-order mark after the first byte written as an escape, which
/// Qt's reader keeps (it drops a raw one that opens a string).
QByteArray escapedByteOrderMarks(const QByteArray& body)
{
    return body.left(1) + body.mid(1).replace("\xEF\xBB\xBF", "\\ufeff");
}

struct Case {
    const char* name;
    QByteArray data; // the payload; wrapped in an envelope unless whole is set
    Reading reading = Reading::AsQt;
    // Every StricterThanQt case has to set this, because the test searches the error message for
    // it. The other readings never look at it.
    const char* problem = nullptr; // part of the message where only this reader refuses
    bool whole = false;
    // As a double, 9.223372036854775807e18 rounds to 9223372036854775808, one more than qint64 can
    // hold. The original text decodes as an integer and the rewritten one cannot, so such cases
    // compare only the trees.
    bool recordsToo = true; // false where Qt's rewriting changes how a number is written
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

QByteArray bodyOf(const Case& c)
{
    // The payload goes in byte for byte, so invalid UTF-8 and broken syntax reach the reader
    // unchanged. Cases about the envelope, the root or trailing bytes set whole and supply the
    // complete body.
    return c.whole ? c.data : QByteArray(R"({"statusCode":200,"message":"ok","data":)") + c.data + '}';
}

QByteArray nested(int depth)
{
    // The payload object counts as one level, so nested(3) gives {"s":"deep","raw":[[]]}. The
    // depth must be at least 2, since with 1 the "raw" key would have no value. The envelope adds
    // one more level around the result.
    return QByteArray(R"({"s":"deep","raw":)") + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + '}';
}

// nestedObjects(2) gives {"a":{"a":1}}. The cases pass it as a whole body, so the depth is exactly
// the number of objects in the reply.
QByteArray nestedObjects(int depth)
{
    QByteArray out;
    for (int i = 0; i < depth; ++i)
        out += R"({"a":)";
    out += '1';
    return out + QByteArray(depth, '}');
}

std::optional<QJsonValue> throughQt(const QByteArray& body)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // The error code decides, not the content of the document, so an empty object or array still
    // counts as accepted.
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

// The error string is written only on failure and is otherwise left as the caller passed it. An
// empty return therefore always comes with the reader's message.
std::optional<QJsonValue> throughReader(const QByteArray& body, QString* error)
{
    try {
        return json::readValue(body);
    } catch (const DecodingError& e) {
        *error = e.message();
    }
    return std::nullopt;
}

class JsonReaderDifferential : public ::testing::TestWithParam<Case> { };

TEST_P(JsonReaderDifferential, ReadsWhatQtReads)
{
    const Case& c = GetParam();
    const QByteArray body = bodyOf(c);
    const std::optional<QJsonValue> qt = throughQt(body);
    QString error;
    const std::optional<QJsonValue> ours = throughReader(body, &error);
    if (c.reading == Reading::StricterThanQt) {
        // Acceptance by Qt is part of the claim: if both refused, the case would belong under
        // AsQt.
        EXPECT_TRUE(qt.has_value()) << "Qt refuses this too; the case no longer shows a difference";
        ASSERT_FALSE(ours.has_value());
        EXPECT_TRUE(error.contains(QLatin1String(c.problem))) << error.toStdString();
        // The tree reader and the record decoder must report the problem in the same words, so
        // callers see one message whichever way they read the body.
        EXPECT_EQ(decoded(body).error, error) << "a record decode fails with the same message";
        return;
    }
    if (c.reading == Reading::KeepsByteOrderMark) {
        ASSERT_TRUE(ours.has_value()) << error.toStdString();
        EXPECT_NE(*ours, *qt) << "Qt keeps it too; the case no longer shows a difference";
        // Qt keeps a mark that is written as an escape, so its reading of the escaped body
        // supplies the expected tree for the raw one.
        EXPECT_EQ(*ours, *throughQt(escapedByteOrderMarks(body)));
        return;
    }
    // Stops on a mismatch, because the comparison below dereferences both. When both refuse, the
    // test ends at the next check without comparing messages, as throughQt keeps no text from Qt.
    ASSERT_EQ(ours.has_value(), qt.has_value()) << error.toStdString();
    if (!qt)
        return;
    // Covers the full tree, including members that Probe never reads, such as "other" in
    // UnknownKeysKept.
    EXPECT_EQ(*ours, *qt);

    if (!c.recordsToo)
        return;
    // Qt's compact output has one member per key, no layout and its own choice of escapes. For
    // DuplicateKeys only "s":"second" is left, so the direct decode must pick the last duplicate
    // by itself to agree.
    const QByteArray rewritten = QJsonDocument::fromJson(body).toJson(QJsonDocument::Compact);
    const Outcome direct = decoded(body);
    // Both bodies go through the same decoder, so a difference can only come from how the reply
    // was written. Failures are compared too: TextForInteger must give the same message before and
    // after the rewriting.
    const Outcome viaQt = decoded(rewritten);
    EXPECT_EQ(direct.error, viaQt.error);
    ASSERT_EQ(direct.reply.has_value(), viaQt.reply.has_value());
    if (direct.reply) {
        EXPECT_EQ(direct.reply->statusCode, viaQt.reply->statusCode);
        EXPECT_EQ(direct.reply->message, viaQt.reply->message);
        EXPECT_EQ(direct.reply->error, viaQt.reply->error);
        EXPECT_TRUE(direct.reply->data == viaQt.reply->data);
    }
}

// The function at the end turns each name into part of the test's name, so names must be unique
// and use only letters, digits and underscores. TrailingNul passes the length 34, which is 33
// characters of JSON plus the NUL; without it the array would end before the NUL.
// BeyondInt64WithinUint64 and BeyondUint64 mark the two sides of the upper limit:
// 9223372036854775808 is read as Qt reads it, 18446744073709551616 is refused.
INSTANTIATE_TEST_SUITE_P(Replies, JsonReaderDifferential,
    ::testing::Values(
        Case { "Plain", R"({"s":"abc","n":5,"d":2.5,"flag":true,"words":["a","b"],"kids":[{"n":1},{"s":"x"}]})" },
        Case { "UnknownKeysKept", R"({"s":"a","other":{"x":[null,false,{}]},"ключ":1})" },
        Case { "EmptyContainers", R"({"words":[],"kids":[],"raw":{}})" },
        Case { "NullsAreAbsent", R"({"s":null,"n":null,"words":null,"kids":null})" },
        Case { "Whitespace", " \t\r\n{ \"s\" : \"a\" , \"n\" :\n7 } \n" },
        Case { "SimpleEscapes", R"({"s":"q\"b\\s\/n\nt\tr\rb\bf\f"})" },
        Case { "UnicodeEscapes", R"({"s":"\u00e9\u4E2D\u0041"})" },
        Case { "LeadingByteOrderMarkInString", R"({"s":"\ufeffhello","words":["\uFEFF","\ufeff\ufeffx"]})" },
        Case { "RawByteOrderMarkInString", "{\"s\":\"\xef\xbb\xbf\xef\xbb\xbfhello\",\"\xef\xbb\xbfk\":1}", Reading::KeepsByteOrderMark },
        Case { "SurrogatePair", R"({"s":"\ud83d\ude2d!"})" },
        Case { "RawUtf8", "{\"s\":\"Tuy\xe1\xbb\x87t v\xe1\xbb\x9di \xf0\x9f\x98\xad \xc3\xa9\"}" },
        Case { "EscapedNul", R"({"s":"a\u0000b"})" },
        Case { "EscapedKey", R"({"\u0073":"escaped","n":1})" },
        Case { "DuplicateKeys", R"({"s":"first","n":1,"s":"second"})" },
        Case { "DuplicateKeysInManyMembers", R"({"a":1,"b":2,"c":3,"n":4,"e":5,"f":6,"n":7,"flag":false,"flag":true})" },
        Case { "DuplicateEnvelopeKeys", R"({"statusCode":200,"message":"a","message":"b"})", Reading::AsQt, nullptr, true },
        Case { "Integer18Digits", R"({"n":-123456789012345678})" },
        Case { "Int64Max", R"({"n":9223372036854775807})" },
        Case { "Int64Min", R"({"n":-9223372036854775808})" },
        Case { "BeyondInt64WithinUint64", R"({"n":9223372036854775808})" },
        Case { "WholeReals", R"({"n":1.0,"d":3,"kids":[{"n":1e3},{"n":-2E+2}]})" },
        Case { "NegativeZero", R"({"n":-0,"d":-0})" },
        Case { "NegativeZeroReal", R"({"d":-0.0,"kids":[{"n":-0.0}]})" },
        Case { "ExtremeReals", R"({"d":1.7976931348623157e308,"kids":[{"d":5e-324},{"d":0.1}]})" },
        Case { "FractionForInteger", R"({"n":1.5})" },
        Case { "HugeRealForInteger", R"({"n":1e19})" },
        Case { "TextForInteger", R"({"n":"1"})" },
        Case { "NumberForText", R"({"s":1})" },
        Case { "NumberForBool", R"({"flag":0})" },
        Case { "NullInList", R"({"words":["a",null]})" },
        Case { "BadElementFailsList", R"({"kids":[{"n":1},{"s":true}]})" },
        Case { "ObjectForList", R"({"words":{}})" },
        Case { "Nesting1024", nested(1024) },
        Case { "Nesting1025", nested(1025) },
        Case { "ObjectNesting1024", nestedObjects(1024), Reading::AsQt, nullptr, true },
        Case { "ObjectNesting1025", nestedObjects(1025), Reading::AsQt, nullptr, true },
        Case { "ByteOrderMark", "\xef\xbb\xbf{\"statusCode\":200,\"message\":\"ok\"}", Reading::AsQt, nullptr, true },
        Case { "EnvelopeStatusNull", R"({"statusCode":null,"message":"ok"})", Reading::AsQt, nullptr, true },
        Case { "RootIsArray", "[1,2]", Reading::AsQt, nullptr, true },
        Case { "RootIsScalar", "5", Reading::AsQt, nullptr, true },
        Case { "RealOverflow", R"({"d":1e400})" },
        Case { "RealUnderflow", R"({"d":1e-400})" },
        Case { "LongZeroFractionUnderflow", QByteArray(R"({"d":0.)") + QByteArray(400, '0') + "1}" },
        Case { "ZeroWithExponent", R"({"d":0e-999,"n":0.000e5})" },
        Case { "LeadingZero", R"({"n":01})" },

        Case { "PlusSign", R"({"n":+1})" },

        Case { "InvalidByte", "{\"s\":\"a\xff\"}" },
        Case { "OverlongUtf8", "{\"s\":\"\xc0\xaf\"}" },
        Case { "TruncatedUtf8", "{\"s\":\"\xe4\xb8\"}" },
        Case { "EncodedSurrogate", "{\"s\":\"\xed\xa0\x80\"}" },
        Case { "EscapedBackslashThenInvalidByte", "{\"s\":\"\\\\\xb2\"}" },
        Case { "TrailingGarbage", R"({"statusCode":200,"message":"ok"}x)", Reading::AsQt, nullptr, true },
        Case { "TrailingNul", QByteArray("{\"statusCode\":200,\"message\":\"ok\"}\0", 34), Reading::AsQt, nullptr, true },
        Case { "TwoDocuments", R"({"statusCode":200,"message":"ok"}{})", Reading::AsQt, nullptr, true },
        Case { "Truncated", R"({"statusCode":200,"message":"ok)", Reading::AsQt, nullptr, true },
        Case { "Empty", "", Reading::AsQt, nullptr, true },
        Case { "BadLiteral", R"({"flag":tru})" },
        Case { "TrailingComma", R"({"words":["a",]})" },
        // Written numbers that Qt's rewriting would change: the tree must still agree.
        Case { "Int64MaxAsReal", R"({"n":9.223372036854775807e18})", Reading::AsQt, nullptr, false, false },
        Case { "Int64MinAsReal", R"({"n":-9.223372036854775808e18})", Reading::AsQt, nullptr, false, false },
        Case { "RoundedFraction", R"({"n":4611686018427387903.5})", Reading::AsQt, nullptr, false, false },
        // Stricter than Qt on purpose.
        Case { "BeyondUint64", R"({"n":18446744073709551616})", Reading::StricterThanQt, "beyond 64 bits" },
        Case { "BelowInt64", R"({"n":-9223372036854775809})", Reading::StricterThanQt, "beyond 64 bits" },
        Case { "LoneHighSurrogate", R"({"s":"\ud83d"})", Reading::StricterThanQt, "lone surrogate" },
        Case { "LoneLowSurrogate", R"({"s":"\ude2d x"})", Reading::StricterThanQt, "lone surrogate" },
        Case { "HighSurrogateThenLetter", R"({"s":"\ud83d\u0041"})", Reading::StricterThanQt, "lone surrogate" },
        Case { "ControlCharacter", "{\"s\":\"a\x01\"}", Reading::StricterThanQt, "control character" },
        Case { "BareDot", R"({"d":1.})", Reading::StricterThanQt, "an invalid number" },
        Case { "LeadingDot", R"({"d": .5})", Reading::StricterThanQt, "an invalid number" },
        Case { "UnknownEscape", R"({"s":"\x"})", Reading::StricterThanQt, "an invalid escape" },
        Case { "EscapedInvalidByte", "{\"s\":\"\\\xb2\"}", Reading::StricterThanQt, "an invalid escape" }),
    [](const auto& info) { return std::string(info.param.name); });

// ---- integers are judged from the number as written ----

struct IntegerCase {
    const char* name;
    // Kept as text and pasted into the reply unchanged, because the spelling is what is being
    // tested: 42, 42.000 and 4.2e1 must all decode to 42.
    const char* number;
    std::optional<qint64> expected; // nothing: the field fails
};

void PrintTo(const IntegerCase& c, std::ostream* os) { *os << c.name; }

class WrittenInteger : public ::testing::TestWithParam<IntegerCase> { };

TEST_P(WrittenInteger, IsWholeAndWithin64BitsExactly)
{
    const IntegerCase& c = GetParam();
    // The two closing braces end the data object and then the envelope. This nesting is also why
    // the expected message names the key as data.n.
    const Outcome outcome = decoded(QByteArray(R"({"statusCode":200,"message":"ok","data":{"n":)") + c.number + "}}");
    if (!c.expected) {
        EXPECT_TRUE(outcome.error.contains(QLatin1String("'data.n' expected a whole number within 64 bits"))) << outcome.error.toStdString();
        return;
    }
    // Both the reply and its data must be present before the next line dereferences them; on
    // failure the decoding message is printed.
    ASSERT_TRUE(outcome.reply && outcome.reply->data) << outcome.error.toStdString();
    EXPECT_EQ(outcome.reply->data->n, c.expected);
}

// Several of these come out wrong if the number passes through a double first.
// 4611686018427387903.5 would round to the whole number 4611686018427387904 and be accepted, and
// 1.0000000000000000001 would round to 1. In the other direction, 9.223372036854775807E18 would
// round up past the largest qint64 and be refused although it fits. A negative exponent alone is
// no reason to refuse: 12300e-2 is exactly 123.
INSTANTIATE_TEST_SUITE_P(Json, WrittenInteger,
    ::testing::Values(
        IntegerCase { "Plain", "42", 42 },
        IntegerCase { "WholeReal", "42.000", 42 },
        IntegerCase { "Exponent", "4.2e1", 42 },
        IntegerCase { "NegativeZeroReal", "-0.0", 0 },
        IntegerCase { "Int64MaxWithFraction", "9223372036854775807.0", std::numeric_limits<qint64>::max() },
        IntegerCase { "Int64MaxWithExponent", "9.223372036854775807E18", std::numeric_limits<qint64>::max() },
        IntegerCase { "Int64MinWithExponent", "-9.223372036854775808e18", std::numeric_limits<qint64>::min() },
        IntegerCase { "TrailingZerosInExponent", "12300e-2", 123 },
        IntegerCase { "HalfNearTheTop", "4611686018427387903.5", std::nullopt },
        IntegerCase { "TinyFraction", "1.0000000000000000001", std::nullopt },
        IntegerCase { "Int64MaxPlusOneAsReal", "9.223372036854775808e18", std::nullopt },
        IntegerCase { "BeyondInt64", "9223372036854775808", std::nullopt },
        IntegerCase { "Fraction", "0.5", std::nullopt },
        IntegerCase { "HugeReal", "1e300", std::nullopt }),
    [](const auto& info) { return std::string(info.param.name); });

// ---- large replies ----

TEST(JsonReaderLarge, ObjectWithEightyThousandKeysReadsWithTheLastDuplicate)
{
    QByteArray data = "{";
    // Each round leaves a comma behind, so the members appended after the loop follow on directly.
    // The generated keys run from k0 to k79999 and cannot collide with "s" or "n", which leaves
    // "s" as the only duplicate.
    for (int i = 0; i < 80000; ++i)
        data += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ',';
    data += R"("s":"first","n":1,"s":"last"})";
    const Case c { "EightyThousandKeys", data };
    const Outcome outcome = decoded(bodyOf(c));
    ASSERT_TRUE(outcome.reply && outcome.reply->data) << outcome.error.toStdString();
    EXPECT_EQ(outcome.reply->data->s, QStringLiteral("last"));
    EXPECT_EQ(outcome.reply->data->n, 1);
    QString error;
    // The record shows only two members; this compares all the others with Qt's tree as well.
    EXPECT_EQ(throughReader(bodyOf(c), &error), throughQt(bodyOf(c)));
}

TEST(JsonReaderLarge, LargeReplyThenSmallOnesReadTheSame)
{
    // A 19 MB reply grows the parser's buffers; they are let go afterwards, and the replies
    // read after it must not notice.
    QByteArray kids = "[";
    // The trailing comma belongs to the text, so copies can be appended back to back and the
    // closing "end" record needs no separator.
    const QByteArray kid = R"({"s":"a reasonably long string to fill the reply with","n":123456789,"words":["x","y"]},)";
    while (kids.size() < 19 * 1024 * 1024)
        kids += kid;
    kids += R"({"s":"end"}])";
    const Outcome big = decoded(bodyOf(Case { "Big", QByteArray(R"({"kids":)") + kids + '}' }));
    ASSERT_TRUE(big.reply && big.reply->data && big.reply->data->kids) << big.error.toStdString();
    EXPECT_EQ(big.reply->data->kids->last().s, QStringLiteral("end"));
    // The 13 bytes are the opening bracket and the 12 characters of {"s":"end"}], and the 1 added
    // back is the "end" record. With two copies the size is twice kid.size() plus 13, which gives
    // 2 + 1 = 3 kids.
    EXPECT_EQ(big.reply->data->kids->size(), (kids.size() - 13) / kid.size() + 1);

    // The first round follows the big reply and the second follows a small one, so both
    // transitions are read.
    for (int i = 0; i < 2; ++i) {
        const Outcome small = decoded(bodyOf(Case { "Small", R"({"s":"after","n":7,"kids":[{"n":1}]})" }));
        ASSERT_TRUE(small.reply && small.reply->data) << small.error.toStdString();
        EXPECT_EQ(small.reply->data->s, QStringLiteral("after"));
        EXPECT_EQ(small.reply->data->kids->first().n, 1);
    }
}

TEST(JsonReaderLarge, ReplyReadWhileAnotherIsOpenKeepsBothIntact)
{
    // A record whose decoding reads another reply (nothing does today) must not disturb the
    // outer one's buffers.
    const json::Document outer(R"({"a":1,"b":2,"c":3,"d":4,"e":5,"s":"outer"})");
    const json::Path root {};
    const json::ObjectReader reader(outer.root(), root);
    // The inner reply has the same six keys with "s" moved from last to first. If it disturbed the
    // outer document, the reads below could find the wrong text or look in the wrong place.
    const QJsonValue inner = json::readValue(R"({"s":"inner","a":1,"b":2,"c":3,"d":4,"e":5})");
    EXPECT_EQ(inner.toObject().value(QLatin1String("s")).toString(), QStringLiteral("inner"));
    // The outer reader was created before the inner reply was read and is first used here, so
    // these values must have survived that read.
    EXPECT_EQ(reader.required<QString>("s"), QStringLiteral("outer"));
    EXPECT_EQ(reader.required<qint64>("e"), 5);
}

} // namespace
