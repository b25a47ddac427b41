// The generated catalogue, its lists, paging and images, through plain HTTP.

#include "ServiceHttp.h"

#include <QImage>
#include <QJsonDocument>

#include <functional>
#include <QJsonArray>
#include <QSet>
#include <QUrl>
#include <QBuffer>
#include <QImageReader>
#include <gtest/gtest.h>

using namespace morvi::test;

namespace {

// Each TEST_F runs on a new fixture object, so it gets its own service and token and can't see
// what another test did. The tests read a whole list through walk() and then compare the collected
// records with each other, with the totals the service reported or with another endpoint's answer.
class ServiceCatalogue : public ::testing::Test {
protected:
    // The running check comes first so that a failed start shows the service's own error text. A
    // fatal failure here makes gtest skip the test body, so the tests can use access without
    // checking it again.
    void SetUp() override
    {
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        const auto tokens = service.issueTokens(QStringLiteral("demo"));
        ASSERT_TRUE(tokens.has_value());
        access = tokens->accessToken;
    }

    // What one run through a list collected. An empty failure means the last page was reached;
    // otherwise items holds just the pages read before the break, so callers check failure or the
    // item count before relying on the contents.
    struct Walk {
        QJsonArray items;
        // The distinct totalCount values seen. Pages that agree leave one entry, so comparing with
        // { 120 } checks them all at once, and a list that reports no total leaves the set empty.
        QSet<qint64> totals;
        // Set only on the successful way out, when a page comes without the nextPageToken key.
        bool lastPageHadNoToken = false;
        QString failure;
    };

    // Follows nextPageToken from the first page to the last.
    Walk walk(const QByteArray& target, const QString& itemKey, bool sign = false)
    {
        // The target must already hold a query such as "?pageSize=5", because the token is joined
        // on with "&". Filters and sort stay in the target and so are sent again with each page.
        Walk result;
        QString token;
        // The bound ends a walk whose tokens run in a circle. The longest lists here need far
        // fewer pages: 120 comics at 5 a page take 24.
        for (int page = 0; page < 1000; ++page) {
            QByteArray pageTarget = target;
            // The token is empty only for the first request, since an empty one later ends the
            // walk below. Percent-encoding keeps characters such as "+", "&" or "=" in a token
            // from being read as part of the query.
            if (!token.isEmpty())
                pageTarget += "&pageToken=" + QUrl::toPercentEncoding(token);
            const HttpReply reply = http.get(pageTarget, access, sign);
            if (reply.status != 200) {
                result.failure = QStringLiteral("%1 gave %2: %3").arg(QString::fromLatin1(pageTarget)).arg(reply.status).arg(QString::fromUtf8(reply.body));
                return result;
            }
            const QJsonObject data = reply.data();
            // Only the first page may be empty, as for a list with no entries. A full last page
            // must not hand out a token: 120 comics at 8 a page end on page 15, and a token
            // leading to an empty page 16 fails here.
            if (page > 0 && data.value(itemKey).toArray().isEmpty()) {
                result.failure = QStringLiteral("a page token led to an empty page");
                return result;
            }
            for (const QJsonValue& item : data.value(itemKey).toArray())
                result.items.append(item);
            // The total is optional because the page list of an episode has none. It is recorded
            // when the key exists, whatever its type; a value that isn't a whole number is entered
            // as 0 and spoils the comparison with the expected set.
            if (data.contains(QStringLiteral("totalCount")))
                result.totals.insert(data.value(QStringLiteral("totalCount")).toInteger());
            // The end of the list is the missing key, not an empty value. A key holding null or ""
            // goes on to the check below, where toString() gives an empty text and the walk
            // reports a failure.
            if (!data.contains(QStringLiteral("nextPageToken"))) {
                result.lastPageHadNoToken = true;
                return result;
            }
            token = data.value(QStringLiteral("nextPageToken")).toString();
            if (token.isEmpty()) {
                result.failure = QStringLiteral("nextPageToken present but not a usable text");
                return result;
            }
        }
        result.failure = QStringLiteral("no last page");
        return result;
    }

    // Keeps the order and the number of items, which the order and window comparisons depend on. A
    // record without a text id adds an empty string instead of being dropped, so the count still
    // matches.
    static QStringList ids(const QJsonArray& items)
    {
        QStringList out;
        for (const QJsonValue& item : items)
            out << item.toObject().value(QStringLiteral("id")).toString();
        return out;
    }

