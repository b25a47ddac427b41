// Every service once against the real stand-in, signed in through the API client: the endpoint
// each operation builds must be one the service understands, and its reply must decode as the
// operation's record.

#include "MorviKit/Networking/APIClient.h"
#include "MorviKit/Records/Auth.h"
#include "MorviKit/Services/AdService.h"
#include "MorviKit/Services/AppUpdateService.h"
#include "MorviKit/Services/BookmarkService.h"
#include "MorviKit/Services/CategoryService.h"
#include "MorviKit/Services/ComicService.h"
#include "MorviKit/Services/CommentService.h"
#include "MorviKit/Services/EngagementService.h"
#include "MorviKit/Services/EpisodeService.h"
#include "MorviKit/Services/ReadingHistoryService.h"
#include "MorviKit/Services/RecommendationService.h"
#include "MorviKit/Services/SearchService.h"
#include "MorviKit/Services/TagService.h"
#include "MorviKit/Services/UserService.h"
#include "support/Await.h"
#include "support/StandInService.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QNetworkAccessManager>
#include <gtest/gtest.h>

#include <memory>

using namespace morvi;
using std::nullopt;

namespace {

const QString kUsername = QStringLiteral("reader");
const QString kPassword = QStringLiteral("password123");

/// Hands the client the access token of the login, as the session manager would.
class StaticTokens final : public TokenProvider {
public:
    // Empty while the login request itself goes out, and filled once from its reply. SetUp takes
    // an empty value as a failed login.
    std::optional<QString> token;
    QCoro::Task<std::optional<QString>> accessToken() override
    {
        // A copy on purpose: QCoro 0.8 moves from a non-const lvalue given to co_return, which
        // would empty the member after the first request.
        std::optional<QString> copy = token;
        co_return copy;
    }
    // No refresh token is kept here, so a refresh answers false and the token from the login stays
    // in use for the whole suite.
    QCoro::Task<bool> refreshTokens() override { co_return false; }
};

// One stand-in for the whole suite: starting the process is the slow part, and each test works
// on its own comics or its own records.
struct World {
    // Declared first because the constructor builds the client from its URL and keys. Members are
    // destroyed in reverse, so World lets go of the client before the tokens and network manager
    // whose addresses it was given, and the service goes last. The 16 comics match the page size
    // someComic asks for, so one page covers the catalogue.
    test::StandInService service { { QStringLiteral("--comics"), QStringLiteral("16"), QStringLiteral("--demo-user"),
        kUsername + QLatin1Char(':') + kPassword } };
    QNetworkAccessManager nam;
    StaticTokens tokens;
    std::shared_ptr<APIClient> client;
    std::optional<QString> loginError;

    World()
    {
        // Made even when the stand-in did not start: the services the fixture holds refuse a null
        // client, and each test should fail on its own in SetUp rather than abort the binary.
        client = std::make_shared<APIClient>(service.baseUrl(), service.apiKey(), service.signingKey(), &nam, &tokens);
        // Leaves both the token and loginError empty; SetUp checks the service first, so its own
        // error is the one reported.
        if (!service.isRunning())
            return;
        // An exception leaving this constructor would leave the static world pointer null, and the
        // fixture's member initialisers would then dereference it. The error text is kept instead,
        // for SetUp to report.
        try {
            tokens.token = test::await(client->request<LoginData>(APIEndpoint::Login { kUsername, kPassword })).accessToken;
        } catch (const APIError& error) {
            loginError = QString::fromUtf8(error.what());
        }
    }
};

// GoogleTest makes a new fixture object for each test, while the World behind it is shared.
// Changes made at the service, such as likes, a bio or comments, therefore stay visible to later
// tests unless the test removes them.
class ServicesAgainstStandIn : public ::testing::Test {
protected:
    // Runs before the first fixture object is constructed, which the member initialisers rely on
    // when they read world->client.
    static void SetUpTestSuite() { world = new World; }
    static void TearDownTestSuite()
    {
        // The last fixture, and the services it holds, is already gone here. Clearing the pointer
        // lets a repeated run in the same process start again from null.
        delete world;
        world = nullptr;
    }

    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the bodies may assume a
        // running service and a signed-in client.
        ASSERT_TRUE(world->service.isRunning()) << qPrintable(world->service.errorString());
        ASSERT_TRUE(world->tokens.token) << "login failed: " << qPrintable(world->loginError.value_or(QString()));
    }

