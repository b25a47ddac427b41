/*
 * Checks the JSON form of engagement events, of the payload that carries them, and of the ingest
 * response with its three counts. Encoding cases build an event, compare its JSON with a literal
 * and decode it again. Decoding cases start from a complete object, apply one edit and pass the
 * result to checkEdit with the key that the edit spoils, if there is one. The cases live in the
 * INSTANTIATE_TEST_SUITE_P tables, so most new checks are a new row.
 */
#include "MorviKit/Records/Engagement.h"
#include "RecordCase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace morvi;
using namespace morvi::testing;

namespace {

// Base event for the encoding tests, with the optional fields left unset. The expected JSON
// literals below repeat these values, so a change here must be made there too. The id is upper
// case and must come out letter for letter.
EngagementEvent requiredOnly()
{
    EngagementEvent e;
    e.eventId = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    e.eventType = EngagementEventType::pageViewed;
    e.sessionId = QStringLiteral("s1");
    e.comicId = QStringLiteral("c1");
    e.episodeId = QStringLiteral("e1");
    // Still below 2^53, so a JSON number held as a double keeps it exactly.
    e.clientTsMs = 1717171717171; // far beyond 2^31
    return e;
}

struct EncodeCase {
    const char* name;
    // Called inside the test body, so each run builds its own event.
    std::function<EngagementEvent()> event;
    // Parsed before comparing, so line breaks and key order in the literal do not matter.
    const char* expectedJson;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EncodeCase. Failures then show the case name instead of a byte dump.
void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

class EngagementEventEncoding : public ::testing::TestWithParam<EncodeCase> { };

// Parsed JSON is compared, so a key written as null or an extra key fails, whatever the order.
TEST_P(EngagementEventEncoding, WritesExactlyThePresentKeysAndReadsThemBack)
{
    const EncodeCase& c = GetParam();
    const EngagementEvent event = c.event();
    const QJsonObject written = event.toJson();
    EXPECT_EQ(written, object(c.expectedJson)) << json::toCompactBytes(written).toStdString();

    // Goes through bytes, not through the QJsonObject, so the written number text is covered as
    // well.
    const EngagementEvent back = decodeOk<EngagementEvent>(json::toCompactBytes(written));
    EXPECT_EQ(back.toJson(), written);
    // Fields are compared with the original event, so a value that was changed on the way back
    // shows up by name.
    EXPECT_EQ(back.clientTsMs, event.clientTsMs);
    EXPECT_EQ(back.progress, event.progress);
    EXPECT_EQ(back.metadata, event.metadata);
}

// The rows cover no optional field, every optional field, and the edge values 1.0 and an empty
// map.
INSTANTIATE_TEST_SUITE_P(Event, EngagementEventEncoding,
    ::testing::Values(
        EncodeCase { "RequiredOnly", requiredOnly,
            R"({"eventId":"6F9619FF-8B86-D011-B42D-00C04FC964FF","eventType":"page_viewed","sessionId":"s1",
                "comicId":"c1","episodeId":"e1","clientTsMs":1717171717171})" },
        EncodeCase { "EveryField",
            [] {
                EngagementEvent e = requiredOnly();
                e.eventType = EngagementEventType::episodeStarted;
                e.pageIndex = 0; // zero is present, not absent
                e.totalPages = 10;
                e.progress = 0.75;
                e.timeSpentMs = 1500;
                e.metadata = QMap<QString, QString> { { QStringLiteral("source"), QStringLiteral("reader") } };
                return e;
            },
            R"({"eventId":"6F9619FF-8B86-D011-B42D-00C04FC964FF","eventType":"episode_started","sessionId":"s1",
                "comicId":"c1","episodeId":"e1","pageIndex":0,"totalPages":10,"progress":0.75,
                "timeSpentMs":1500,"clientTsMs":1717171717171,"metadata":{"source":"reader"}})" },
        EncodeCase { "CompletedWithEmptyMetadata",
            [] {
                EngagementEvent e = requiredOnly();
                e.eventType = EngagementEventType::episodeCompleted;
                // Matches the literal 1 in the expected text, since JSON has a single number type.
                e.progress = 1.0;
                // A map that is set but empty is written as {}, while metadata that was never set
                // leaves the key out, as in RequiredOnly.
                e.metadata = QMap<QString, QString> {};
                return e;
            },
            R"({"eventId":"6F9619FF-8B86-D011-B42D-00C04FC964FF","eventType":"episode_completed","sessionId":"s1",
                "comicId":"c1","episodeId":"e1","progress":1,"clientTsMs":1717171717171,"metadata":{}})" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EngagementEventsPayload, WritesEventsInQueueOrderAndEmptyAsEmptyArray)
{
    EXPECT_EQ(EngagementEventsPayload {}.toJson(), object(R"({"events":[]})"));

    // Differs from the first event only in its id, so the id alone proves the order.
    EngagementEvent second = requiredOnly();
    second.eventId = QStringLiteral("second");
    const EngagementEventsPayload payload { { requiredOnly(), second } };
    const QJsonObject written = payload.toJson();
    // Must stop the test on failure, because the next line reads index 1.
    ASSERT_EQ(written.value(u"events").toArray().size(), 2);
    EXPECT_EQ(written.value(u"events")[1].toObject(), second.toJson());

    const EngagementEventsPayload back = decodeOk<EngagementEventsPayload>(json::toCompactBytes(written));
    ASSERT_EQ(back.events.size(), 2);
    EXPECT_EQ(back.events[0].eventId, requiredOnly().eventId);
    EXPECT_EQ(back.events[1].eventId, QStringLiteral("second"));
    // An empty list is valid, but a missing "events" key is an error.
    EXPECT_FALSE(decodeError<EngagementEventsPayload>("{}").isEmpty());
}

// JSON has no NaN or infinity; Qt would write null. The body is refused instead of sent broken.
TEST(EngagementEventsPayload, NonFiniteProgressCannotBeWritten)
{
    for (const double progress : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
             -std::numeric_limits<double>::infinity() }) {
        SCOPED_TRACE(progress);
        EngagementEvent bad = requiredOnly();
        bad.progress = progress;
        EXPECT_THROW(bad.toJson(), EngagementEncodingError);
        // One bad event refuses the whole payload, even behind a good one. The extra parentheses
        // keep the commas in the braces from splitting the macro's arguments.
        EXPECT_THROW((EngagementEventsPayload { { requiredOnly(), bad } }.toJson()), EngagementEncodingError);
    }
}