    // Compares whole elements, case included, so "Act" doesn't match "Action". A missing field
    // reads as an empty array and gives false.
    static bool listHas(const QJsonObject& comic, const char* key, const QString& value)
    {
        return comic.value(QLatin1String(key)).toArray().contains(value);
    }

    // Must stay declared before http, which is built from it: members are constructed in order of
    // declaration and destroyed in reverse. The account named in the arguments is the one SetUp
    // issues tokens for.
    StandInService service { { QStringLiteral("--demo-user"), QStringLiteral("demo:password123") } };
    ServiceHttp http { service };
    QString access;
};

} // namespace

TEST_F(ServiceCatalogue, ComicListWalksEveryComicOnceInEachSort)
{
    struct Case {
        const char* sort;
        const char* field; // non-increasing along the list
        int pageSize;      // 8 divides the catalogue: the last page is full
    };
    // The two page sizes cover both kinds of ending. At 8 a page, 120 comics fill 15 pages
    // exactly; at 7 they fill 17 pages and leave one comic on the 18th.
    const Case cases[] = {
        { "latest", "createdAt", 8 }, { "updated", "updatedAt", 7 }, { "most_read", "totalReads", 7 },
        { "most_bookmarked", "totalBookmarks", 8 }, { "most_liked", "totalLikes", 7 },
    };
    for (const Case& c : cases) {
        // The sort goes into the target and is therefore repeated with the token on each page.
        const Walk result = walk("/comics?pageSize=" + QByteArray::number(c.pageSize) + "&sort=" + c.sort, QStringLiteral("comics"));
        ASSERT_TRUE(result.failure.isEmpty()) << c.sort << ": " << qPrintable(result.failure);
        const QStringList all = ids(result.items);
        // The count and the uniqueness check work together: 120 ids could still hide one comic
        // listed twice and another left out, and a list without duplicates could still be too
        // short.
        EXPECT_EQ(all.size(), 120) << c.sort;
        EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), all.size()) << c.sort << ": duplicates";
        EXPECT_EQ(result.totals, QSet<qint64> { 120 }) << c.sort;
        EXPECT_TRUE(result.lastPageHadNoToken);
        for (qsizetype i = 1; i < result.items.size(); ++i) {
            const QJsonValue before = result.items[i - 1].toObject().value(QLatin1String(c.field));
            const QJsonValue after = result.items[i].toObject().value(QLatin1String(c.field));
            // Dates are compared as text and counters as numbers. Equal neighbours are accepted,
            // as two comics may share a value. For totals of 5, 5, 3 both steps pass, while 3, 5
            // stops the test at that index.
            const bool ordered = before.isString() ? before.toString() >= after.toString() : before.toInteger() >= after.toInteger();
            ASSERT_TRUE(ordered) << c.sort << " at " << i;
        }
    }
}

TEST_F(ServiceCatalogue, ComicRecordsCarryEveryField)
{
    // With 100 a page the catalogue arrives as 100 and 20 comics. The failure text isn't looked at
    // here; a walk that broke off after the first page would show up as 100 items in the next
    // check.
    const QJsonArray comics = walk("/comics?pageSize=100", QStringLiteral("comics")).items;
    ASSERT_EQ(comics.size(), 120);
    int withoutCode = 0;
    for (const QJsonValue& value : comics) {
        const QJsonObject comic = value.toObject();
        for (const char* key : { "id", "title", "description", "thumbnailUrl", "createdAt", "updatedAt" })
            EXPECT_TRUE(comic.value(QLatin1String(key)).isString()) << key;
        for (const char* key : { "authors", "translationTeams", "categories", "tags", "languages" })
            EXPECT_TRUE(comic.value(QLatin1String(key)).isArray()) << key;
        // JSON has a single number type, which Qt reports as double, so this accepts whole numbers
        // and rejects counts sent as text.
        for (const char* key : { "totalEpisodes", "totalPages", "totalReads", "totalBookmarks", "totalLikes", "totalTolimo" })
            EXPECT_TRUE(comic.value(QLatin1String(key)).isDouble()) << key;
        EXPECT_TRUE(comic.value(QStringLiteral("finished")).isBool());
        EXPECT_GE(comic.value(QStringLiteral("totalPages")).toInteger(), comic.value(QStringLiteral("totalEpisodes")).toInteger());
        // Null is the accepted way to have no code. A missing key reads as undefined, not null, so
        // it takes the other branch and fails the prefix check there.
        if (comic.value(QStringLiteral("morCode")).isNull())
            ++withoutCode;
        else
            EXPECT_TRUE(comic.value(QStringLiteral("morCode")).toString().startsWith(QLatin1String("MC"), Qt::CaseInsensitive));
    }
    EXPECT_GT(withoutCode, 0); // some comics have no short code
}