    /// The call's value; nothing when it failed, which fails the test. The stand-in serves every
    /// route, so a route it does not know is a failure like any other.
    template <typename T>
    std::optional<T> call(QCoro::Task<T>&& task)
    {
        // An exception thrown inside the coroutine comes out of await. Only APIError is turned
        // into a recorded failure with an empty result; other exceptions pass through to
        // GoogleTest.
        try {
            return test::await(std::move(task));
        } catch (const APIError& error) {
            // Read before another request goes out, since the failed call must still be the newest
            // entry. NotFound alone is ambiguous, because a served route can also answer that a
            // record is missing; the "unmatched" route tells the two apart.
            const auto last = world->service.lastRequests(1);
            if (error.kind() == APIError::Kind::NotFound && !last.isEmpty()
                && last.at(0).route == QLatin1String("unmatched")) {
                ADD_FAILURE() << "the stand-in does not serve " << (last.at(0).method + ' ' + last.at(0).target).toStdString();
                return nullopt;
            }
            // ADD_FAILURE records the failure but does not return, so callers assert on the
            // optional before they dereference it.
            ADD_FAILURE() << "the call failed: " << error.what();
            return nullopt;
        }
    }

    /// A comic of the seeded catalogue that carries a short code.
    Comic someComic(int index = 0)
    {
        // The index counts only comics that pass the filter below, in listing order. Tests that
        // write history, bookmarks and comments use 1, 2 and 3, which keeps their records on
        // separate comics; the others share 0.
        const auto page = call(comics.listComics(16, nullopt, nullopt, nullopt));
        if (!page)
            return {};
        QList<Comic> coded;
        for (const Comic& comic : page->comics) {
            // Callers depend on both conditions: some dereference the short code without checking
            // it, and others take the first episode of the list.
            if (comic.normalizedMorCode() && comic.totalEpisodes > 0)
                coded.append(comic);
        }
        // Index 3 needs at least four matching comics; with three, 3 <= 3 ends here. The ASSERT
        // macros need a void function, so the failure is added by hand and callers stop on the
        // empty id.
        if (coded.size() <= index) {
            ADD_FAILURE() << "the catalogue has too few comics with a short code";
            return {};
        }
        return coded.at(index);
    }

    static inline World* world = nullptr;

    // Every service below shares the one signed-in client. AdService is missing from the list
    // because it takes a host and a network manager instead, and its test builds it locally.
    ComicService comics { world->client };
    EpisodeService episodes { world->client };
    SearchService search { world->client };
    CategoryService categories { world->client };
    TagService tags { world->client };
    EngagementService engagement { world->client };
    RecommendationService recommendations { world->client };
    ReadingHistoryService history { world->client };
    BookmarkService bookmarks { world->client };
    CommentService comments { world->client };
    UserService users { world->client };
    AppUpdateService updates { world->client };
};

TEST_F(ServicesAgainstStandIn, ComicService)
{
    const Comic comic = someComic();
    ASSERT_FALSE(comic.id.isEmpty());

    const auto detail = call(comics.getComic(comic.id));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->comic.id, comic.id);

    // A code as a user would type it resolves through the service; an id needs no request.
    const QString typed = QStringLiteral(" ") + comic.normalizedMorCode()->toLower() + QStringLiteral("\n");
    // A failed call yields nullopt, which equals no id, so the comparison fails without a separate
    // check.
    EXPECT_EQ(call(comics.resolveComicId(typed)), comic.id);
    // Counted after the typed code was resolved, so that only a lookup caused by the plain id
    // could change the number.
    const qint64 lookups = world->service.requestCount(QStringLiteral("sharePreviewByMorCode"));
    EXPECT_EQ(call(comics.resolveComicId(comic.id)), comic.id);
    EXPECT_EQ(world->service.requestCount(QStringLiteral("sharePreviewByMorCode")), lookups);

    // mid(0, 1) gives at most one tag and an empty list for a comic without tags, where taking the
    // first element would be out of range. The filter may match fewer than three comics, hence the
    // upper bound below.
    const auto sorted = call(comics.listComics(3, nullopt, ComicSort::mostRead, nullopt, comic.tags.mid(0, 1)));
    ASSERT_TRUE(sorted);
    EXPECT_LE(sorted->comics.size(), 3);

    // Taking back a reaction never given is allowed and leaves it off.
    const auto unliked = call(comics.unlikeComic(comic.id));
    ASSERT_TRUE(unliked);
    EXPECT_FALSE(unliked->isLiked);
    const auto liked = call(comics.likeComic(comic.id));
    ASSERT_TRUE(liked);
    EXPECT_TRUE(liked->isLiked);
    const auto untolimo = call(comics.untolimoComic(comic.id));
    ASSERT_TRUE(untolimo);
    EXPECT_FALSE(untolimo->isActive);
    const auto tolimo = call(comics.tolimoComic(comic.id));
    ASSERT_TRUE(tolimo);
    EXPECT_TRUE(tolimo->isActive);
}

