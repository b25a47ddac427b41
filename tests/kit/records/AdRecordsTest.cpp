/*
 * Checks the advertisement and app update records, both how they decode and what they work out
 * from their fields. For an ad, that is the link with a ref item added and the choice between
 * image and video, made from the text of the image address. The decoding tables start from a
 * complete JSON body, change one place and expect an error with the full path to it, or none. A
 * last test sets update types by hand to check isForce and isOptional without any JSON.
 */
#include "MorviKit/Records/Ads.h"
#include "MorviKit/Records/AppUpdate.h"
#include "RecordCase.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace morvi;
using namespace morvi::testing;

namespace {

struct LinkCase {
    const char* name;
    QString link;
    QString expected;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class AdTrackingLink : public ::testing::TestWithParam<LinkCase> { };

TEST_P(AdTrackingLink, AddsRefAfterTheLinksOwnItemsUntouched)
{
    const LinkCase& c = GetParam();
    const Ad ad { u"Title"_s, c.link, u"https://ads.example/a.png"_s };
    EXPECT_EQ(ad.trackingLink(), c.expected);
}

// The item goes after the link's own query and before the fragment. In p#top?x the question mark
// belongs to the fragment, so the result is p?ref=morvi-ios#top?x; after the bare question mark of
// p? no ampersand is added. HostCaseKept shows that the text must not be rebuilt through QUrl,
// which puts scheme and host in lower case. A link that does not parse, such as one with a space,
// %zz or port 99999 (above 65535), comes back unchanged.
INSTANTIATE_TEST_SUITE_P(Links, AdTrackingLink,
    ::testing::Values(
        LinkCase { "NoQuery", u"https://shop.example/item"_s, u"https://shop.example/item?ref=morvi-ios"_s },
        LinkCase { "Query", u"https://shop.example/item?id=7&x=y"_s, u"https://shop.example/item?id=7&x=y&ref=morvi-ios"_s },
        LinkCase { "ExistingRefKeptAndAnotherAdded", u"https://shop.example/?ref=partner"_s,
            u"https://shop.example/?ref=partner&ref=morvi-ios"_s },
        LinkCase { "EncodedItemsNotReencoded", u"https://shop.example/s?q=a%2Bb%20c&n=caf%C3%A9+x&k"_s,
            u"https://shop.example/s?q=a%2Bb%20c&n=caf%C3%A9+x&k&ref=morvi-ios"_s },
        LinkCase { "FragmentStaysLast", u"https://shop.example/p?a=1#reviews"_s, u"https://shop.example/p?a=1&ref=morvi-ios#reviews"_s },
        LinkCase { "FragmentWithoutQuery", u"https://shop.example/p#top?x"_s, u"https://shop.example/p?ref=morvi-ios#top?x"_s },
        LinkCase { "EmptyQuery", u"https://shop.example/p?"_s, u"https://shop.example/p?ref=morvi-ios"_s },
        LinkCase { "HostCaseKept", u"HTTPS://Shop.Example/P"_s, u"HTTPS://Shop.Example/P?ref=morvi-ios"_s },
        LinkCase { "UnparsableUnchanged", u"https://shop.example/a b?x=1"_s, u"https://shop.example/a b?x=1"_s },
        LinkCase { "BadPercentUnchanged", u"https://shop.example/%zz"_s, u"https://shop.example/%zz"_s },
        LinkCase { "BadPortUnchanged", u"https://shop.example:99999/"_s, u"https://shop.example:99999/"_s },
        LinkCase { "EmptyUnchanged", QString(), QString() }),
    [](const auto& info) { return std::string(info.param.name); });

struct MediaCase {
    const char* name;
    QString image;
    AdMediaType expected;
};

void PrintTo(const MediaCase& c, std::ostream* os) { *os << c.name; }

class AdMediaTypeOf : public ::testing::TestWithParam<MediaCase> { };

TEST_P(AdMediaTypeOf, VideoOnlyForMp4AtTheEndOrBeforeTheQuery)
{
    const MediaCase& c = GetParam();
    const Ad ad { u"Title"_s, u"https://shop.example"_s, c.image };
    EXPECT_EQ(ad.mediaType(), c.expected);
}

// To count as video, .mp4 must stand in lower case with its dot and be followed by the end of the
// text or a question mark. Looking at the first match is not enough: in a.mp4x/b.mp4 the first is
// followed by x, but the second ends the text.
INSTANTIATE_TEST_SUITE_P(Media, AdMediaTypeOf,
    ::testing::Values(
        MediaCase { "Mp4AtEnd", u"https://cdn.example/a.mp4"_s, AdMediaType::video },
        MediaCase { "Mp4BeforeQuery", u"https://cdn.example/a.mp4?x=1"_s, AdMediaType::video },
        MediaCase { "SecondOccurrenceCounts", u"https://cdn.example/a.mp4x/b.mp4"_s, AdMediaType::video },
        MediaCase { "UpperCase", u"https://cdn.example/a.MP4"_s, AdMediaType::image },
        MediaCase { "BeforeFragment", u"https://cdn.example/a.mp4#t=1"_s, AdMediaType::image },
        MediaCase { "BeforeSlash", u"https://cdn.example/a.mp4/"_s, AdMediaType::image },
        MediaCase { "BeforeDot", u"https://cdn.example/a.mp4.jpg"_s, AdMediaType::image },
        MediaCase { "NoDot", u"https://cdn.example/amp4"_s, AdMediaType::image },
        MediaCase { "Picture", u"https://cdn.example/a.png"_s, AdMediaType::image },
        MediaCase { "Empty", QString(), AdMediaType::image }),
    [](const auto& info) { return std::string(info.param.name); });

const char* const kZones = R"({"data":{"zones":[
    {"id":"zone-1","ad":{"title":"Sale","link":"https://shop.example","image":"https://cdn.example/a.mp4","x":1}},
    {"id":"zone-2","ad":{"title":"Two","link":"https://b.example","image":"https://cdn.example/b.png"}}]},
    "status":"ok"})";