TEST_F(ServiceCatalogue, FiltersSelectExactlyTheMatchingComics)
{
    // The unfiltered list is the reference: the expected result of each filter is worked out from
    // these records on the test's side and then compared with what the service selects.
    const QJsonArray all = walk("/comics?pageSize=50", QStringLiteral("comics")).items;
    ASSERT_EQ(all.size(), 120);
    // A comic with a team and two tags supplies the filter values.
    QJsonObject sample;
    // Both conditions are needed because the team and two different positions in the tag list are
    // read from the sample below. The search stops at the first comic that qualifies.
    for (const QJsonValue& value : all)
        if (value.toObject().value(QStringLiteral("translationTeams")).toArray().size() > 0
            && value.toObject().value(QStringLiteral("tags")).toArray().size() >= 2) {
            sample = value.toObject();
            break;
        }
    ASSERT_FALSE(sample.isEmpty());
    const QString category = sample.value(QStringLiteral("categories")).toArray().first().toString();
    const QString tag1 = sample.value(QStringLiteral("tags")).toArray().at(0).toString();
    const QString tag2 = sample.value(QStringLiteral("tags")).toArray().at(1).toString();
    const QString author = sample.value(QStringLiteral("authors")).toArray().first().toString();
    const QString team = sample.value(QStringLiteral("translationTeams")).toArray().first().toString();
    // Encodes a name as UTF-8 with percent escapes, so that a space, "&" or a letter outside ASCII
    // reaches the service as part of the value.
    const auto q = [](const QString& v) { return QUrl::toPercentEncoding(v); };

    // Pairs a query with the same condition written as a predicate over a comic record. The
    // predicates capture the filter values by reference, so these cases must not outlive the
    // strings above.
    struct Case {
        QByteArray query;
        std::function<bool(const QJsonObject&)> matches;
    };
    // Filters combine with "and", including a repeated key: a comic carrying only the first of the
    // two tags must not be returned for the second case.
    const Case cases[] = {
        { "category=" + q(category), [&](const QJsonObject& c) { return listHas(c, "categories", category); } },
        { "tags=" + q(tag1) + "&tags=" + q(tag2), [&](const QJsonObject& c) { return listHas(c, "tags", tag1) && listHas(c, "tags", tag2); } },
        { "author=" + q(author), [&](const QJsonObject& c) { return listHas(c, "authors", author); } },
        { "translationTeam=" + q(team), [&](const QJsonObject& c) { return listHas(c, "translationTeams", team); } },
        { "category=" + q(category) + "&author=" + q(author),
            [&](const QJsonObject& c) { return listHas(c, "categories", category) && listHas(c, "authors", author); } },
    };
    for (const Case& c : cases) {
        QStringList expected;
        for (const QJsonValue& value : all)
            if (c.matches(value.toObject()))
                expected << value.toObject().value(QStringLiteral("id")).toString();
        // Five a page is small enough that a filter with more than five matches has to hold across
        // page tokens as well.
        const Walk result = walk("/comics?pageSize=5&" + c.query, QStringLiteral("comics"));
        ASSERT_TRUE(result.failure.isEmpty()) << qPrintable(result.failure);
        QStringList got = ids(result.items);
        // Both lists are sorted because this test is about which comics are selected, not their
        // order. Sorted lists, unlike sets, still reveal a comic that was returned twice.
        got.sort();
        expected.sort();
        // The sample itself matches each of these queries, so an empty answer is wrong. Without
        // this line, a mistake that emptied both lists would pass the comparison.
        EXPECT_FALSE(got.isEmpty()) << c.query.constData();
        EXPECT_EQ(got, expected) << c.query.constData();
        // The total counts the matches of the filter over all its pages, neither the whole
        // catalogue nor the five items of one page.
        EXPECT_EQ(result.totals, QSet<qint64> { qint64(expected.size()) }) << c.query.constData();
    }

    // Every comic has one uploader: the creators' lists partition the catalogue.
    qint64 byCreators = 0;
    // Only totalCount matters here, so one item a page is enough. The number is padded to three
    // digits: 7 asks for user-007. The sum falls short of 120 if a comic belongs to nobody in this
    // range and exceeds it if one is counted twice.
    for (int i = 1; i <= 15; ++i) {
        const HttpReply reply = http.get(QByteArray("/comics?pageSize=1&creatorId=user-") + QByteArray::number(i).rightJustified(3, '0'), access);
        ASSERT_EQ(reply.status, 200);
        byCreators += reply.data().value(QStringLiteral("totalCount")).toInteger();
    }
    EXPECT_EQ(byCreators, 120);
}

