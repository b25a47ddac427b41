/*
 * Decodes JSON bodies into typed envelopes and checks when a payload is present, when it is absent
 * and when decoding throws. A small record type stands for the payload, and its decode function is
 * what the generic code calls for the data member or for each list element. Errors carry the path
 * to the offending value, which the tests match as text. The last test covers the other direction,
 * writing objects with optional fields.
 */
#include "MorviKit/Records/APIResponse.h"

#include <gtest/gtest.h>

using namespace morvi;

namespace {

struct Item {
    qint64 id = 0;
    QString name;
    // A required read throws when the key is missing, null or of the wrong type, so no half-filled
    // Item is returned. The message gives the full path, such as data.name, although only "name"
    // is passed here.
    static Item decode(const json::ObjectReader& r)
    {
        Item out;
        out.id = r.required<qint64>("id");
        out.name = r.required<QString>("name");
        return out;
    }
};

// NoPayload still means a successful decode, with data left empty; Fails means that a
// DecodingError was thrown.
enum class Outcome { Payload, NoPayload, Fails };

struct EnvelopeCase {
    const char* name;
    const char* body;
    Outcome outcome;
    // Left null for bodies that are no JSON object at all, such as "[1,2]", where only the failure
    // itself is checked.
    const char* failingKey = nullptr; // part of the decoding message, when it fails
};

void PrintTo(const EnvelopeCase& c, std::ostream* os) { *os << c.name; }

class ItemEnvelope : public ::testing::TestWithParam<EnvelopeCase> { };

TEST_P(ItemEnvelope, DecodesAsTheConventionsSay)
{
    const EnvelopeCase& c = GetParam();
    try {
        const APIResponse<Item> envelope = decodeEnvelope<Item>(QByteArray(c.body));
        ASSERT_NE(c.outcome, Outcome::Fails) << "decoded although it should fail";
        EXPECT_EQ(envelope.data.has_value(), c.outcome == Outcome::Payload);
    } catch (const DecodingError& error) {
        // An exception in a case that should decode ends the test here and prints its text.
        ASSERT_EQ(c.outcome, Outcome::Fails) << error.what();
        if (c.failingKey) {
            EXPECT_TRUE(error.message().contains(QLatin1String(c.failingKey))) << error.what();
        }
    }
}

// The status code and message are required, while data may be null or absent. Integers go by value
// and not by spelling: 1.0 is accepted as 1, but 1.5 and the string "1" are not.
// 9223372036854775807 is the largest 64-bit value, so the same number plus one must fail rather
// than wrap or be rounded.
INSTANTIATE_TEST_SUITE_P(Envelope, ItemEnvelope,
    ::testing::Values(
        EnvelopeCase { "Complete", R"({"statusCode":200,"message":"ok","data":{"id":1,"name":"a"}})", Outcome::Payload },
        EnvelopeCase { "NoStatusCode", R"({"message":"ok","data":{"id":1,"name":"a"}})", Outcome::Fails, "statusCode" },
        EnvelopeCase { "MessageMissing", R"({"statusCode":200,"data":{"id":1,"name":"a"}})", Outcome::Fails, "message" },
        EnvelopeCase { "MessageNull", R"({"statusCode":200,"message":null,"data":{"id":1,"name":"a"}})", Outcome::Fails, "message" },
        EnvelopeCase { "MessageNumber", R"({"statusCode":200,"message":5,"data":{"id":1,"name":"a"}})", Outcome::Fails, "message" },
        EnvelopeCase { "DataNull", R"({"statusCode":200,"message":"ok","data":null})", Outcome::NoPayload },
        EnvelopeCase { "DataMissing", R"({"statusCode":200,"message":"ok"})", Outcome::NoPayload },
        EnvelopeCase { "UnknownKeysIgnored", R"({"statusCode":200,"message":"ok","extra":[1],"data":{"id":1,"name":"a","more":{}}})", Outcome::Payload },
        EnvelopeCase { "Int64Max", R"({"statusCode":200,"message":"ok","data":{"id":9223372036854775807,"name":"a"}})", Outcome::Payload },
        EnvelopeCase { "Int64Min", R"({"statusCode":200,"message":"ok","data":{"id":-9223372036854775808,"name":"a"}})", Outcome::Payload },
        EnvelopeCase { "WholeDoubleIsInteger", R"({"statusCode":200.0,"message":"ok","data":{"id":1.0,"name":"a"}})", Outcome::Payload },
        EnvelopeCase { "FractionFails", R"({"statusCode":200,"message":"ok","data":{"id":1.5,"name":"a"}})", Outcome::Fails, "data.id" },
        EnvelopeCase { "StringIntegerFails", R"({"statusCode":200,"message":"ok","data":{"id":"1","name":"a"}})", Outcome::Fails, "data.id" },
        EnvelopeCase { "BeyondInt64Fails", R"({"statusCode":200,"message":"ok","data":{"id":9223372036854775808,"name":"a"}})", Outcome::Fails, "data.id" },
        EnvelopeCase { "BadPayloadFailsEnvelope", R"({"statusCode":200,"message":"ok","data":{"id":1}})", Outcome::Fails, "data.name" },
        EnvelopeCase { "RequiredNullFails", R"({"statusCode":200,"message":"ok","data":{"id":null,"name":"a"}})", Outcome::Fails, "data.id" },
        EnvelopeCase { "ErrorEmptyObject", R"({"statusCode":400,"message":"bad","error":{}})", Outcome::NoPayload },
        EnvelopeCase { "ErrorAsStringFails", R"({"statusCode":400,"message":"bad","error":"boom"})", Outcome::Fails, "error" },
        EnvelopeCase { "NotJson", "<html>oops</html>", Outcome::Fails },
        EnvelopeCase { "TopLevelArray", "[1,2]", Outcome::Fails },
        EnvelopeCase { "Empty", "", Outcome::Fails }),
    [](const auto& info) { return std::string(info.param.name); });

struct EmptyCase {
    const char* name;
    const char* data; // JSON text of the data member, or nullptr for none
    bool hasPayload;
};

void PrintTo(const EmptyCase& c, std::ostream* os) { *os << c.name; }

// Here the payload type has no content to check, so only its presence counts.
class EmptyDataEnvelope : public ::testing::TestWithParam<EmptyCase> { };

TEST_P(EmptyDataEnvelope, AnyNonNullValueIsAPayload)
{
    const EmptyCase& c = GetParam();
    // The body is put together from text so that the data key can be left out altogether. The Null
    // case becomes {"statusCode":200,"message":"ok","data":null}, and the Missing case ends after
    // the message.
    QByteArray body = R"({"statusCode":200,"message":"ok")";
    if (c.data)
        body += QByteArray(R"(,"data":)") + c.data;
    body += "}";
    const APIResponse<EmptyData> envelope = decodeEnvelope<EmptyData>(body);
    EXPECT_EQ(envelope.data.has_value(), c.hasPayload);
}

// Values that look empty, such as 0, false and [], still count as a payload; just null and a
// missing key do not.
INSTANTIATE_TEST_SUITE_P(Envelope, EmptyDataEnvelope,
    ::testing::Values(EmptyCase { "EmptyObject", "{}", true }, EmptyCase { "ObjectWithMembers", R"({"a":1})", true },
        EmptyCase { "EmptyArray", "[]", true }, EmptyCase { "String", R"("x")", true },
        EmptyCase { "Number", "0", true }, EmptyCase { "False", "false", true },
        EmptyCase { "Null", "null", false }, EmptyCase { "Missing", nullptr, false }),
    [](const auto& info) { return std::string(info.param.name); });

// The error object and its fields are optional separately: {} gives an error whose code is absent,
// whereas a body without the key gives no error. A null detail reads the same as a missing one.
TEST(Envelope, ErrorDetailFieldsAreOptional)
{
    const auto withDetail = decodeEnvelope<EmptyData>(R"({"statusCode":409,"message":"taken","error":{"code":"dup","details":null}})");
    ASSERT_TRUE(withDetail.error.has_value());
    EXPECT_EQ(withDetail.error->code, QStringLiteral("dup"));
    EXPECT_FALSE(withDetail.error->details.has_value());
    EXPECT_EQ(withDetail.statusCode, 409);
    EXPECT_EQ(withDetail.message, QStringLiteral("taken"));

    const auto empty = decodeEnvelope<EmptyData>(R"({"statusCode":400,"message":"bad","error":{}})");
    ASSERT_TRUE(empty.error.has_value());
    EXPECT_FALSE(empty.error->code.has_value());

    EXPECT_FALSE(decodeEnvelope<EmptyData>(R"({"statusCode":200,"message":"ok"})").error.has_value());
}

TEST(Envelope, MessagesNameWhatWasFound)
{
    // Gives an empty string when decoding succeeds, so the text checks below fail in that case
    // too.
    const auto messageOf = [](const char* body) {
        try {
            (void)decodeEnvelope<Item>(QByteArray(body));
        } catch (const DecodingError& error) {
            return error.message();
        }
        return QString();
    };
    EXPECT_TRUE(messageOf(R"({"statusCode":200,"message":"ok","data":{"id":1,"name":3}})").contains(QLatin1String("expected a string but found a number")));
    EXPECT_TRUE(messageOf(R"({"statusCode":200,"message":"ok","data":{"id":1.5,"name":"a"}})").contains(QLatin1String("not a whole 64-bit integer")));
}

// One bad element fails the whole list, and a null element is not skipped. Indexes in the path
// count from 0, so the second element's name is reported as [1].name.
TEST(Envelope, ListElementsAreStrict)
{
    using Items = QList<Item>;
    const auto good = json::decodeDocument<Items>(R"([{"id":1,"name":"a"},{"id":2,"name":"b"}])");
    EXPECT_EQ(good.size(), 2);
    try {
        (void)json::decodeDocument<Items>(R"([{"id":1,"name":"a"},{"id":2,"name":7}])");
        // Reached only if nothing was thrown; it ends the test without going through the handler.
        FAIL() << "a bad element must fail the whole list";
    } catch (const DecodingError& error) {
        EXPECT_TRUE(error.message().contains(QLatin1String("[1].name"))) << error.what();
    }
    EXPECT_THROW((void)json::decodeDocument<Items>(R"([{"id":1,"name":"a"},null])"), DecodingError);
}

TEST(JsonWriter, AbsentOptionalsLeaveNoKey)
{
    json::ObjectWriter writer;
    // The empty optional must leave out "b" entirely instead of writing null. The number 0.5 is
    // exact in binary, so it can be compared for equality after the round trip.
    writer.put("a", QStringLiteral("x")).put("b", std::optional<qint64> {}).put("c", std::optional<double> { 0.5 });
    const QJsonObject object = QJsonDocument::fromJson(json::toCompactBytes(writer.object())).object();
    EXPECT_EQ(object.keys(), (QStringList { QStringLiteral("a"), QStringLiteral("c") }));
    EXPECT_EQ(object.value(QLatin1String("c")).toDouble(), 0.5);
    // None of the keys or values holds a space, so one found here could come only from the
    // formatting.
    EXPECT_FALSE(json::toCompactBytes(writer.object()).contains(' '));
}

} // namespace
