// Search with its facets, filters and orders, autocomplete, the filters endpoint, categories
// and tags, through plain HTTP.

#include "ServiceHttp.h"

#include <QHash>
#include <QSet>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace morvi::test;

namespace {

// Escapes spaces, ampersands and non-ASCII text so that a value stays one query item. The HTTP
// client is set not to encode targets, so this has to happen here.
QByteArray q(const QString& value)
{
    return QUrl::toPercentEncoding(value);
}

// Exact, case-sensitive membership in an array field. A missing field reads as an empty array and
// gives false.
bool has(const QJsonObject& comic, const char* key, const QString& value)
{
    return comic.value(QLatin1String(key)).toArray().contains(value);
}

// The service is shared by the suite, while the catalogue is read afresh for each test. Expected
// results are worked out from that catalogue, so the tests do not depend on which titles or tags
// the service happens to hold.
class ServiceSearch : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The demo account has to exist before SetUp can have tokens issued for it.
        service = new StandInService({ QStringLiteral("--comics"), QStringLiteral("40"), QStringLiteral("--demo-user"), QStringLiteral("demo:password123") });
    }
    static void TearDownTestSuite()
    {
        delete service;
        service = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(service->isRunning()) << qPrintable(service->errorString());
        access = service->issueTokens(QStringLiteral("demo"))->accessToken;
        // The plain comic list is the reference the search results are compared with. The count of
        // 40 checked below guards against expectations built on an incomplete list.
        const ListWalk all = walkList(http, "/comics?pageSize=100", QStringLiteral("comics"), access);
        ASSERT_TRUE(all.failure.isEmpty()) << qPrintable(all.failure);
        for (const QJsonValue& comic : all.items)
            catalogue.append(comic.toObject());
        ASSERT_EQ(catalogue.size(), 40);
    }

    /// A comic with at least one translation team and two tags, to take filter values from.
    QJsonObject sample() const
    {
        // Takes the first comic that fits, or an empty object if none does. The short code is
        // required too, because the ordering test searches by it.
        for (const QJsonObject& comic : catalogue)
            if (!comic.value(QStringLiteral("translationTeams")).toArray().isEmpty() && comic.value(QStringLiteral("tags")).toArray().size() >= 2
                && !comic.value(QStringLiteral("morCode")).isNull())
                return comic;
        return {};
    }

    static inline StandInService* service = nullptr;
    ServiceHttp http { *service };
    QString access;
    QList<QJsonObject> catalogue;
};

// Facet key of the record and the comic field it counts.
const QPair<const char*, const char*> kFacetFields[] = {
    { "categories", "categories" }, { "tags", "tags" }, { "translationTeams", "translationTeams" }, { "languages", "languages" },
};

} // namespace

// Recounts the facets by hand from the comics of all pages and expects the service to report the
// same numbers on every page.
TEST_F(ServiceSearch, FacetsCountTheWholeResultSet)
{
    const QJsonObject comic = sample();
    ASSERT_FALSE(comic.isEmpty());
    const QString category = comic.value(QStringLiteral("categories")).toArray().first().toString();
    // Covers everything, a text query, a filter, and two values of one filter, since facets have
    // to follow each way of narrowing the result.
    const QByteArray queries[] = {
        "query=",
        "query=the",
        "query=&finished=true",
        "query=&categories=" + q(category) + "&categories=Romance",
    };
    for (const QByteArray& query : queries) {
        SCOPED_TRACE(query.constData());
        // Seven to a page splits the larger results, which would expose facets counted from one
        // page only.
        const ListWalk walk = walkList(http, "/comic-search?" + query + "&includeFacets=true&pageSize=7", QStringLiteral("comics"), access);
        ASSERT_TRUE(walk.failure.isEmpty()) << qPrintable(walk.failure);
        ASSERT_FALSE(walk.items.isEmpty());
        const QJsonObject facets = walk.pages.first().value(QStringLiteral("facets")).toObject();
        for (const QJsonObject& page : walk.pages) {
            EXPECT_EQ(page.value(QStringLiteral("facets")).toObject(), facets) << "facets differ between pages";
            // The total must equal the number of comics actually collected over all pages.
            EXPECT_EQ(page.value(QStringLiteral("totalCount")).toInteger(), walk.items.size());
        }

        // Maps a facet to its keys and their counts. Missing entries start at 0, so a comic with
        // two tags adds one to each of two tag keys.
        QHash<QString, QHash<QString, qint64>> expected;
        for (const QJsonValue& value : walk.items) {
            const QJsonObject found = value.toObject();
            for (const auto& [facet, field] : kFacetFields)
                for (const QJsonValue& key : found.value(QLatin1String(field)).toArray())
                    ++expected[QLatin1String(facet)][key.toString()];
            // The finished field is a boolean, not an array, so it is counted apart under the text
            // keys "true" and "false".
            ++expected[QStringLiteral("finished")][found.value(QStringLiteral("finished")).toBool() ? QStringLiteral("true") : QStringLiteral("false")];
        }
        for (const QString& facet : { QStringLiteral("categories"), QStringLiteral("tags"), QStringLiteral("translationTeams"),
                 QStringLiteral("languages"), QStringLiteral("finished") }) {
            QHash<QString, qint64> got;
            for (const QJsonValue& bucket : facets.value(facet).toArray())
                got.insert(bucket.toObject().value(QStringLiteral("key")).toString(), bucket.toObject().value(QStringLiteral("count")).toInteger());
            // The comparison covers keys as well as counts, so a bucket with count 0 would fail.
            // For the query with finished=true only the "true" bucket is expected.
            EXPECT_EQ(got, expected.value(facet)) << qPrintable(facet);
        }
    }

    // Without includeFacets there are none.
    EXPECT_FALSE(http.get("/comic-search?query=the", access).data().contains(QStringLiteral("facets")));
}