// Has every field set plus an unknown key that must be ignored. Each decoding row edits its own
// freshly parsed copy.
const char* const kEvent = R"({"eventId":"id1","eventType":"page_viewed","sessionId":"s1","comicId":"c1",
    "episodeId":"e1","pageIndex":3,"totalPages":10,"progress":0.4,"timeSpentMs":20,"clientTsMs":5,
    "metadata":{"a":"b"},"unknown":true})";

class EngagementEventDecoding : public ::testing::TestWithParam<EditCase> { };

TEST_P(EngagementEventDecoding, RequiredKeysAndExactTypeStrings)
{
    checkEdit<EngagementEvent>(object(kEvent), GetParam());
}

// A row with a third value expects decoding to fail on that key; a row without one expects
// success. The event type is matched exactly, so a shortened text, another letter case or the C++
// case name is refused.
INSTANTIATE_TEST_SUITE_P(Event, EngagementEventDecoding,
    ::testing::Values(
        EditCase { "Complete", set("extra", 1) },
        EditCase { "OptionalsNullOrMissing", [](QJsonObject& o) {
                      // Null and a missing key both count as absent for optional fields; the edits
                      // mix the two.
                      o.insert(u"pageIndex", QJsonValue::Null);
                      o.insert(u"progress", QJsonValue::Null);
                      o.remove(u"totalPages");
                      o.remove(u"timeSpentMs");
                      o.insert(u"metadata", QJsonValue::Null);
                  } },
        EditCase { "ShortenedType", set("eventType", "page_view"), "eventType" },
        EditCase { "TypeInUpperCase", set("eventType", "PAGE_VIEWED"), "eventType" },
        EditCase { "TypeCaseName", set("eventType", "pageViewed"), "eventType" },
        EditCase { "TypeNotAString", set("eventType", 0), "eventType" },
        EditCase { "NoEventId", drop("eventId"), "eventId" },
        EditCase { "NoClientTime", drop("clientTsMs"), "clientTsMs" },
        EditCase { "FractionalClientTime", set("clientTsMs", 1.5), "clientTsMs" },
        EditCase { "ProgressAsText", set("progress", "0.4"), "progress" },
        EditCase { "MetadataValueNotText", set("metadata", object(R"({"a":1})")), "metadata" },
        EditCase { "MetadataNotAnObject", set("metadata", QJsonArray { "a" }), "metadata" }),
    [](const auto& info) { return std::string(info.param.name); });

// A plain TEST can share this name because the parameterized suite runs as
// Event/EngagementEventDecoding.
TEST(EngagementEventDecoding, KeepsEveryValue)
{
    const EngagementEvent e = decodeOk<EngagementEvent>(kEvent);
    EXPECT_EQ(e.eventType, EngagementEventType::pageViewed);
    EXPECT_EQ(e.pageIndex, 3);
    EXPECT_EQ(e.totalPages, 10);
    // Exact comparison works because the parser and the compiler both round 0.4 to the same
    // nearest double.
    EXPECT_EQ(e.progress, 0.4);
    EXPECT_EQ(e.timeSpentMs, 20);
    EXPECT_EQ(e.clientTsMs, 5);
    EXPECT_EQ(e.metadata, (QMap<QString, QString> { { QStringLiteral("a"), QStringLiteral("b") } }));
}

class EngagementIngestDecoding : public ::testing::TestWithParam<EditCase> { };

TEST_P(EngagementIngestDecoding, AllThreeCountsRequired)
{
    const auto decoded = checkEdit<EngagementIngestResponse>(
        object(R"({"acceptedCount":3,"dedupedCount":1,"invalidCount":0})"), GetParam());
    // Rows that expect a failure yield no value, so the counts are checked only for accepted
    // input.
    if (decoded) {
        EXPECT_EQ(decoded->acceptedCount, 3);
        EXPECT_EQ(decoded->dedupedCount, 1);
        EXPECT_EQ(decoded->invalidCount, 0);
    }
}

// A count is never filled in: without "invalidCount" the response fails instead of reading as 0,
// and the text "3" is not converted to a number.
INSTANTIATE_TEST_SUITE_P(Ingest, EngagementIngestDecoding,
    ::testing::Values(
        EditCase { "ExtraKeysIgnored", set("rejected", QJsonArray { 1 }) },
        EditCase { "NoInvalidCount", drop("invalidCount"), "invalidCount" },
        EditCase { "AcceptedAsText", set("acceptedCount", "3"), "acceptedCount" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