TEST(AdZonesResponse, DecodesZonesInOrder)
{
    const AdZonesResponse reply = decodeOk<AdZonesResponse>(kZones);
    // The indexes below need two zones, so a wrong size has to end the test here.
    ASSERT_EQ(reply.data.zones.size(), 2);
    EXPECT_EQ(reply.data.zones[0].id, u"zone-1"_s);
    EXPECT_EQ(reply.data.zones[0].ad.title, u"Sale"_s);
    EXPECT_EQ(reply.data.zones[0].ad.mediaType(), AdMediaType::video);
    EXPECT_EQ(reply.data.zones[1].ad.link, u"https://b.example"_s);
    EXPECT_TRUE(decodeOk<AdZonesResponse>(R"({"data":{"zones":[]}})").data.zones.isEmpty());
}

class AdZonesDecoding : public ::testing::TestWithParam<EditCase> { };

TEST_P(AdZonesDecoding, OneBrokenAdFailsTheReply)
{
    checkEdit<AdZonesResponse>(object(kZones), GetParam());
}

// Builds an edit of one key in the ad of the first zone; an undefined value removes the key. The
// edit runs later, so it captures key and value by copy, and key must point to text that lives on,
// as a string literal does.
const auto editFirstAd = [](const char* key, QJsonValue value) -> Edit {
    return [key, value](QJsonObject& o) {
        QJsonObject data = o.value(u"data").toObject();
        QJsonArray zones = data.value(u"zones").toArray();
        QJsonObject zone = zones[0].toObject();
        QJsonObject ad = zone.value(u"ad").toObject();
        if (value.isUndefined())
            ad.remove(QLatin1String(key));
        else
            ad.insert(QLatin1String(key), value);
        // Qt's JSON getters hand out copies, so the changed ad has to be put back level by level,
        // from the inside out: ad, zone, zones, data. Leave out one step and the edit is lost.
        zone.insert(u"ad", ad);
        zones[0] = zone;
        data.insert(u"zones", zones);
        o.insert(u"data", data);
    };
};

