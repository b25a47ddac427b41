/*
 * Checks how category, tag and recommendation JSON turns into records, and that Category and Tag
 * compare and hash by value. The parameterised suites parse one complete JSON text, let an
 * EditCase change the object, and pass both to checkEdit together with the key path a failure must
 * name. Plain tests decode whole pages and look at the values and at the error for a bad element.
 * The identity test edits copies of two shared constants and counts the distinct results in a
 * QSet.
 */
#include "MorviKit/Records/Categories.h"
#include "MorviKit/Records/Recommendations.h"
#include "MorviKit/Records/Tags.h"
#include "RecordCase.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace morvi;
using namespace morvi::testing;

namespace {

// The "extra" key goes through each category case, so the cases that decode also show that an
// additional key does no harm. The list test below pastes this text into an array as it is, so it
// must remain one complete JSON object.
const char* const kCategory = R"({"id":"k1","title":"Drama","description":"Tears","thumbnailUrl":"https://img/k1.png",
    "createdAt":"2024-01-01","updatedAt":"2024-02-01","extra":1})";

class CategoryDecoding : public ::testing::TestWithParam<EditCase> { };

TEST_P(CategoryDecoding, DescriptionAndThumbnailRequiredTimesOptional)
{
    // The text is parsed anew for each case, so one case's edit cannot reach the next.
    checkEdit<Category>(object(kCategory), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Category, CategoryDecoding,
    ::testing::Values(
        EditCase { "CreatedNullUpdatedMissing", [](QJsonObject& o) {
                      // One case covers both ways a time can be absent: createdAt is present as
                      // null, while updatedAt has no key at all.
                      o.insert(u"createdAt", QJsonValue::Null);
                      o.remove(u"updatedAt");
                  } },
        EditCase { "EmptyDescription", set("description", "") },
        EditCase { "NoDescription", drop("description"), "description" },
        EditCase { "NoThumbnail", drop("thumbnailUrl"), "thumbnailUrl" },
        EditCase { "CreatedAtNumber", set("createdAt", 1), "createdAt" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CategoriesListData, PageAndOneBadCategory)
{
    const CategoriesListData page = decodeOk<CategoriesListData>(
        QByteArray(R"({"categories":[)") + kCategory + R"(],"nextPageToken":"t2","totalCount":7})");
    ASSERT_EQ(page.categories.size(), 1);
    EXPECT_EQ(page.categories[0].createdAt, u"2024-01-01"_s);
    EXPECT_EQ(page.nextPageToken, u"t2"_s);
    EXPECT_EQ(page.totalCount, 7);
    // The category has an id and nothing else, so the error has to give its position in the list,
    // not just the name of a key.
    EXPECT_TRUE(decodeError<CategoriesListData>(R"({"categories":[{"id":"k"}],"totalCount":1})").contains(u"categories[0]"));
    EXPECT_FALSE(decodeError<CategoriesListData>(R"({"categories":[],"totalCount":"1"})").isEmpty());
}

TEST(TagsListData, EmptyLastPage)
{
    const TagsListData page = decodeOk<TagsListData>(R"({"tags":[],"totalCount":0})");
    EXPECT_TRUE(page.tags.isEmpty());
    EXPECT_FALSE(page.nextPageToken.has_value());
    EXPECT_EQ(page.totalCount, 0);

    // createdAt is left out here, so the third member of the expected Tag below is std::nullopt
    // while updatedAt keeps its text "u".
    const TagsListData one = decodeOk<TagsListData>(R"({"tags":[{"id":"t","title":"Night","updatedAt":"u"}],"totalCount":1})");
    ASSERT_EQ(one.tags.size(), 1);
    EXPECT_EQ(one.tags[0], (Tag { u"t"_s, u"Night"_s, std::nullopt, u"u"_s }));
    EXPECT_FALSE(decodeError<TagsListData>(R"({"tags":[{"id":"t"}],"totalCount":1})").isEmpty());
}

// ---- equality and hashing over every field ----

const Category baseCategory { u"k1"_s, u"Drama"_s, u"d"_s, u"https://img"_s, u"c"_s, std::nullopt };
// One time is absent and the other present, so the changes below can test both directions: filling
// createdAt and resetting updatedAt.
const Tag baseTag { u"t1"_s, u"Night"_s, std::nullopt, u"u"_s };

TEST(CatalogueIdentity, EveryFieldCounts)
{
    // Each change must differ from the base and also from the other changes, because the set size
    // at the end counts distinct values. The last entry turns an absent updatedAt into empty text,
    // which must count as a different value.
    const QList<std::pair<const char*, std::function<void(Category&)>>> categoryChanges {
        { "title", [](Category& c) { c.title = u"Comedy"_s; } },
        { "description", [](Category& c) { c.description = u""_s; } },
        { "thumbnailUrl", [](Category& c) { c.thumbnailUrl = u"https://other"_s; } },
        { "createdAt absent", [](Category& c) { c.createdAt.reset(); } },
        { "updatedAt empty text", [](Category& c) { c.updatedAt = u""_s; } },
    };
    QSet<Category> categories { baseCategory };
    for (const auto& [name, change] : categoryChanges) {
        SCOPED_TRACE(name);
        // Every change starts from a new copy, so changes do not add up.
        Category changed = baseCategory;
        change(changed);
        EXPECT_NE(changed, baseCategory);
        categories.insert(changed);
    }
    // Five changes plus the base give 6. Two values wrongly treated as equal would merge in the
    // set and lower the count.
    EXPECT_EQ(categories.size(), categoryChanges.size() + 1);
    Category same = baseCategory;
    EXPECT_EQ(same, baseCategory);
    // Both sides use the same seed, since a hash is comparable only under one seed. QSet needs
    // equal values to hash alike.
    EXPECT_EQ(qHash(same, 7), qHash(baseCategory, 7));

    const QList<std::pair<const char*, std::function<void(Tag&)>>> tagChanges {
        { "title", [](Tag& t) { t.title = u"Day"_s; } },
        { "createdAt present", [](Tag& t) { t.createdAt = u"c"_s; } },
        { "updatedAt absent", [](Tag& t) { t.updatedAt.reset(); } },
    };
    QSet<Tag> tags { baseTag };
    for (const auto& [name, change] : tagChanges) {
        SCOPED_TRACE(name);
        Tag changed = baseTag;
        change(changed);
        EXPECT_NE(changed, baseTag);
        tags.insert(changed);
    }
    EXPECT_EQ(tags.size(), tagChanges.size() + 1);
    EXPECT_EQ(qHash(Tag(baseTag), 3), qHash(baseTag, 3));
}

// ---- recommendations ----

const char* const kRecommendations = R"({"comics":[{"id":"c1","title":"T"}],"nextPageToken":null,"totalCount":1,
    "meta":{"modelVersion":"v3","fallbackUsed":false}})";

class RecommendationsDecoding : public ::testing::TestWithParam<EditCase> { };

TEST_P(RecommendationsDecoding, MetaIsRequiredWithBothFields)
{
    const auto page = checkEdit<HomeRecommendationsData>(object(kRecommendations), GetParam());
    // These checks run just for a case that decodes. They expect the fixture's own values, so an
    // edit that is meant to succeed must leave comics, meta and nextPageToken alone.
    if (page) {
        EXPECT_EQ(page->comics.size(), 1);
        EXPECT_EQ(page->meta.modelVersion, u"v3"_s);
        EXPECT_FALSE(page->nextPageToken.has_value());
    }
}

// Cases that damage one field of meta replace the whole object, and the expected path then has the
// outer key too, as in "meta.fallbackUsed".
INSTANTIATE_TEST_SUITE_P(Recommendations, RecommendationsDecoding,
    ::testing::Values(
        EditCase { "Complete", set("extra", 1) },
        EditCase { "NoMeta", drop("meta"), "meta" },
        EditCase { "MetaNull", set("meta", QJsonValue::Null), "meta" },
        EditCase { "FallbackAsText", set("meta", object(R"({"modelVersion":"v3","fallbackUsed":"false"})")), "meta.fallbackUsed" },
        EditCase { "NoModelVersion", set("meta", object(R"({"fallbackUsed":true})")), "meta.modelVersion" },
        EditCase { "NoTotalCount", drop("totalCount"), "totalCount" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