TEST_F(ServiceCatalogue, BadListInputIsRefusedWith400)
{
    // Supplies a real token bound to the "latest" order, used below in altered form, with another
    // sort and finally as it was issued.
    const HttpReply first = http.get("/comics?pageSize=3&sort=latest", access);
    ASSERT_EQ(first.status, 200);
    const QByteArray token = QUrl::toPercentEncoding(first.data().value(QStringLiteral("nextPageToken")).toString());
    QByteArray tampered = token;
    // Swaps one character for a different one in either case: an "A" becomes "B" and anything else
    // becomes "A". The length stays the same, so the token is refused for its content.
    tampered[2] = tampered[2] == 'A' ? 'B' : 'A';

    // Each target departs from an acceptable request in one respect, so the refusal can be put
    // down to that. Page sizes 0 and 101 lie just outside the accepted range, whose ends, 1 and
    // 100, are used successfully by other tests here.
    const QByteArray targets[] = {
        "/comics",                                        // no pageSize
        "/comics?pageSize=0",
        "/comics?pageSize=101",
        "/comics?pageSize=ten",
        "/comics?pageSize=%2B5",                          // "+5"
        "/comics?pageSize=5&pageSize=6",
        "/comics?pageSize=3&sort=popular",
        "/comics?pageSize=3&author=%FF%FE",              // not UTF-8
        "/comics?pageSize=3&sort=latest&pageToken=" + tampered,
        "/comics?pageSize=3&sort=latest&pageToken=not-a-token",
        "/comics?pageSize=3&sort=most_read&pageToken=" + token, // a token of another list
        "/episodes?pageSize=5",                            // no comicId
        "/episodes?comicId=comic-0001&pageSize=5&sortOrder=newest",
        "/episodes/ep-0001-001/reader-context?beforeCount=3", // no afterCount
        "/episodes/ep-0001-001/reader-context?beforeCount=-1&afterCount=3",
    };
    // EXPECT instead of ASSERT lets the loop go through all targets after a failure. A refusal
    // must also carry a message text, not just the status.
    for (const QByteArray& target : targets) {
        const HttpReply reply = http.get(target, access);
        EXPECT_EQ(reply.status, 400) << target.constData();
        EXPECT_FALSE(reply.message().isEmpty()) << target.constData();
    }
    // The genuine token still works with the list it came from, and a page size change.
    EXPECT_EQ(http.get("/comics?pageSize=4&sort=latest&pageToken=" + token, access).status, 200);
    // These requests are well formed but name something that doesn't exist, which is answered with
    // 404 and so kept apart from the 400 of malformed input above.
    EXPECT_EQ(http.get("/comics/no-such-comic", access, true).status, 404);
    EXPECT_EQ(http.get("/episodes?comicId=no-such-comic&pageSize=5", access).status, 404);
    EXPECT_EQ(http.get("/no/such/endpoint", access).status, 404);
}