// The expected path runs from the root to the broken key, with array indexes counted from 0. One
// bad ad fails the whole reply; the zone is not skipped.
INSTANTIATE_TEST_SUITE_P(Zones, AdZonesDecoding,
    ::testing::Values(
        EditCase { "NoData", drop("data"), "data" },
        EditCase { "DataNull", set("data", QJsonValue::Null), "data" },
        EditCase { "ZonesNotAnArray", set("data", object(R"({"zones":{}})")), "data.zones" },
        EditCase { "AdWithoutImage", editFirstAd("image", QJsonValue::Undefined), "data.zones[0].ad.image" },
        EditCase { "AdLinkNull", editFirstAd("link", QJsonValue::Null), "data.zones[0].ad.link" },
        EditCase { "AdTitleNumber", editFirstAd("title", 3), "data.zones[0].ad.title" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdZonesResponse, NonObjectBodiesFail)
{
    // The last body is a JSON object, but its data is an array. Just the presence of an error is
    // checked, not its wording.
    for (const char* body : { "", "[]", "null", "<html>", R"({"data":[]})" }) {
        SCOPED_TRACE(body);
        EXPECT_FALSE(decodeError<AdZonesResponse>(body).isEmpty());
    }
}

// ---- app update ----

const char* const kUpdate = R"({"hasUpdate":true,"updateType":"force","versionName":"2.1","iosBuild":"210",
    "iosBuildNumber":210,"localization":{"locale":"en","title":"New","content":"Fixes"},
    "downloadUrl":"https://apps.example/morvi","releaseId":"r1","other":1})";

class AppUpdateDecoding : public ::testing::TestWithParam<EditCase> { };

TEST_P(AppUpdateDecoding, StrictTypeAndRequiredFlags)
{
    checkEdit<AppUpdateInfo>(object(kUpdate), GetParam());
}

// The update type is matched by exact case, so FORCE fails just as an unknown word does. Flags and
// numbers are not read from text: "true" and "210" are errors. The localization may be absent, but
// once present it must be complete.
INSTANTIATE_TEST_SUITE_P(Update, AppUpdateDecoding,
    ::testing::Values(
        EditCase { "Complete", set("unknown", 1) },
        EditCase { "TypeInUpperCase", set("updateType", "FORCE"), "updateType" },
        EditCase { "UnknownType", set("updateType", "required"), "updateType" },
        EditCase { "NoType", drop("updateType"), "updateType" },
        EditCase { "NoHasUpdate", drop("hasUpdate"), "hasUpdate" },
        EditCase { "HasUpdateAsText", set("hasUpdate", "true"), "hasUpdate" },
        EditCase { "BuildNumberAsText", set("iosBuildNumber", "210"), "iosBuildNumber" },
        EditCase { "LocalizationWithoutContent", set("localization", object(R"({"locale":"en","title":"t"})")),
            "localization.content" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppUpdateInfo, OnlyTheTwoRequiredKeys)
{
    const AppUpdateInfo info = decodeOk<AppUpdateInfo>(R"({"hasUpdate":true,"updateType":"force","versionName":null})");
    EXPECT_TRUE(info.hasUpdate);
    // Tests whether the optional fields hold a value, not what the value is. The null versionName
    // must count as absent, just like the keys left out.
    EXPECT_FALSE(info.versionName || info.iosBuild || info.iosBuildNumber || info.localization || info.downloadUrl
        || info.releaseId);

    const AppUpdateInfo full = decodeOk<AppUpdateInfo>(kUpdate);
    EXPECT_EQ(full.iosBuildNumber, 210);
    // Reading content through an empty optional would be undefined behaviour, so the test must
    // stop first.
    ASSERT_TRUE(full.localization.has_value());
    EXPECT_EQ(full.localization->content, u"Fixes"_s);
    EXPECT_EQ(full.releaseId, u"r1"_s);
}

TEST(AppUpdateInfo, ForceAndOptionalLookOnlyAtTheType)
{
    struct Case {
        AppUpdateType type;
        bool hasUpdate;
        bool isForce;
        bool isOptional;
    };
    // The first row is the telling one: force without an update is still force. The last is its
    // counterpart, where hasUpdate is true but type none makes both answers false.
    for (const Case& c : { Case { AppUpdateType::force, false, true, false }, Case { AppUpdateType::force, true, true, false },
             Case { AppUpdateType::optional, false, false, true }, Case { AppUpdateType::none, true, false, false } }) {
        SCOPED_TRACE(toString(c.type).toStdString() + (c.hasUpdate ? " with update" : " without update"));
        AppUpdateInfo info;
        info.hasUpdate = c.hasUpdate;
        info.updateType = c.type;
        EXPECT_EQ(info.isForce(), c.isForce);
        EXPECT_EQ(info.isOptional(), c.isOptional);
    }
}

} // namespace