TEST_F(ServicesAgainstStandIn, EpisodeService)
{
    const Comic comic = someComic();
    ASSERT_FALSE(comic.id.isEmpty());
    const auto list = call(episodes.listEpisodes(comic.id, 5, nullopt, nullopt));
    ASSERT_TRUE(list);
    ASSERT_FALSE(list->episodes.isEmpty());
    // Refers into list, which has to stay alive and unchanged for the rest of the test.
    const Episode& first = list->episodes.first();

    const auto episode = call(episodes.getEpisode(first.id));
    ASSERT_TRUE(episode);
    // Compares the whole record, so the listing and the single fetch must decode to equal
    // episodes, not merely to the same id.
    EXPECT_EQ(*episode, first);
    const auto context = call(episodes.getReaderContext(first.id, 1, 1));
    ASSERT_TRUE(context);
    EXPECT_EQ(context->currentEpisode.id, first.id);
    const auto pages = call(episodes.getComicPages(first.id, 3, nullopt));
    ASSERT_TRUE(pages);
    EXPECT_FALSE(pages->pages.isEmpty());
    EXPECT_LE(pages->pages.size(), 3);
}

TEST_F(ServicesAgainstStandIn, SearchService)
{
    const Comic comic = someComic();
    ASSERT_FALSE(comic.id.isEmpty());
    SearchFilters filters;
    filters.sortOrder = SearchSortOrder::latest;
    const auto found = call(search.search(comic.title, filters, nullopt));
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->comics.isEmpty());
    // Suggestions and facets may come back empty; the test asks only that both calls succeed and
    // decode.
    const auto suggestions = call(search.autocomplete(comic.title.left(3)));
    ASSERT_TRUE(suggestions);
    const auto facets = call(search.getFilters(nullopt));
    ASSERT_TRUE(facets);
}

TEST_F(ServicesAgainstStandIn, CategoryService)
{
    const auto page = call(categories.listCategories(10, nullopt));
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->categories.isEmpty());
}

TEST_F(ServicesAgainstStandIn, TagService)
{
    const auto page = call(tags.listTags(10, nullopt, nullopt));
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->tags.isEmpty());
}

TEST_F(ServicesAgainstStandIn, EngagementService)
{
    const auto reads = call(engagement.getLeaderboard(TimeWindow::last7d));
    ASSERT_TRUE(reads);
    // The reply repeats the window as text, which shows that the enum value went out in a spelling
    // the service knows.
    EXPECT_EQ(reads->window, "7d");
    const auto saved = call(engagement.getBookmarkLeaderboard(TimeWindow::last30d));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->window, "30d");
}

TEST_F(ServicesAgainstStandIn, RecommendationService)
{
    const Comic comic = someComic();
    ASSERT_FALSE(comic.id.isEmpty());
    const auto home = call(recommendations.getHomeRecommendations(5, nullopt));
    ASSERT_TRUE(home);
    EXPECT_FALSE(home->comics.isEmpty());
    const auto similar = call(recommendations.getSimilarComics(comic.id, 5));
    ASSERT_TRUE(similar);
    // An empty list passes; the rule checked is that a comic is never offered as similar to
    // itself.
    for (const Comic& other : similar->comics)
        EXPECT_NE(other.id, comic.id);
}

