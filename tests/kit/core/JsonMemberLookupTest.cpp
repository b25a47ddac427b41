// Members are found through a per-object key index (or a walk, for small objects). These cases
// change, between objects of one page, every way a member can move, vanish or change type, and
// expect exactly what a fresh search of each object would give.

#include "MorviKit/Core/Json.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace morvi;

namespace {

struct Probe {
    qint64 b = 0;
    std::optional<qint64> a;
    std::optional<QString> c;

    static Probe decode(const json::ObjectReader& r)
    {
        Probe out;
        out.b = r.required<qint64>("b");
        out.a = r.optional<qint64>("a");
        out.c = r.optional<QString>("c");
        return out;
    }

    bool operator==(const Probe&) const = default;
};

struct LookupCase {
    const char* name;
    const char* json; // a list of Probe objects, decoded in order
    QList<Probe> expected;
    const char* error = nullptr; // the whole decoding message, when it fails
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class MemberLookup : public ::testing::TestWithParam<LookupCase> { };

TEST_P(MemberLookup, ReadsWhatAFreshSearchWouldRead)
{
    const LookupCase& c = GetParam();
    // Twice, so the second pass starts with every place remembered from the first.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        try {
            const QList<Probe> probes = json::decodeDocument<QList<Probe>>(QByteArray(c.json));
            ASSERT_EQ(c.error, nullptr) << "decoded although it should fail";
            EXPECT_EQ(probes, c.expected);
        } catch (const DecodingError& error) {
            ASSERT_NE(c.error, nullptr) << error.what();
            EXPECT_EQ(error.message(), QLatin1String(c.error));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Json, MemberLookup,
    ::testing::Values(
        LookupCase { "SameSizeMembersShifted",
            R"([{"a":1,"b":2,"c":"x"},{"b":4,"c":"y","d":0},{"a":7,"b":8,"c":"z"},{"0":0,"1":1,"b":9}])",
            { { 2, 1, QStringLiteral("x") }, { 4, {}, QStringLiteral("y") }, { 8, 7, QStringLiteral("z") }, { 9, {}, {} } } },
        LookupCase { "RequiredGoneInALaterObjectOfTheSameSize", R"([{"a":1,"b":2},{"a":3,"z":4}])", {},
            "Key '[1].b' is missing" },
        LookupCase { "OptionalTurnsNull", R"([{"a":1,"b":2},{"a":null,"b":3}])", { { 2, 1, {} }, { 3, {}, {} } } },
        LookupCase { "RequiredTurnsNull", R"([{"b":1},{"b":null}])", {}, "Key '[1].b' is null" },
        LookupCase { "RequiredChangesType", R"([{"b":1},{"b":"1"}])", {},
            "Key '[1].b' expected a whole number within 64 bits but found a string" },
        LookupCase { "OptionalChangesType", R"([{"b":1,"c":"x"},{"b":2,"c":true}])", {},
            "Key '[1].c' expected a string but found a boolean" },
        LookupCase { "EmptyObjectAfterFullOne", R"([{"a":1,"b":2,"c":"x"},{}])", {}, "Key '[1].b' is missing" }));

TEST(MemberLookupKey, SameAddressHoldingAnotherKeyReadsTheNewKey)
{
    const json::Document first(R"({"a":1,"b":2})");
    const json::Document second(R"({"a":10,"b":20,"x":0,"y":0,"z":0})");
    const json::Path root {};
    char key[8] = "a";
    EXPECT_EQ(json::ObjectReader(first.root(), root).required<qint64>(key), 1);
    std::strcpy(key, "b");
    EXPECT_EQ(json::ObjectReader(second.root(), root).required<qint64>(key), 20);
    EXPECT_TRUE(json::ObjectReader(second.root(), root).contains(key));
    std::strcpy(key, "c");
    EXPECT_FALSE(json::ObjectReader(second.root(), root).contains(key));
}

TEST(MemberLookupKey, LongKeysAreFoundEveryTime)
{
    static constexpr char kLong[] = "aKeyLongerThanAnyTheServiceUsesToday";
    const json::Document first(R"({"aKeyLongerThanAnyTheServiceUsesToday":1,"b":2})");
    const json::Document second(R"({"a":0,"aKeyLongerThanAnyTheServiceUsesToday":3,"c":0,"d":0,"e":0})");
    const json::Path root {};
    EXPECT_EQ(json::ObjectReader(first.root(), root).required<qint64>(kLong), 1);
    EXPECT_EQ(json::ObjectReader(second.root(), root).required<qint64>(kLong), 3);
}

} // namespace