TEST_F(ServiceCatalogue, EpisodesPageInBothOrdersAndTheReaderContextNamesNeighbours)
{
    // The detail's totalEpisodes is the reference for the length of both walks and for the count
    // in the reader context.
    const HttpReply detail = http.get("/comics/comic-0002", access, true);
    ASSERT_EQ(detail.status, 200);
    const qint64 count = detail.data().value(QStringLiteral("comic")).toObject().value(QStringLiteral("totalEpisodes")).toInteger();
    // Three episodes are the least that make first, second and last different cases below.
    ASSERT_GE(count, 3);

    // The two directions use different page sizes, so their page breaks fall at different episodes
    // and a mistake at a break doesn't cancel out in the comparison.
    const Walk ascending = walk("/episodes?comicId=comic-0002&pageSize=4&sortOrder=asc", QStringLiteral("episodes"));
    const Walk descending = walk("/episodes?comicId=comic-0002&pageSize=3&sortOrder=desc", QStringLiteral("episodes"));
    ASSERT_TRUE(ascending.failure.isEmpty() && descending.failure.isEmpty());
    // The sizes must be settled before the loop, which indexes both lists from 0 to count - 1.
    ASSERT_EQ(ascending.items.size(), count);
    ASSERT_EQ(descending.items.size(), count);
    EXPECT_EQ(ascending.totals, QSet<qint64> { count });
    QStringList ascendingIds;
    for (qsizetype i = 0; i < count; ++i) {
        const QJsonObject episode = ascending.items[i].toObject();
        EXPECT_EQ(episode.value(QStringLiteral("order")).toInteger(), i + 1);
        EXPECT_EQ(episode.value(QStringLiteral("comicId")).toString(), QStringLiteral("comic-0002"));
        // The descending list is the mirror image of the ascending one: with 10 episodes, index 0
        // here is compared with index 9 there. The order field starts at 1, so index 0 carries
        // order 1.
        EXPECT_EQ(descending.items[count - 1 - i].toObject().value(QStringLiteral("id")), episode.value(QStringLiteral("id")));
        ascendingIds << episode.value(QStringLiteral("id")).toString();
    }

    // First, middle and last episode: neighbours, window and ids.
    struct Case {
        qsizetype index;
        QStringList window;
    };
    // The window is cut at the ends of the comic, not shifted to keep its size. Index 0 gives
    // itself and two after, index 1 adds one before for up to four, and the last gives one before
    // and itself. With exactly three episodes mid(0, 4) also shortens to three.
    const Case cases[] = {
        { 0, ascendingIds.mid(0, 3) },
        { 1, ascendingIds.mid(0, 4) },
        { count - 1, ascendingIds.mid(count - 2, 2) },
    };
    for (const Case& c : cases) {
        const QString id = ascendingIds[c.index];
        const HttpReply reply = http.get(("/episodes/" + id + "/reader-context?beforeCount=1&afterCount=2").toLatin1(), access);
        ASSERT_EQ(reply.status, 200);
        const QJsonObject context = reply.data();
        // The context must hold the same record as the list, field for field, so a client can use
        // either.
        EXPECT_EQ(context.value(QStringLiteral("currentEpisode")).toObject(), ascending.items[c.index].toObject());
        EXPECT_EQ(context.value(QStringLiteral("currentOrder")).toInteger(), c.index + 1);
        EXPECT_EQ(context.value(QStringLiteral("totalCount")).toInteger(), count);
        EXPECT_EQ(ids(context.value(QStringLiteral("episodes")).toArray()), c.window) << c.index;
        const QJsonValue prev = context.value(QStringLiteral("prevEpisodeId"));
        const QJsonValue next = context.value(QStringLiteral("nextEpisodeId"));
        // Null or a missing id becomes an empty string, which is what the first episode expects as
        // its previous one and the last episode as its next one.
        EXPECT_EQ(prev.isString() ? prev.toString() : QString(), c.index > 0 ? ascendingIds[c.index - 1] : QString());
        EXPECT_EQ(next.isString() ? next.toString() : QString(), c.index + 1 < count ? ascendingIds[c.index + 1] : QString());
    }

    const HttpReply single = http.get(("/episodes/" + ascendingIds[1]).toLatin1(), access);
    ASSERT_EQ(single.status, 200);
    // The record is the reply's data itself, whereas the comic detail nests its record under
    // "comic".
    EXPECT_EQ(single.data(), ascending.items[1].toObject());
    EXPECT_EQ(http.get("/episodes/no-such-episode", access).status, 404);
}