TEST_F(ServicesAgainstStandIn, ReadingHistoryService)
{
    const Comic comic = someComic(1);
    ASSERT_FALSE(comic.id.isEmpty());
    const auto list = call(episodes.listEpisodes(comic.id, 1, nullopt, nullopt));
    ASSERT_TRUE(list);
    ASSERT_FALSE(list->episodes.isEmpty());
    const Episode& episode = list->episodes.first();

    const UpsertReadingHistoryPayload payload { episode.id, episode.order, episode.title, 0, episode.pagesCount,
        QDateTime::currentMSecsSinceEpoch() };
    const auto saved = call(history.upsertReadingHistory(comic.id, payload));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->episodeId, episode.id);

    // The entry is read back both by comic and through the listing, so the upsert is not judged by
    // its own reply alone.
    const auto summary = call(history.getReadingHistory(comic.id));
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->episodeId, episode.id);
    const auto all = call(history.listReadingHistories(10, nullopt));
    ASSERT_TRUE(all);
    EXPECT_TRUE(std::any_of(all->readingHistories.begin(), all->readingHistories.end(),
        [&](const ReadingHistoryItem& item) { return item.comicId == comic.id; }));

    const auto removed = call(history.deleteReadingHistory(comic.id));
    ASSERT_TRUE(removed);
    EXPECT_TRUE(removed->success);
    // The entry written above is already deleted, so clearing has to succeed even when nothing is
    // left of it.
    const auto cleared = call(history.deleteAllReadingHistories());
    ASSERT_TRUE(cleared);
    EXPECT_TRUE(cleared->success);
}

TEST_F(ServicesAgainstStandIn, BookmarkService)
{
    const Comic comic = someComic(2);
    ASSERT_FALSE(comic.id.isEmpty());
    const auto folder = call(bookmarks.createFolder(QStringLiteral("Manga")));
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->name, "Manga");

    // Created without a folder and then moved, so finding it in the folder's listing proves that
    // the move took effect.
    const auto bookmark = call(bookmarks.createBookmark(comic.id, nullopt));
    ASSERT_TRUE(bookmark);
    EXPECT_EQ(bookmark->comicId, comic.id);
    const auto moved = call(bookmarks.moveBookmark(comic.id, folder->id));
    ASSERT_TRUE(moved);
    EXPECT_TRUE(moved->success);
    const auto inFolder = call(bookmarks.listBookmarks(folder->id, 10, nullopt));
    ASSERT_TRUE(inFolder);
    // The folder was made in this test, so exactly one bookmark can be expected.
    ASSERT_EQ(inFolder->bookmarks.size(), 1);
    EXPECT_EQ(inFolder->bookmarks.first().comicId, comic.id);

    const auto renamed = call(bookmarks.renameFolder(folder->id, QStringLiteral("Read later")));
    ASSERT_TRUE(renamed);
    EXPECT_TRUE(renamed->success);
    // Looks for the old id under the new name, which confirms the rename beyond its success flag.
    const auto folders = call(bookmarks.listFolders(20, nullopt));
    ASSERT_TRUE(folders);
    EXPECT_TRUE(std::any_of(folders->folders.begin(), folders->folders.end(),
        [&](const BookmarkFolder& f) { return f.id == folder->id && f.name == QLatin1String("Read later"); }));

    // The folder goes while it still holds the bookmark, so the count of moved bookmarks is 1. The
    // bookmark itself survives, and the delete that follows still has something to remove; in the
    // opposite order the count would not be 1.
    const auto dropped = call(bookmarks.deleteFolder(folder->id));
    ASSERT_TRUE(dropped);
    EXPECT_TRUE(dropped->success);
    EXPECT_EQ(dropped->movedBookmarks, 1);
    const auto unbookmarked = call(bookmarks.deleteBookmark(comic.id));
    ASSERT_TRUE(unbookmarked);
    EXPECT_TRUE(unbookmarked->success);
}

