/*
 * Decodes search pages, filter panels and autocomplete lists, and compares search filters. Facets
 * are first reduced to optional lists of key and count, so that a missing list and an empty one
 * can be told apart in a plain comparison. A second table breaks one part of a valid page at a
 * time and expects the decoder to name the path. The filter tests build values from the initial
 * filters and compare them in both directions.
 */
#include "MorviKit/Records/Search.h"
#include "RecordCase.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace morvi;
using namespace morvi::testing;

namespace {

// ---- facets: an absent list is not an empty list ----

using Buckets = std::optional<QList<std::pair<QString, qint64>>>;

// An absent list stays nullopt and an empty list becomes an engaged, empty one; the two compare
// unequal, which the facet cases depend on. Buckets keep their order, so a reordered list would
// fail too.
Buckets buckets(const std::optional<QList<FacetItem>>& items)
{
    if (!items)
        return std::nullopt;
    QList<std::pair<QString, qint64>> out;
    for (const FacetItem& item : *items)
        out.append({ item.id(), item.count });
    return out;
}

struct FacetsCase {
    const char* name;
    // The bare facets object, which the test splices into two different bodies: a search page and
    // a filters reply.
    const char* facetsJson;
    Buckets categories, tags, translationTeams, languages, finished;
};

void PrintTo(const FacetsCase& c, std::ostream* os) { *os << c.name; }

class SearchFacetsDecoding : public ::testing::TestWithParam<FacetsCase> { };

TEST_P(SearchFacetsDecoding, KeepsAbsentApartFromEmpty)
{
    const FacetsCase& c = GetParam();
    // For "{}" this gives {"comics":[],"totalCount":0,"facets":{}}: the facets object is there
    // although it holds no lists.
    const QByteArray body = QByteArray(R"({"comics":[],"totalCount":0,"facets":)") + c.facetsJson + "}";
    const SearchResultsData page = decodeOk<SearchResultsData>(body);
    // Has to stop the test on failure, since the lines below dereference the optional.
    ASSERT_TRUE(page.facets.has_value());
    EXPECT_EQ(buckets(page.facets->categories), c.categories);
    EXPECT_EQ(buckets(page.facets->tags), c.tags);
    EXPECT_EQ(buckets(page.facets->translationTeams), c.translationTeams);
    EXPECT_EQ(buckets(page.facets->languages), c.languages);
    EXPECT_EQ(buckets(page.facets->finished), c.finished);

    // The filters panel reads the same object the same way.
    const FiltersData filters = decodeOk<FiltersData>(QByteArray(R"({"facets":)") + c.facetsJson + "}");
    EXPECT_EQ(buckets(filters.facets.tags), c.tags);
    EXPECT_EQ(buckets(filters.facets.finished), c.finished);
}

// Expected for a key that is missing or null; the next constant is expected for a key that holds
// [].
const Buckets none = std::nullopt;
const Buckets empty = QList<std::pair<QString, qint64>> {};

// The columns after the JSON are categories, tags, translationTeams, languages and finished. In
// "Buckets" the count 9007199254740993 is 2^53 + 1, which a double would round to
// 9007199254740992, so it must be read as an integer. A bucket with count 0 is kept, and the
// unknown key "other" is ignored.
INSTANTIATE_TEST_SUITE_P(Facets, SearchFacetsDecoding,
    ::testing::Values(
        FacetsCase { "NoKeys", "{}", none, none, none, none, none },
        FacetsCase { "OnlyEmptyTags", R"({"tags":[]})", none, empty, none, none, none },
        FacetsCase { "NullIsAbsent", R"({"tags":null,"languages":[]})", none, none, none, empty, none },
        FacetsCase { "Buckets",
            R"({"categories":[{"key":"drama","count":3},{"key":"action","count":0}],
                "translationTeams":[],"finished":[{"key":"true","count":9007199254740993}],"other":1})",
            QList<std::pair<QString, qint64>> { { u"drama"_s, 3 }, { u"action"_s, 0 } }, none, empty, none,
            QList<std::pair<QString, qint64>> { { u"true"_s, 9007199254740993 } } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SearchResultsData, EmptyLastPageHasNoTokenAndNoFacets)
{
    const SearchResultsData page = decodeOk<SearchResultsData>(R"({"comics":[],"totalCount":0})");
    EXPECT_TRUE(page.comics.isEmpty());
    EXPECT_EQ(page.totalCount, 0);
    EXPECT_FALSE(page.nextPageToken.has_value());
    EXPECT_FALSE(page.facets.has_value());

    // A null facets value counts as absent, just like the missing key above. The token must come
    // back character for character, with its +, / and = untouched.
    const SearchResultsData next = decodeOk<SearchResultsData>(
        R"({"comics":[{"id":"c1","title":"T"}],"nextPageToken":"opaque+/=","totalCount":41,"facets":null})");
    ASSERT_EQ(next.comics.size(), 1);
    EXPECT_EQ(next.comics[0].id, u"c1"_s);
    EXPECT_EQ(next.nextPageToken, u"opaque+/="_s);
    EXPECT_FALSE(next.facets.has_value());
}

class SearchResultsDecoding : public ::testing::TestWithParam<EditCase> { };

TEST_P(SearchResultsDecoding, OneBadPartFailsThePage)
{
    // The fixture holds a comic and a facet bucket, so that an edit can break either one while the
    // rest of the page stays valid.
    checkEdit<SearchResultsData>(
        object(R"({"comics":[{"id":"c1","title":"T"}],"totalCount":1,"facets":{"tags":[{"key":"a","count":1}]}})"),
        GetParam());
}

// "Valid" adds an unknown key instead of leaving the page alone, so it also shows that such keys
// are ignored. set replaces the whole value: the facets cases swap in a new object with one fault,
// and the expected path leads down to it, as in facets.tags[0].count. Facets may be null or
// missing, but an array in their place is an error.
INSTANTIATE_TEST_SUITE_P(Page, SearchResultsDecoding,
    ::testing::Values(
        EditCase { "Valid", set("unknown", "x") },
        EditCase { "BucketWithoutCount", set("facets", object(R"({"tags":[{"key":"a"}]})")), "facets.tags[0].count" },
        EditCase { "CountAsText", set("facets", object(R"({"tags":[{"key":"a","count":"1"}]})")), "facets.tags[0].count" },
        EditCase { "FacetListNotAnArray", set("facets", object(R"({"languages":{}})")), "facets.languages" },
        EditCase { "FacetsNotAnObject", set("facets", QJsonArray {}), "facets" },
        EditCase { "NoTotalCount", drop("totalCount"), "totalCount" },
        EditCase { "TotalCountAsText", set("totalCount", "1"), "totalCount" },
        EditCase { "NoComics", drop("comics"), "comics" },
        EditCase { "ComicWithWrongType", set("comics", QJsonArray { object(R"({"id":"c1","title":"T","finished":"yes"})") }),
            "comics[0].finished" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SearchSideRecords, RequiredObjectsAndLists)
{
    // Unlike a search page, a filters reply must have its facets object; both a missing and a null
    // one fail.
    EXPECT_FALSE(decodeError<FiltersData>("{}").isEmpty());
    EXPECT_FALSE(decodeError<FiltersData>(R"({"facets":null})").isEmpty());
    EXPECT_FALSE(decodeError<AutocompleteData>("{}").isEmpty());
    // One entry of the wrong type fails the list; the valid "a" is not returned alone.
    EXPECT_FALSE(decodeError<AutocompleteData>(R"({"suggestions":["a",1]})").isEmpty());
    EXPECT_EQ(decodeOk<AutocompleteData>(R"({"suggestions":["night","night market"]})").suggestions,
        (QList<QString> { u"night"_s, u"night market"_s }));
}

// ---- filters ----

SearchFilters with(std::function<void(SearchFilters&)> change)
{
    // Starts from the initial filters, so the two sides of a case differ just by what their
    // lambdas set.
    SearchFilters f;
    change(f);
    return f;
}

struct FiltersCase {
    const char* name;
    SearchFilters a;
    SearchFilters b;
    bool equal;
};

void PrintTo(const FiltersCase& c, std::ostream* os) { *os << c.name; }

class SearchFiltersEquality : public ::testing::TestWithParam<FiltersCase> { };

TEST_P(SearchFiltersEquality, ComparesEveryFieldInOrder)
{
    const FiltersCase& c = GetParam();
    // Compared both ways round, so an operator that looks at one side's fields alone would be
    // noticed.
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.b == c.a, c.equal);
}

// finished has three states: unset means no constraint, so it differs from false as well as from
// true. Lists compare by position, which makes tags a, b differ from b, a. The same "a" in
// categories and in languages must not match either, which rules out comparing a merged list.
// "SameEverything" builds its two sides separately, so they are equal by value.
INSTANTIATE_TEST_SUITE_P(Filters, SearchFiltersEquality,
    ::testing::Values(
        FiltersCase { "TwoInitial", {}, {}, true },
        FiltersCase { "FinishedFalseIsAConstraint", {}, with([](auto& f) { f.finished = false; }), false },
        FiltersCase { "FinishedTrueAgainstFalse", with([](auto& f) { f.finished = true; }),
            with([](auto& f) { f.finished = false; }), false },
        FiltersCase { "OnlySortOrderDiffers", {}, with([](auto& f) { f.sortOrder = SearchSortOrder::latest; }), false },
        FiltersCase { "TagsInOtherOrder", with([](auto& f) { f.tags = { u"a"_s, u"b"_s }; }),
            with([](auto& f) { f.tags = { u"b"_s, u"a"_s }; }), false },
        FiltersCase { "SameValuesInOtherList", with([](auto& f) { f.categories = { u"a"_s }; }),
            with([](auto& f) { f.languages = { u"a"_s }; }), false },
        FiltersCase { "SameEverything",
            with([](auto& f) {
                f.categories = { u"drama"_s };
                f.translationTeams = { u"T"_s };
                f.finished = true;
                f.sortOrder = SearchSortOrder::mostLiked;
            }),
            with([](auto& f) {
                f.categories = { u"drama"_s };
                f.translationTeams = { u"T"_s };
                f.finished = true;
                f.sortOrder = SearchSortOrder::mostLiked;
            }),
            true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SearchFilters, InitialValues)
{
    // The filter cases above build on these defaults: "OnlySortOrderDiffers", for one, needs the
    // initial order to be something other than latest.
    const SearchFilters f;
    EXPECT_TRUE(f.categories.isEmpty() && f.tags.isEmpty() && f.translationTeams.isEmpty() && f.languages.isEmpty());
    EXPECT_FALSE(f.finished.has_value());
    EXPECT_EQ(f.sortOrder, SearchSortOrder::relevance);
}

} // namespace