TEST_F(ServiceCatalogue, PagesOfALongEpisodeWalkAndTheirImagesMatchTheirRecords)
{
    // The pages are requested with signing switched on. With at least 150 pages at 40 each, the
    // walk takes four requests or more.
    const Walk pages = walk("/comic-pages?episodeId=ep-0001-001&pageSize=40", QStringLiteral("pages"), true);
    ASSERT_TRUE(pages.failure.isEmpty()) << qPrintable(pages.failure);
    const HttpReply episode = http.get("/episodes/ep-0001-001", access);
    const qint64 count = episode.data().value(QStringLiteral("pagesCount")).toInteger();
    EXPECT_GE(count, 150);
    EXPECT_EQ(pages.items.size(), count);
    EXPECT_TRUE(pages.totals.isEmpty()); // this list has no totalCount
    const QStringList all = ids(pages.items);
    // Together with the count above, this shows that no page was repeated in place of another at a
    // page break.
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), all.size());

    // The first page, a spread and the last one, plus the first page of a tall-strip comic.
    QList<QJsonObject> samples { pages.items.first().toObject(), pages.items.at(9).toObject(), pages.items.last().toObject() };
    // The search starts at comic 2 because the first three samples come from comic 1. It reads
    // only the first page of each comic's first episode and stops at the first strip found.
    for (int seq = 2; seq <= 20; ++seq) {
        const QByteArray target = "/comic-pages?pageSize=1&episodeId=ep-" + QByteArray::number(seq).rightJustified(4, '0') + "-001";
        const QJsonObject page = http.get(target, access, true).data().value(QStringLiteral("pages")).toArray().first().toObject();
        // A strip page is recognised by being more than twice as high as wide: at a width of 720
        // it needs at least 1441 rows.
        if (page.value(QStringLiteral("height")).toInteger() > 2 * page.value(QStringLiteral("width")).toInteger()) {
            samples << page;
            break;
        }
    }
    // Fails if no strip turned up, which leaves three samples. The tenth page, at index 1 of the
    // samples, is the spread and has to differ in width from the first page.
    ASSERT_EQ(samples.size(), 4) << "no tall strip among the first comics";
    EXPECT_NE(samples[1].value(QStringLiteral("width")), samples[0].value(QStringLiteral("width")));

    for (const QJsonObject& page : samples) {
        // The address is taken from the record as it stands, and no token is passed along with it.
        const HttpReply image = http.fetch(page.value(QStringLiteral("mediaUrl")).toString());
        ASSERT_EQ(image.status, 200) << qPrintable(page.value(QStringLiteral("mediaUrl")).toString());
        EXPECT_EQ(image.contentType, "image/jpeg");
        EXPECT_EQ(image.body.size(), page.value(QStringLiteral("fileSize")).toInteger());
        // Naming the format makes Qt decode the bytes as JPEG instead of working out the type from
        // the content, so a picture of another type under this content type fails.
        const QImage decoded = QImage::fromData(image.body, "JPEG");
        ASSERT_FALSE(decoded.isNull());
        // The decoded picture is measured, not just the record, so a listed size that differs from
        // the served file is caught.
        EXPECT_EQ(decoded.width(), page.value(QStringLiteral("width")).toInteger());
        EXPECT_EQ(decoded.height(), page.value(QStringLiteral("height")).toInteger());
    }
    // A page number the episode doesn't have, then a path that leads out of the images folder:
    // both must be answered as a picture that doesn't exist.
    EXPECT_EQ(http.fetch(service.baseUrl().toString() + QStringLiteral("/images/pages/ep-0001-001/999.jpg")).status, 404);
    EXPECT_EQ(http.fetch(service.baseUrl().toString() + QStringLiteral("/images/../morvi-service.sqlite")).status, 404);
}

TEST_F(ServiceCatalogue, ShortCodesAndSharePreviewsResolveToTheirComic)
{
    const QJsonObject comic = http.get("/comics/comic-0007", access, true).data().value(QStringLiteral("comic")).toObject();
    const QString stored = comic.value(QStringLiteral("morCode")).toString();
    ASSERT_FALSE(stored.isEmpty());
    // Drops the two-letter prefix and pads the rest with zeros to seven digits, because a code may
    // be stored in a shorter form: "mc42" becomes "MC0000042". Seven digits stay as they are.
    QString digits = stored.mid(2);
    const QByteArray normalized = "MC" + digits.rightJustified(7, QLatin1Char('0')).toLatin1();

    // Public: no bearer token, no signature.
    const HttpReply byCode = http.get("/public/comics/by-mor-code/" + normalized + "/share-preview", {});
    ASSERT_EQ(byCode.status, 200) << byCode.body.constData();
    // The fields are compared with the signed-in detail read above, so the preview must show the
    // same values and not a copy of its own.
    const QJsonObject preview = byCode.data();
    EXPECT_EQ(preview.value(QStringLiteral("comicId")).toString(), QStringLiteral("comic-0007"));
    EXPECT_EQ(preview.value(QStringLiteral("title")), comic.value(QStringLiteral("title")));
    EXPECT_EQ(preview.value(QStringLiteral("authors")), comic.value(QStringLiteral("authors")));
    EXPECT_EQ(preview.value(QStringLiteral("thumbnailUrl")), comic.value(QStringLiteral("thumbnailUrl")));

    // Looking the comic up by id must give the same object as looking it up by code.
    EXPECT_EQ(http.get("/public/comics/comic-0007/share-preview", {}).data(), preview);
    // A code of the right form that no comic has is 404, while one that isn't of that form is 400.
    EXPECT_EQ(http.get("/public/comics/by-mor-code/MC9999999/share-preview", {}).status, 404);
    EXPECT_EQ(http.get("/public/comics/by-mor-code/XX12/share-preview", {}).status, 400);
    EXPECT_EQ(http.get("/public/comics/no-such-comic/share-preview", {}).status, 404);
}