TEST_F(ServicesAgainstStandIn, CommentService)
{
    const Comic comic = someComic(3);
    ASSERT_FALSE(comic.id.isEmpty());
    // The short code can be dereferenced because someComic returns only comics that have one, and
    // the empty fallback was stopped by the assertion above.
    const auto created = call(comments.createComment(QStringLiteral("comic"), comic.id,
        QStringLiteral("Also read ") + *comic.normalizedMorCode(), nullopt));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->targetId, comic.id);

    // Passing the first comment's id makes this a reply. The listing of replies must then hold
    // this one entry, as the parent was created in this test.
    const auto reply = call(comments.createComment(QStringLiteral("comic"), comic.id, QStringLiteral("Agreed"), created->id));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->parentId, created->id);
    const auto page = call(comments.listComments(QStringLiteral("comic"), comic.id, 10, nullopt, CommentSort::mostUpdated));
    ASSERT_TRUE(page);
    EXPECT_TRUE(std::any_of(page->comments.begin(), page->comments.end(),
        [&](const Comment& c) { return c.id == created->id; }));
    const auto replies = call(comments.listReplies(created->id, 10, nullopt, nullopt));
    ASSERT_TRUE(replies);
    ASSERT_EQ(replies->comments.size(), 1);
    EXPECT_EQ(replies->comments.first().id, reply->id);

    const auto unliked = call(comments.unlikeComment(created->id));
    ASSERT_TRUE(unliked);
    EXPECT_FALSE(unliked->isLiked);
    const auto liked = call(comments.likeComment(created->id));
    ASSERT_TRUE(liked);
    EXPECT_TRUE(liked->isLiked);
    // Removes only the reply; the parent comment stays at the service, liked, for the rest of the
    // suite.
    const auto deleted = call(comments.deleteComment(reply->id));
    ASSERT_TRUE(deleted);
    EXPECT_TRUE(deleted->success);
}

TEST_F(ServicesAgainstStandIn, UserService)
{
    const auto me = call(users.getCurrentUser());
    ASSERT_TRUE(me);
    EXPECT_EQ(me->username, kUsername);

    // The id comes from the signed-in user's own record, so the public profile lookup needs no
    // fixed id.
    const auto profile = call(users.getUser(me->id));
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->id, me->id);
    const auto bio = call(users.updateBio(QStringLiteral("Reads at night")));
    ASSERT_TRUE(bio);
    EXPECT_EQ(bio->bio, "Reads at night");

    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    // The buffer writes straight into png, which is declared first so that it outlives the buffer.
    // The upload thus carries a real encoded image rather than arbitrary bytes.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    const auto avatar = call(users.uploadAvatar(png, QStringLiteral("avatar.png"), QStringLiteral("image/png")));
    ASSERT_TRUE(avatar);
    EXPECT_FALSE(avatar->avatarUrl.isEmpty());
}

TEST_F(ServicesAgainstStandIn, AppUpdateService)
{
    const auto info = call(updates.checkForUpdate(QStringLiteral("morvi-comic"), 1, QStringLiteral("1.0.0"),
        QStringLiteral("0f3a"), nullopt, QStringLiteral("en")));
    ASSERT_TRUE(info);
}

TEST_F(ServicesAgainstStandIn, AdService)
{
    AdService ads(world->service.adHost(), &world->nam);
    // Awaited directly rather than through call, since the result is already an optional and is
    // checked only after the request has been inspected.
    const std::optional<Ad> ad = test::await(ads.fetchAd(QStringLiteral("zone_41")));
    const auto sent = world->service.lastRequests(1);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).target, "/get-ad-zones?z=zone_41");
    // The network manager is the one the signed-in client uses, so this checks that neither API
    // credentials nor cookies travel to the ad host. The streamed name shows which header was
    // found.
    for (const char* header : { "x-api-key", "Authorization", "Cookie", "x-signature" })
        EXPECT_TRUE(sent.at(0).header(header).isEmpty()) << header;
    // Checked before the ad itself, so that an unserved route is reported as the cause when no ad
    // comes back.
    EXPECT_NE(sent.at(0).route, QLatin1String("unmatched")) << "the stand-in serves the ad zones";
    ASSERT_TRUE(ad);
    EXPECT_FALSE(ad->image.isEmpty());
}

} // namespace