// Each query is paired with a predicate that states independently which comics it should find; the
// ids the service returns must be exactly those the predicate picks from the catalogue.
TEST_F(ServiceSearch, FiltersAndQuerySelectExactlyTheMatchingComics)
{
    const QJsonObject comic = sample();
    ASSERT_FALSE(comic.isEmpty());
    // Sent in capitals below while the predicate ignores case, so the case-insensitive match is
    // tested as well.
    const QString titleWord = comic.value(QStringLiteral("title")).toString().split(QLatin1Char(' ')).last();
    const QString category = comic.value(QStringLiteral("categories")).toArray().first().toString();
    const QString tag = comic.value(QStringLiteral("tags")).toArray().first().toString();
    const QString team = comic.value(QStringLiteral("translationTeams")).toArray().first().toString();
    const QString language = comic.value(QStringLiteral("languages")).toArray().first().toString();
    const QString author = comic.value(QStringLiteral("authors")).toArray().first().toString();

    // A word matches when it occurs, in any letter case, in the title, description or one of
    // the comic's names.
    const auto mentions = [](const QJsonObject& c, const QString& word) {
        if (c.value(QStringLiteral("title")).toString().contains(word, Qt::CaseInsensitive)
            || c.value(QStringLiteral("description")).toString().contains(word, Qt::CaseInsensitive))
            return true;
        // Languages are left out of the searched names; they are reachable only through their own
        // filter.
        for (const char* key : { "authors", "translationTeams", "tags", "categories" })
            for (const QJsonValue& v : c.value(QLatin1String(key)).toArray())
                if (v.toString().contains(word, Qt::CaseInsensitive))
                    return true;
        return false;
    };
    // The predicates capture local values by reference, so the cases must not outlive this test
    // body.
    struct Case {
        QByteArray query;
        std::function<bool(const QJsonObject&)> matches;
    };
    const Case cases[] = {
        { "query=" + q(titleWord.toUpper()), [&](const QJsonObject& c) { return mentions(c, titleWord); } },
        { "query=" + q(author), [&](const QJsonObject& c) {
             // Every word of the author's name must occur, but each may be found in a different
             // field, so the predicate is looser than a match on the full name.
             const QStringList words = author.split(QLatin1Char(' '));
             return std::all_of(words.begin(), words.end(), [&](const QString& w) { return mentions(c, w); });
         } },
        { "query=&categories=" + q(category) + "&categories=Sports",
            [&](const QJsonObject& c) { return has(c, "categories", category) || has(c, "categories", QStringLiteral("Sports")); } },
        { "query=&tags=" + q(tag), [&](const QJsonObject& c) { return has(c, "tags", tag); } },
        { "query=&translationTeams=" + q(team), [&](const QJsonObject& c) { return has(c, "translationTeams", team); } },
        { "query=&languages=" + q(language), [&](const QJsonObject& c) { return has(c, "languages", language); } },
        { "query=&finished=false", [](const QJsonObject& c) { return !c.value(QStringLiteral("finished")).toBool(); } },
        { "query=&categories=" + q(category) + "&finished=true",
            [&](const QJsonObject& c) { return has(c, "categories", category) && c.value(QStringLiteral("finished")).toBool(); } },
    };
    // Repeated values of one filter widen the result, as with the two categories, while different
    // filters narrow it, as with category and finished.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.constData());
        QSet<QString> expected;
        for (const QJsonObject& candidate : catalogue)
            if (c.matches(candidate))
                expected.insert(candidate.value(QStringLiteral("id")).toString());
        const ListWalk walk = walkList(http, "/comic-search?" + c.query + "&pageSize=9", QStringLiteral("comics"), access);
        ASSERT_TRUE(walk.failure.isEmpty()) << qPrintable(walk.failure);
        const QStringList ids = idsOf(walk.items);
        // Sets hide repeats, so the list is first compared in size with its own set: 10 ids of
        // which 9 are distinct would fail here but could pass the next check.
        EXPECT_EQ(ids.size(), QSet<QString>(ids.begin(), ids.end()).size()) << "duplicates across pages";
        EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()), expected);
    }
}