TEST_F(ServiceCatalogue, ComicDetailCarriesCreatorAndTheCallersState)
{
    const HttpReply reply = http.get("/comics/comic-0003", access, true);
    ASSERT_EQ(reply.status, 200);
    const QJsonObject data = reply.data();
    // The answer has three parts, checked in turn: the comic, its creator and the state of the
    // reader who asks.
    EXPECT_EQ(data.value(QStringLiteral("comic")).toObject().value(QStringLiteral("id")).toString(), QStringLiteral("comic-0003"));
    const QJsonObject creator = data.value(QStringLiteral("creator")).toObject();
    for (const char* key : { "id", "displayName", "username", "bio", "avatarUrl", "createdAt" })
        EXPECT_TRUE(creator.value(QLatin1String(key)).isString()) << key;
    EXPECT_EQ(http.fetch(creator.value(QStringLiteral("avatarUrl")).toString()).status, 200);
    const QJsonObject state = data.value(QStringLiteral("userState")).toObject();
    // The demo account has done nothing yet on this new service, so the flags are false. Comparing
    // with a JSON false also rejects a missing flag, which reads as undefined.
    for (const char* key : { "isLiked", "isBookmarked", "isTolimo" })
        EXPECT_EQ(state.value(QLatin1String(key)), QJsonValue(false)) << key;
    // The key must be there and hold null; a missing key is undefined and doesn't pass.
    EXPECT_TRUE(state.value(QStringLiteral("readingHistorySummary")).isNull());

    // The comic's creator lists it.
    const QByteArray target = "/comics?pageSize=100&creatorId=" + creator.value(QStringLiteral("id")).toString().toLatin1();
    EXPECT_TRUE(ids(http.get(target, access).data().value(QStringLiteral("comics")).toArray()).contains(QStringLiteral("comic-0003")));
}