TEST_F(ServiceSearch, OrdersAndShortCodes)
{
    struct Case {
        const char* sort;
        const char* field; // non-increasing along the results
    };
    // Pairs each sort name with the comic field it must order by, largest or newest first.
    const Case cases[] = { { "latest", "createdAt" }, { "most_read", "totalReads" }, { "most_bookmarked", "totalBookmarks" }, { "most_liked", "totalLikes" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sort);
        const ListWalk walk = walkList(http, QByteArray("/comic-search?query=&pageSize=11&sort=") + c.sort, QStringLiteral("comics"), access);
        ASSERT_TRUE(walk.failure.isEmpty()) << qPrintable(walk.failure);
        // Sorting must not drop comics, so the empty query still returns the whole catalogue.
        ASSERT_EQ(walk.items.size(), 40);
        for (qsizetype i = 1; i < walk.items.size(); ++i) {
            const QJsonValue before = walk.items[i - 1].toObject().value(QLatin1String(c.field));
            const QJsonValue after = walk.items[i].toObject().value(QLatin1String(c.field));
            // Creation times are strings and compared as text, which follows time only while they
            // share one format; the totals are compared as numbers. Equal neighbours are allowed.
            ASSERT_TRUE(before.isString() ? before.toString() >= after.toString() : before.toInteger() >= after.toInteger()) << i;
        }
    }

    // Relevance: the exact title comes first; a short code in any written form finds its comic.
    const QJsonObject comic = sample();
    const QString title = comic.value(QStringLiteral("title")).toString();
    const HttpReply byTitle = http.get("/comic-search?query=" + q(title.toLower()), access);
    ASSERT_EQ(byTitle.status, 200);
    // Asking for value(0) gives an empty string when nothing was found, so the test fails with a
    // message instead of reading past the end.
    EXPECT_EQ(idsOf(byTitle.data().value(QStringLiteral("comics"))).value(0), comic.value(QStringLiteral("id")).toString());
    const QString code = comic.value(QStringLiteral("morCode")).toString();
    // Drops the two leading letters and any leading zeros, then adds lower-case letters and outer
    // spaces: a code such as MC0007 would be typed as " mc7 ".
    const QString typed = QStringLiteral(" mc") + QString::number(code.mid(2).toInt()) + QLatin1Char(' ');
    const HttpReply byCode = http.get("/comic-search?query=" + q(typed), access);
    ASSERT_EQ(byCode.status, 200);
    EXPECT_EQ(idsOf(byCode.data().value(QStringLiteral("comics"))).value(0), comic.value(QStringLiteral("id")).toString());
}

TEST_F(ServiceSearch, AutocompleteSuggestsByPrefix)
{
    const QString title = sample().value(QStringLiteral("title")).toString();
    // Lower-cased so that the suggestion can only be found by ignoring case when the title starts
    // with a capital.
    const QString prefix = title.left(4).toLower();
    const HttpReply reply = http.get("/comic-search/autocomplete?prefix=" + q(prefix), access);
    ASSERT_EQ(reply.status, 200);
    const QJsonArray suggestions = reply.data().value(QStringLiteral("suggestions")).toArray();
    EXPECT_TRUE(suggestions.contains(title));
    EXPECT_LE(suggestions.size(), 10);
    for (const QJsonValue& suggestion : suggestions) {
        // The prefix may start any word of a suggestion, not just the first, so a title is split
        // before it is judged.
        const QStringList words = suggestion.toString().split(QLatin1Char(' '));
        EXPECT_TRUE(std::any_of(words.begin(), words.end(), [&](const QString& w) { return w.startsWith(prefix, Qt::CaseInsensitive); }))
            << qPrintable(suggestion.toString());
    }

    // An empty prefix is valid and suggests nothing, unlike a prefix that is not sent at all.
    const HttpReply empty = http.get("/comic-search/autocomplete?prefix=", access);
    ASSERT_EQ(empty.status, 200);
    EXPECT_EQ(empty.data().value(QStringLiteral("suggestions")).toArray(), QJsonArray());
    EXPECT_EQ(http.get("/comic-search/autocomplete?query=the", access).status, 400); // the item is named prefix
}

TEST_F(ServiceSearch, FiltersEndpointGivesTheFacetsOfTheQuery)
{
    // Fetches the facets the search itself reports, so the two endpoints are compared with each
    // other and not with fixed numbers.
    const auto facetsOfSearch = [&](const QByteArray& query) {
        return http.get("/comic-search?query=" + query + "&includeFacets=true", access).data().value(QStringLiteral("facets")).toObject();
    };
    const HttpReply all = http.get("/comic-search/filters", access);
    ASSERT_EQ(all.status, 200);
    const QJsonObject facets = all.data().value(QStringLiteral("facets")).toObject();
    // Without this check the comparisons below could pass with both sides empty.
    for (const char* key : { "categories", "tags", "translationTeams", "languages", "finished" })
        EXPECT_FALSE(facets.value(QLatin1String(key)).toArray().isEmpty()) << key;
    // Leaving the query out of the filters endpoint must mean the same as searching for an empty
    // one.
    EXPECT_EQ(facets, facetsOfSearch(""));
    EXPECT_EQ(http.get("/comic-search/filters?query=the", access).data().value(QStringLiteral("facets")).toObject(), facetsOfSearch("the"));
}

TEST_F(ServiceSearch, CategoriesAndTagsPage)
{
    const ListWalk categories = walkList(http, "/categories?pageSize=5", QStringLiteral("categories"), access);
    ASSERT_TRUE(categories.failure.isEmpty()) << qPrintable(categories.failure);
    EXPECT_EQ(categories.items.size(), 12);
    // Twelve categories at five a page make pages of 5, 5 and 2.
    EXPECT_EQ(categories.pages.size(), 3);
    for (const QJsonValue& value : categories.items) {
        const QJsonObject category = value.toObject();
        for (const char* key : { "id", "title", "description", "thumbnailUrl" })
            EXPECT_TRUE(category.value(QLatin1String(key)).isString()) << key;
    }
    // The link is fetched without the API key or client headers, so the picture has to be served
    // to a plain request.
    const HttpReply picture = http.fetch(categories.items.first().toObject().value(QStringLiteral("thumbnailUrl")).toString());
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.contentType, "image/jpeg");

    const ListWalk tags = walkList(http, "/tags?pageSize=7", QStringLiteral("tags"), access);
    ASSERT_TRUE(tags.failure.isEmpty());
    EXPECT_EQ(tags.items.size(), 40);
    // The capital keyword must also find lower-case titles, and the small page size makes the
    // filter hold across page tokens.
    const ListWalk some = walkList(http, "/tags?pageSize=2&keyword=MA", QStringLiteral("tags"), access);
    ASSERT_TRUE(some.failure.isEmpty());
    ASSERT_FALSE(some.items.isEmpty());
    for (const QJsonValue& tag : some.items)
        EXPECT_TRUE(tag.toObject().value(QStringLiteral("title")).toString().contains(QLatin1String("ma"), Qt::CaseInsensitive));
    // The total counts the tags that match the keyword, not all 40.
    EXPECT_EQ(some.pages.first().value(QStringLiteral("totalCount")).toInteger(), some.items.size());
}

TEST_F(ServiceSearch, BadInputIsRefusedWith400)
{
    // Each target has one fault, so a 400 can be traced to it: a required item missing, a value
    // outside the accepted ones, or a single item given twice.
    const QByteArray targets[] = {
        "/comic-search",                       // query is always sent, even empty
        "/comic-search?query=&sort=popular",
        "/comic-search?query=&sort=relevance&sort=latest",
        "/comic-search?query=&finished=yes",
        "/comic-search?query=&includeFacets=maybe",
        "/comic-search?query=&pageToken=bogus",
        "/comic-search/autocomplete",
        "/comic-search/filters?query=a&query=b",
        "/comic-search?query=" + QByteArray(501, 'a'),
        "/categories",                         // no pageSize
        "/tags?pageSize=0",
    };
    for (const QByteArray& target : targets)
        EXPECT_EQ(http.get(target, access).status, 400) << target.constData();
    // A page token belongs to its query.
    const QString token = http.get("/comic-search?query=&pageSize=3", access).data().value(QStringLiteral("nextPageToken")).toString();
    // An empty token would make the two requests below meaningless. Forty comics at three a page
    // leave a next page to point to.
    ASSERT_FALSE(token.isEmpty());
    EXPECT_EQ(http.get("/comic-search?query=the&pageSize=3&pageToken=" + q(token), access).status, 400);
    // The same token works with its own query, which shows that the refusal above came from the
    // changed query and not from a broken token.
    EXPECT_EQ(http.get("/comic-search?query=&pageSize=3&pageToken=" + q(token), access).status, 200);
    EXPECT_EQ(http.get("/comic-search?query=", {}).status, 401);
}