namespace {

// The reader's benchmarks scroll one long episode of tall pages; the rest of the catalogue stays
// as the seed makes it.
TEST(ServiceLongStrip, TheFirstStripComicGetsOneEpisodeOfTheAskedLength)
{
    StandInService service({ QStringLiteral("--comics"), QStringLiteral("20"), QStringLiteral("--long-strip-pages"),
        QStringLiteral("300"), QStringLiteral("--demo-user"), QStringLiteral("demo:password123") });
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    // The same arguments without the strip option, so this second service shows what the seed
    // makes by itself and serves as the baseline for the page counts.
    StandInService plain({ QStringLiteral("--comics"), QStringLiteral("20"), QStringLiteral("--demo-user"), QStringLiteral("demo:password123") });
    ASSERT_TRUE(plain.isRunning()) << qPrintable(plain.errorString());
    ServiceHttp http { service };
    ServiceHttp plainHttp { plain };
    // Each service gets requests with a token it issued itself.
    const QString access = service.issueTokens(QStringLiteral("demo"))->accessToken;
    const QString plainAccess = plain.issueTokens(QStringLiteral("demo"))->accessToken;

    int longEpisodes = 0;
    for (int seq = 1; seq <= 20; ++seq) {
        const QByteArray target = "/episodes/ep-" + QByteArray::number(seq).rightJustified(4, '0') + "-001";
        const qint64 pages = http.get(target, access).data().value(QStringLiteral("pagesCount")).toInteger();
        const qint64 before = plainHttp.get(target, plainAccess).data().value(QStringLiteral("pagesCount")).toInteger();
        // An episode of exactly the asked length is taken as the changed one and its first page
        // must have strip proportions. The others must keep the count they have in the plain
        // service.
        if (pages == 300) {
            ++longEpisodes;
            const QByteArray pagesTarget = "/comic-pages?pageSize=1&episodeId=ep-" + QByteArray::number(seq).rightJustified(4, '0') + "-001";
            const QJsonObject page = http.get(pagesTarget, access, true).data().value(QStringLiteral("pages")).toArray().first().toObject();
            EXPECT_GT(page.value(QStringLiteral("height")).toInteger(), 2 * page.value(QStringLiteral("width")).toInteger());
        } else {
            EXPECT_EQ(pages, before) << "episode 1 of comic " << seq;
        }
    }
    // Exactly one: none would mean the option had no effect, and more would mean it reached beyond
    // the first strip comic.
    EXPECT_EQ(longEpisodes, 1);
}


// Pages taller than a renderer's largest texture, from the command line and then from the admin
// interface: the third page of a strip comic's first episode (and every tenth after it) is listed
// and served at that height, the rest as the seed makes them; changed while running, the listing
// and the picture follow at once.
TEST(ServiceLongStrip, TallPagesComeFromTheCommandLineAndTheAdminInterface)
{
    // Fourteen pages are enough to include two tall ones, the 3rd and the 13th, and still fit into
    // one list request.
    StandInService service({ QStringLiteral("--comics"), QStringLiteral("20"), QStringLiteral("--long-strip-pages"), QStringLiteral("14"),
        QStringLiteral("--tall-page-height"), QStringLiteral("30000"), QStringLiteral("--demo-user"), QStringLiteral("demo:password123") });
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    ServiceHttp http { service };
    const QString access = service.issueTokens(QStringLiteral("demo"))->accessToken;
    QByteArray episode;
    // Finds the strip comic by its page count, because its number depends on the seed. The loop
    // ends as soon as an episode is found.
    for (int seq = 1; seq <= 20 && episode.isEmpty(); ++seq) {
        const QByteArray id = "ep-" + QByteArray::number(seq).rightJustified(4, '0') + "-001";
        if (http.get("/episodes/" + id, access).data().value(QStringLiteral("pagesCount")).toInteger() == 14)
            episode = id;
    }
    ASSERT_FALSE(episode.isEmpty());
    // Asks the service again on each call, so it can be used before and after a change of height.
    // A page size of 14 brings the whole episode, and no token has to be followed.
    const auto heights = [&] {
        QList<qint64> out;
        const QJsonArray pages = http.get("/comic-pages?pageSize=14&episodeId=" + episode, access, true).data().value(QStringLiteral("pages")).toArray();
        for (const QJsonValue& page : pages)
            out << page.toObject().value(QStringLiteral("height")).toInteger();
        return out;
    };
    // Takes the page number as it stands in the address, starting at 1, and returns the size of
    // the served picture.
    const auto servedSize = [&](int page) {
        QByteArray bytes = http.fetch(service.baseUrl().toString() + QStringLiteral("/images/pages/%1/%2.jpg").arg(QString::fromLatin1(episode)).arg(page)).body;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        // The reader can take the size from the JPEG header without decoding the picture, which at
        // 720 by 30000 would be 21.6 million pixels. It works on the buffer, and the buffer on
        // bytes, so both have to stay alive until this returns.
        return QImageReader(&buffer).size();
    };

    QList<qint64> listed = heights();
    ASSERT_EQ(listed.size(), 14);
    // Index 2 and index 12 are the pages 3 and 13. Comparing two truth values checks both
    // directions: these pages have the height, and the other twelve don't.
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(listed[i] == 30000, i % 10 == 2) << "page " << i + 1 << " is " << listed[i] << " rows";
    EXPECT_EQ(servedSize(3), QSize(720, 30000));

    // The service keeps running; both the list and the picture are requested again to see the new
    // height. Page 13 is fetched this time, so the change is checked on a picture this test hasn't
    // loaded before.
    ASSERT_TRUE(service.setTallPageHeight(20000));
    listed = heights();
    EXPECT_EQ(listed.value(2), 20000);
    EXPECT_EQ(listed.value(12), 20000);
    EXPECT_EQ(servedSize(13), QSize(720, 20000));
    // Zero switches the tall pages off. The third page then goes back to its seeded height, below
    // the 16384 that both earlier settings exceed.
    ASSERT_TRUE(service.setTallPageHeight(0));
    EXPECT_LT(heights().value(2), 16384);
    EXPECT_LT(servedSize(3).height(), 16384);
}

} // namespace
