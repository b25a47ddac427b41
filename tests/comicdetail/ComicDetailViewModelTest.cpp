// The comic page's view model over gated fakes: the parallel load and what each failure keeps,
// episode paging and its order, where reading continues, and the reactions and bookmarks with
// their order on the wire and their rollback.

#include "ComicDetailTestData.h"

#include "Morvi_Comic/Common/DateFormats.h"
#include "Morvi_Comic/ComicDetail/ComicDetailRules.h"

#include "MorviKit/Core/UtcTime.h"
#include "MorviKit/Networking/APIError.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::test;

namespace {

// The services are declared before the view model, so they are built first and destroyed last; the
// view model reads the settings through an address inside them. GoogleTest builds a new fixture
// for each test, so request counts start at zero.
class ComicDetailViewModelTest : public ::testing::Test {
protected:
    ComicDetailServices s;
    // Held by pointer so that a test can close the page with reset() while its requests are still
    // waiting.
    std::unique_ptr<ComicDetailViewModel> vm = std::make_unique<ComicDetailViewModel>(
        QStringLiteral("c-1"), s.dependencies());

    /// One load in which every fetch answers at once.
    void loadWith(const ComicDetailData& detail, const EpisodesListData& page = makeEpisodePage({ "e1", "e2" }))
    {
        // The answers must be in place before load() is awaited: gated requests would leave the
        // await with nothing to end it.
        s.answerLoad(detail, page);
        await(vm->load());
    }
};

// ---- the parallel load ----

TEST_F(ComicDetailViewModelTest, LoadStartsAllFiveFetchesAtOnceAndShowsNothingUntilTheLastAnswers)
{
    EXPECT_TRUE(vm->isLoading()); // from construction
    QStringList order;
    // Returns a slot that appends one name. The name is captured by value, since the parameter is
    // gone by the time a signal fires, while order is the list shared by all the slots.
    const auto log = [&](const char* name) { return [&order, name] { order.append(QString::fromLatin1(name)); }; };
    QObject::connect(vm.get(), &ComicDetailViewModel::sponsoredAdChanged, log("ad"));
    QObject::connect(vm.get(), &ComicDetailViewModel::isLoadingChanged, log("loading"));
    QObject::connect(vm.get(), &ComicDetailViewModel::comicChanged, log("comic"));
    QObject::connect(vm.get(), &ComicDetailViewModel::creatorChanged, log("creator"));
    QObject::connect(vm.get(), &ComicDetailViewModel::userStateChanged, log("userState"));
    QObject::connect(vm.get(), &ComicDetailViewModel::episodesReplaced, log("episodes"));
    QObject::connect(vm.get(), &ComicDetailViewModel::episodesNextTokenChanged, log("token"));
    QObject::connect(vm.get(), &ComicDetailViewModel::similarComicsChanged, log("similar"));
    QObject::connect(vm.get(), &ComicDetailViewModel::latestCommentsChanged, log("comments"));
    QObject::connect(vm.get(), &ComicDetailViewModel::commentsTotalCountChanged, log("commentsTotal"));

    // The task is kept and not awaited, because load() runs as far as its requests on its own and
    // the gated fakes answer only when released below.
    auto task = vm->load();
    // Every request is out before any has answered.
    ASSERT_EQ(s.comics->getComicCalls.pendingCount(), 1);
    ASSERT_EQ(s.episodes->listEpisodesCalls.pendingCount(), 1);
    ASSERT_EQ(s.recommendations->getSimilarComicsCalls.pendingCount(), 1);
    ASSERT_EQ(s.comments->listCommentsCalls.pendingCount(), 1);
    ASSERT_EQ(s.ads->fetchAdCalls.pendingCount(), 1);
    EXPECT_EQ(std::get<0>(s.comics->getComicCalls.arguments(0)), "c-1");
    // A first page asks for 20 episodes with no token. "desc" is what the page sends while no sort
    // order has been stored.
    EXPECT_EQ(s.episodes->listEpisodesCalls.arguments(0),
        std::make_tuple(QString("c-1"), qint64(20), OptionalText(), OptionalText("desc")));
    EXPECT_EQ(s.recommendations->getSimilarComicsCalls.arguments(0), std::make_tuple(QString("c-1"), qint64(10)));
    EXPECT_EQ(s.comments->listCommentsCalls.arguments(0),
        std::make_tuple(QString("comic"), QString("c-1"), qint64(3), OptionalText(), std::optional<CommentSort>()));
    EXPECT_EQ(std::get<0>(s.ads->fetchAdCalls.arguments(0)), "zone_42");

    // The ad answers first and the detail last: still nothing shown until all five are in.
    s.ads->fetchAdCalls.release(makeAd("Ad"));
    s.episodes->listEpisodesCalls.release(makeEpisodePage({ "e1", "e2" }, "next"));
    s.recommendations->getSimilarComicsCalls.release(makeSimilar({ "s1", "s2" }));
    s.comments->listCommentsCalls.release(makeComments({ "m1", "m2", "m3" }, 7));
    EXPECT_TRUE(vm->isLoading());
    EXPECT_FALSE(vm->sponsoredAd());
    EXPECT_TRUE(vm->episodes().isEmpty());
    // Not one signal has fired, not even for the ad, though its answer came first.
    EXPECT_TRUE(order.isEmpty());

    // UserState takes its flags in the order liked, bookmarked, tolimo, so this reader has liked
    // the comic and done nothing else.
    s.comics->getComicCalls.release(makeDetail(makeComic("c-1", 5), UserState { true, false, false, {} }));
    await(std::move(task));
    // The whole list is compared, so this fixes both the order of the signals and that each fires
    // once. Loading ends before the comic is announced, and the episodes are replaced before their
    // token changes.
    EXPECT_EQ(order,
        QStringList({ "ad", "loading", "comic", "creator", "userState", "episodes", "token", "similar", "comments",
            "commentsTotal" }));
    EXPECT_FALSE(vm->isLoading());
    EXPECT_FALSE(vm->error());
    EXPECT_EQ(vm->comic()->totalLikes, 5);
    EXPECT_EQ(vm->creator()->username, "uploader");
    EXPECT_TRUE(vm->userState()->isLiked);
    EXPECT_EQ(idsOf(vm->episodes()), QStringList({ "e1", "e2" }));
    EXPECT_EQ(vm->episodesNextToken(), "next");
    EXPECT_EQ(idsOf(vm->similarComics()), QStringList({ "s1", "s2" }));
    EXPECT_EQ(idsOf(vm->latestComments()), QStringList({ "m1", "m2", "m3" }));
    EXPECT_EQ(vm->commentsTotalCount(), 7);
    EXPECT_EQ(vm->sponsoredAd()->title, "Ad");
}

// A second load after a first that showed set A, with some fetches failing: what each part shows.
struct ReloadCase {
    const char* name;
    // The first four make that fetch of the second load fail; noAd is a successful answer without
    // an ad.
    bool detailFails, episodesFail, similarFails, commentsFail, noAd;
    // What is shown afterwards: 'A' the first load's, 'B' the second's, '-' nothing.
    char comic, episodes, similar, comments, ad;
    // Whether the page itself reports an error, which only the failed detail causes.
    bool notFound;
};

// Each case gets a new fixture, so set A is loaded into an empty page each time.
class ComicDetailReloadTest : public ComicDetailViewModelTest, public ::testing::WithParamInterface<ReloadCase> { };

TEST_P(ComicDetailReloadTest, EachFailureKeepsOrClearsItsOwnPart)
{
    const ReloadCase& c = GetParam();
    s.comics->getComicCalls.answer(makeDetail(makeComic("c-1", 1)));
    // Set A's page carries a token and set B's has none, so the token shows as clearly as the ids
    // which list was kept.
    s.episodes->listEpisodesCalls.answer(makeEpisodePage({ "a1" }, "tokenA"));
    s.recommendations->getSimilarComicsCalls.answer(makeSimilar({ "sA" }));
    s.comments->listCommentsCalls.answer(makeComments({ "mA" }, 1));
    s.ads->fetchAdCalls.answer(makeAd("adA"));
    await(vm->load());

    // Generic because each fake's call object may have its own type.
    const auto fail = [](auto& call) { call.failWith(APIError::serverError()); };
    if (c.detailFails)
        s.comics->getComicCalls.failWith(APIError::notFound());
    else
        s.comics->getComicCalls.answer(makeDetail(makeComic("c-1", 2)));
    if (c.episodesFail)
        fail(s.episodes->listEpisodesCalls);
    else
        s.episodes->listEpisodesCalls.answer(makeEpisodePage({ "b1", "b2" }));
    if (c.similarFails)
        fail(s.recommendations->getSimilarComicsCalls);
    else
        s.recommendations->getSimilarComicsCalls.answer(makeSimilar({ "sB" }));
    if (c.commentsFail)
        fail(s.comments->listCommentsCalls);
    else
        s.comments->listCommentsCalls.answer(makeComments({ "mB" }, 9));
    // The ad is wrapped in an optional so that both branches of the conditional have one type.
    s.ads->fetchAdCalls.answer(c.noAd ? std::nullopt : std::optional<Ad>(makeAd("adB")));
    await(vm->load());

    EXPECT_FALSE(vm->isLoading());
    EXPECT_EQ(vm->error().has_value(), c.notFound);
    if (c.notFound) {
        EXPECT_EQ(*vm->error(), "Comic not found.");
    }
    // The like count marks the load the comic came from: 1 for the first, 2 for the second.
    EXPECT_EQ(vm->comic()->totalLikes, c.comic == 'A' ? 1 : 2);
    EXPECT_EQ(idsOf(vm->episodes()), c.episodes == 'A' ? QStringList({ "a1" }) : QStringList({ "b1", "b2" }));
    EXPECT_EQ(vm->episodesNextToken(), c.episodes == 'A' ? OptionalText("tokenA") : OptionalText());
    EXPECT_EQ(idsOf(vm->similarComics()),
        c.similar == 'A' ? QStringList({ "sA" }) : c.similar == 'B' ? QStringList({ "sB" }) : QStringList());
    EXPECT_EQ(idsOf(vm->latestComments()), c.comments == 'A' ? QStringList({ "mA" }) : QStringList({ "mB" }));
    EXPECT_EQ(vm->commentsTotalCount(), c.comments == 'A' ? 1 : 9);
    EXPECT_EQ(vm->sponsoredAd() ? vm->sponsoredAd()->title : QString("-"), c.ad == 'B' ? "adB" : "-");
    // A section that keeps what it showed says so with the shared notice, never as its own error.
    const bool sectionFailed = !c.detailFails && (c.episodesFail || c.similarFails || c.commentsFail);
    // Both sides are negated: EpisodesFail makes sectionFailed true, so the notice must hold text.
    // A failed detail is left out of sectionFailed because the page's own error already speaks for
    // it.
    EXPECT_EQ(vm->actionError().isEmpty(), !sectionFailed) << qPrintable(vm->actionError());
    EXPECT_TRUE(vm->episodesError().isEmpty() && vm->similarError().isEmpty() && vm->commentsError().isEmpty());
}

// The detail decides for the sections: in DetailFails the episodes, similar comics and comments
// all answer with set B, yet the page stays on A as a whole. The ad is independent and moves to B.
// A single failed section stays on A while the others move on, and an answer without an ad clears
// the old one instead of keeping it.
INSTANTIATE_TEST_SUITE_P(Failures, ComicDetailReloadTest,
    ::testing::Values(
        // name                       detail episodes similar comments noAd | comic eps sim com ad  notFound
        ReloadCase { "AllSucceed", false, false, false, false, false, 'B', 'B', 'B', 'B', 'B', false },
        ReloadCase { "DetailFails", true, false, false, false, false, 'A', 'A', 'A', 'A', 'B', true },
        ReloadCase { "EpisodesFail", false, true, false, false, false, 'B', 'A', 'B', 'B', 'B', false },
        ReloadCase { "SimilarFails", false, false, true, false, false, 'B', 'B', 'A', 'B', 'B', false },
        ReloadCase { "CommentsFail", false, false, false, true, false, 'B', 'B', 'B', 'A', 'B', false },
        ReloadCase { "NoAd", false, false, false, false, true, 'B', 'B', 'B', 'B', '-', false }),
    [](const auto& info) { return std::string(info.param.name); });

// Replaces only the detail's answer after answerLoad, so the other four fetches do bring data and
// the empty lists below show that the page held it back.
TEST_F(ComicDetailViewModelTest, FirstLoadWithoutDetailShowsNotFoundAndNothingElse)
{
    s.answerLoad(makeDetail(makeComic("c-1")));
    s.comics->getComicCalls.failWith(APIError::notFound());
    await(vm->load());
    EXPECT_EQ(vm->error(), "Comic not found.");
    EXPECT_FALSE(vm->comic());
    EXPECT_TRUE(vm->episodes().isEmpty());
    EXPECT_TRUE(vm->similarComics().isEmpty());
    EXPECT_TRUE(vm->latestComments().isEmpty());

    // A retry that finds it clears the message.
    s.comics->getComicCalls.answer(makeDetail(makeComic("c-1")));
    auto retry = vm->load();
    EXPECT_FALSE(vm->error());
    await(std::move(retry));
    EXPECT_TRUE(vm->comic());
}

TEST_F(ComicDetailViewModelTest, MissingOptionalServicesAreAskedNothing)
{
    // A second page over the fixture's fakes. The fixture's own view model is not loaded here, so
    // the counts below belong to this page alone.
    ComicDetailDependencies bare = s.dependencies();
    bare.recommendationService = nullptr;
    bare.commentService = nullptr;
    bare.bookmarkService = nullptr;
    ComicDetailViewModel page(QStringLiteral("c-1"), bare);
    // Starts at four bookmarks, so a wrongly shown add would read 5 and a wrongly shown removal 3.
    s.answerLoad(makeDetail(makeComic("c-1", 0, 0, 4)));
    await(page.load());
    EXPECT_TRUE(page.comic());
    EXPECT_TRUE(page.similarComics().isEmpty());
    EXPECT_EQ(page.commentsTotalCount(), 0);
    EXPECT_EQ(s.recommendations->getSimilarComicsCalls.count(), 0);
    EXPECT_EQ(s.comments->listCommentsCalls.count(), 0);

    // Without a bookmark service a bookmark change could never be confirmed: none is shown.
    await(page.addBookmark(QStringLiteral("f1")));
    await(page.loadBookmarkFolders());
    EXPECT_FALSE(page.userState()->isBookmarked);
    EXPECT_EQ(page.comic()->totalBookmarks, 4);
    await(page.removeBookmark());
    EXPECT_EQ(page.comic()->totalBookmarks, 4);
    // Counts can't be negative, so a sum of zero means that neither request was sent.
    EXPECT_EQ(s.bookmarks->createBookmarkCalls.count() + s.bookmarks->listFoldersCalls.count(), 0);
}

TEST_F(ComicDetailViewModelTest, ANewerLoadReplacesAnOlderOneStillRunning)
{
    // Both loads are started before anything is answered, so each fake holds two waiting requests:
    // index 0 from the first load and index 1 from the second.
    auto first = vm->load();
    auto second = vm->load();
    ASSERT_EQ(s.comics->getComicCalls.pendingCount(), 2);
    // The second answers first; the first's late answer must not overwrite it.
    s.comics->getComicCalls.releaseAt(1, makeDetail(makeComic("c-1", 2)));
    s.episodes->listEpisodesCalls.releaseAt(1, makeEpisodePage({ "new" }));
    s.recommendations->getSimilarComicsCalls.releaseAt(1, makeSimilar({}));
    s.comments->listCommentsCalls.releaseAt(1, makeComments({}, 0));
    s.ads->fetchAdCalls.releaseAt(1, std::nullopt);
    await(std::move(second));
    // The second load's requests are gone from the queues, so release() now reaches those of the
    // first. If its answer were applied, the page would show 1 like and the episode "old".
    s.comics->getComicCalls.release(makeDetail(makeComic("c-1", 1)));
    s.episodes->listEpisodesCalls.release(makeEpisodePage({ "old" }));
    s.recommendations->getSimilarComicsCalls.release(makeSimilar({}));
    s.comments->listCommentsCalls.release(makeComments({}, 0));
    s.ads->fetchAdCalls.release(std::nullopt);
    await(std::move(first));
    EXPECT_EQ(vm->comic()->totalLikes, 2);
    EXPECT_EQ(idsOf(vm->episodes()), QStringList({ "new" }));
}

TEST_F(ComicDetailViewModelTest, RepliesAfterThePageClosedAreDropped)
{
    auto load = vm->load();
    // Destroys the view model while all five requests wait. The fakes live on in the fixture, so
    // the answers below still arrive and resume a load whose page is gone.
    vm.reset();
    s.comics->getComicCalls.release(makeDetail(makeComic("c-1")));
    s.episodes->listEpisodesCalls.release(makeEpisodePage({ "e1" }));
    s.recommendations->getSimilarComicsCalls.release(makeSimilar({}));
    s.comments->listCommentsCalls.release(makeComments({}, 0));
    s.ads->fetchAdCalls.release(std::nullopt);
    await(std::move(load)); // ends without touching the page
}

// ---- episodes ----

TEST_F(ComicDetailViewModelTest, EpisodeOrderIsReadAtEveryFetch)
{
    loadWith(makeDetail(makeComic("c-1")), makeEpisodePage({ "e1" }, "t1"));
    EXPECT_EQ(std::get<3>(s.episodes->listEpisodesCalls.arguments(0)), "desc");

    // Changed behind the view model's back, with no signal or reload. The next request must carry
    // "asc" together with the token "t1" that was fetched under "desc".
    s.defaults.setValue(QStringLiteral("morvi_episode_sort_order"), QStringLiteral("asc"));
    s.episodes->listEpisodesCalls.answer(makeEpisodePage({ "e2" }));
    await(vm->loadMoreEpisodes());
    EXPECT_EQ(s.episodes->listEpisodesCalls.arguments(1),
        std::make_tuple(QString("c-1"), qint64(20), OptionalText("t1"), OptionalText("asc")));

    // Any stored text goes to the service as it is.
    s.defaults.setValue(QStringLiteral("morvi_episode_sort_order"), QStringLiteral("ASC "));
    await(vm->load());
    // The trailing space and the capitals survive, so the page neither trims nor checks the stored
    // text.
    EXPECT_EQ(std::get<3>(s.episodes->listEpisodesCalls.lastArguments()), "ASC ");
}

TEST_F(ComicDetailViewModelTest, NextEpisodePagesAppendOneAtATimeAndKeepTheTokenOnFailure)
{
    loadWith(makeDetail(makeComic("c-1")), makeEpisodePage({ "e1", "e2" }, "t1"));
    // Makes later calls wait again; otherwise the answer left by loadWith would end each request
    // at once and the two calls below could not overlap.
    s.episodes->listEpisodesCalls.gate();
    QSignalSpy appended(vm.get(), &ComicDetailViewModel::episodesAppended);

    auto first = vm->loadMoreEpisodes();
    auto second = vm->loadMoreEpisodes(); // ignored while the first runs
    EXPECT_TRUE(vm->isLoadingMoreEpisodes());
    EXPECT_EQ(s.episodes->listEpisodesCalls.pendingCount(), 1);
    // Fails the one waiting request and leaves the fake gated, so the retry further down waits
    // again.
    s.episodes->listEpisodesCalls.fail(APIError::networkError(QStringLiteral("offline")));
    await(std::move(first));
    // The ignored call also returns a task, and it has to finish although it sent nothing.
    await(std::move(second));
    EXPECT_FALSE(vm->isLoadingMoreEpisodes());
    // The token is given up only when a page arrives, so a retry asks for the same page again.
    EXPECT_EQ(vm->episodesNextToken(), "t1");
    EXPECT_EQ(appended.count(), 0);
    EXPECT_EQ(vm->episodesPageError(), "Network error. Please check your connection.") << "the strip's footer says why";

    // A page repeating an episode is appended unchanged; the last page ends the paging.
    auto retry = vm->loadMoreEpisodes();
    EXPECT_EQ(std::get<2>(s.episodes->listEpisodesCalls.lastArguments()), "t1");
    EXPECT_TRUE(vm->episodesPageError().isEmpty()) << "asking again takes the failure away";
    s.episodes->listEpisodesCalls.release(makeEpisodePage({ "e2", "e3" }));
    await(std::move(retry));
    EXPECT_EQ(idsOf(vm->episodes()), QStringList({ "e1", "e2", "e2", "e3" }));
    ASSERT_EQ(appended.count(), 1);
    // Two episodes were shown and two more arrived, which gives the signal's pair (2, 2). The
    // repeated "e2" counts like any other row.
    EXPECT_EQ(appended.at(0), QVariantList({ qsizetype(2), qsizetype(2) }));
    EXPECT_FALSE(vm->episodesNextToken());
    await(vm->loadMoreEpisodes());
    // The three calls are the first load, the failed page and its retry.
    EXPECT_EQ(s.episodes->listEpisodesCalls.count(), 3); // nothing sent without a token
}

TEST_F(ComicDetailViewModelTest, AReloadDropsTheNextPageOfTheListItReplaces)
{
    loadWith(makeDetail(makeComic("c-1")), makeEpisodePage({ "e1" }, "t1"));
    // The next page has to be outstanding while the reload runs. The answer set below serves only
    // calls made after it, so the reload completes and the older request keeps waiting.
    s.episodes->listEpisodesCalls.gate();
    auto more = vm->loadMoreEpisodes();
    s.episodes->listEpisodesCalls.answer(makeEpisodePage({ "r1" }, "t2"));
    await(vm->load());
    // The reload itself ends the loading state of the page it dropped, before that page has
    // answered.
    EXPECT_FALSE(vm->isLoadingMoreEpisodes());
    // Applied by mistake, this answer would add "stale" behind "r1" and, having no token, wipe out
    // "t2".
    s.episodes->listEpisodesCalls.release(makeEpisodePage({ "stale" }));
    await(std::move(more));
    EXPECT_EQ(idsOf(vm->episodes()), QStringList({ "r1" }));
    EXPECT_EQ(vm->episodesNextToken(), "t2");
}

// ---- where reading continues ----

ReadingProgressStore::Progress deviceAt(const QString& isoTime)
{
    // isoTime must be a date the parser accepts, because the result is dereferenced without a
    // check. The id "device-ep" lets a test tell this position from the service's.
    return { "c-1", "device-ep", 3, "Device", 4, 20,
        ReadingProgressStore::timestampFrom(*iso8601::parseInternetDateTime(isoTime)) };
}

// The time stays text here, as in the summary itself, so a case can pass something that isn't a
// date, such as "yesterday".
UserState withSummary(const QString& lastReadAt)
{
    return { false, false, false, ReadingHistorySummary { "c-1", "server-ep", 7, "Server", 2, 30, lastReadAt } };
}

// Pure rule, tested without a page. The later time wins: one second or half a second is enough. In
// "equal times", 14:00 at +02:00 is 12:00 UTC, a tie, and the service gets it. A service time that
// can't be read loses to any device position but still beats having none. The case without a zone
// puts the device in the year 2000, so it would fail if the zoneless text were read as a date.
TEST(ComicDetailReadingProgress, NewerPositionWinsAndTiesGoToTheService)
{
    const QString noon = "2024-05-01T12:00:00Z";
    struct Case {
        const char* name;
        std::optional<QString> deviceTime; // none: no device position
        std::optional<QString> serverTime; // none: no summary
        const char* expected;              // episode id, or "" for none
    } cases[] = {
        { "server newer", noon, "2024-05-01T12:00:01Z", "server-ep" },
        { "device newer", "2024-05-01T12:00:01Z", noon, "device-ep" },
        { "equal times", noon, "2024-05-01T14:00:00+02:00", "server-ep" },
        { "fraction breaks the tie", "2024-05-01T12:00:00.5Z", noon, "device-ep" },
        { "unreadable server time", noon, "yesterday", "device-ep" },
        { "server date without zone", "2000-01-01T00:00:00Z", "2024-05-01T12:00:00", "device-ep" },
        { "unreadable and no device", std::nullopt, "yesterday", "server-ep" },
        { "no summary", noon, std::nullopt, "device-ep" },
        { "nothing", std::nullopt, std::nullopt, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto device = c.deviceTime ? std::optional(deviceAt(*c.deviceTime)) : std::nullopt;
        // No summary still means a loaded user state, only an empty one. A missing state is a
        // different input and is checked after the loop.
        const auto state = c.serverTime ? std::optional(withSummary(*c.serverTime)) : std::optional(UserState {});
        const auto result = comicdetail::chooseReadingProgress(device, state);
        EXPECT_EQ(result ? result->episodeId : QString(), QString::fromLatin1(c.expected));
    }
    // The service's position carries the summary's fields.
    const auto server = comicdetail::chooseReadingProgress(std::nullopt, withSummary(noon));
    // Compares the whole position, including the timestamp, which has to be worked out from the
    // summary's text.
    EXPECT_EQ(*server,
        (ReadingProgressStore::Progress { "c-1", "server-ep", 7, "Server", 2, 30,
            ReadingProgressStore::timestampFrom(utcDateTime(QDate(2024, 5, 1), QTime(12, 0))) }));
    // No user state at all: the device decides.
    EXPECT_EQ(comicdetail::chooseReadingProgress(deviceAt(noon), std::nullopt)->episodeId, "device-ep");
}

TEST(ComicDetailReadingProgress, InternetDateTimes)
{
    // Builds the expected instant in UTC, so an offset in the parsed text must already have been
    // applied for the two to match.
    const auto utc = [](int y, int mo, int d, int h, int mi, int s, int ms = 0) {
        return utcDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
    };
    // 2024 is a leap year, so February 29 is valid here, while the same day of 2023 is refused
    // below.
    EXPECT_EQ(iso8601::parseInternetDateTime(u"2024-02-29T23:59:59Z"), utc(2024, 2, 29, 23, 59, 59));
    // Six digits of fraction come down to milliseconds: .123456 gives 123.
    EXPECT_EQ(iso8601::parseInternetDateTime(u"2024-02-29T23:59:59.123456Z"), utc(2024, 2, 29, 23, 59, 59, 123));
    // The offset is subtracted and may cross a date: 01:30 at +02:30 is 23:00 of the day before.
    EXPECT_EQ(iso8601::parseInternetDateTime(u"2024-03-01T01:30:00+02:30"), utc(2024, 2, 29, 23, 0, 0));
    // A negative offset adds: 01:30 at -01:00 is 02:30, and the single digit .5 means 500
    // milliseconds, not 5.
    EXPECT_EQ(iso8601::parseInternetDateTime(u"2024-03-01T01:30:00.5-01:00"), utc(2024, 3, 1, 2, 30, 0, 500));
    // Each text breaks one rule of the format, among them the missing zone, a space in place of T,
    // a dot without digits, missing seconds, an offset without its colon, hour 24 and trailing
    // text. The last has full-width digits, which a test for any Unicode digit would let through.
    for (const char* bad : { "", "2024-05-01", "2024-05-01T12:00:00", "2023-02-29T00:00:00Z", "2024-05-01 12:00:00Z",
             "2024-05-01T12:00:00.Z", "2024-05-01T12:00Z", "2024-05-01T12:00:00+0200", "2024-05-01T24:00:00Z",
             "2024-05-01T12:00:00Zjunk", "２０２４-05-01T12:00:00Z" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(iso8601::parseInternetDateTime(QString::fromUtf8(bad)));
    }
}

TEST_F(ComicDetailViewModelTest, ReadingProgressComesFromThisDeviceAndTheLoadedState)
{
    EXPECT_FALSE(vm->readingProgress());
    // Saved through a separate store over the same settings and account, and seen by the page
    // without a load, so the position is looked up when asked for. The loaded state's June date
    // then beats this May one.
    ReadingProgressStore(s.defaults, QStringLiteral("reader-1")).save(deviceAt("2024-05-01T12:00:00Z"));
    EXPECT_EQ(vm->readingProgress()->episodeId, "device-ep");
    loadWith(makeDetail(makeComic("c-1"), withSummary("2024-06-01T00:00:00Z")));
    EXPECT_EQ(vm->readingProgress()->episodeId, "server-ep");
}

// ---- reactions and bookmarks ----

struct Flags {
    // A flat picture of what the page shows for the three actions. The order here, tolimo before
    // bookmarked, differs from that of UserState.
    bool liked, tolimo, bookmarked;
    qint64 likes, tolimos, bookmarks;
    bool operator==(const Flags&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Flags.
// Without it a failed comparison would print raw bytes instead of the flags and counts.
void PrintTo(const Flags& f, std::ostream* os)
{
    *os << "{liked " << f.liked << ", tolimo " << f.tolimo << ", bookmarked " << f.bookmarked << ", " << f.likes
        << "/" << f.tolimos << "/" << f.bookmarks << "}";
}

// like and tolimo are toggles, so running one twice undoes it; add and remove each go one way.
enum class Action { like, tolimo, add, remove };

struct ReactionCase {
    const char* name;
    Flags before;
    Action action;
    Flags after;
    // Written as sent() prints it, for example "create(c-1,folder-2)".
    const char* request; // the one request sent
};

// Serves the table of cases and also plain TEST_F tests. The latter use only its helpers, since
// they have no parameter for GetParam() to return.
class ComicDetailReactionTest : public ComicDetailViewModelTest, public ::testing::WithParamInterface<ReactionCase> {
protected:
    // Needs a loaded page: both the user state and the comic are dereferenced.
    Flags flags() const
    {
        const UserState& u = *vm->userState();
        const Comic& c = *vm->comic();
        return { u.isLiked, u.isTolimo, u.isBookmarked, c.totalLikes, c.totalTolimo, c.totalBookmarks };
    }
    void loadFlags(const Flags& f)
    {
        // The last two flags change places on the way, because UserState wants bookmarked before
        // tolimo.
        loadWith(makeDetail(
            makeComic("c-1", f.likes, f.tolimos, f.bookmarks), UserState { f.liked, f.bookmarked, f.tolimo, {} }));
    }
    // Starts the action at once and returns its task, so a caller can look at the page before the
    // request is answered. remove leaves the switch by break so that each path ends in a return.
    QCoro::Task<void> run(Action action)
    {
        switch (action) {
        case Action::like:
            return vm->toggleLike();
        case Action::tolimo:
            return vm->toggleTolimo();
        case Action::add:
            return vm->addBookmark(QStringLiteral("folder-2"));
        case Action::remove:
            break;
        }
        return vm->removeBookmark();
    }
    /// Names of the requests sent, with their arguments.
    QStringList sent() const
    {
        // Lists the calls by kind in the fixed order below and by time only within a kind.
        // Answered calls stay listed, so expectations grow through a test and can't prove the
        // order between two kinds on their own.
        QStringList names;
        const auto add = [&](const char* name, const auto& call, auto describe) {
            for (const auto& args : call.calls())
                names.append(QString::fromLatin1(name) + "(" + describe(args) + ")");
        };
        const auto id = [](const auto& args) { return std::get<0>(args); };
        add("like", s.comics->likeComicCalls, id);
        add("unlike", s.comics->unlikeComicCalls, id);
        add("tolimo", s.comics->tolimoComicCalls, id);
        add("untolimo", s.comics->untolimoComicCalls, id);
        // A create without a folder would print as "create(c-1,none)".
        add("create", s.bookmarks->createBookmarkCalls,
            [](const auto& a) { return std::get<0>(a) + "," + std::get<1>(a).value_or("none"); });
        add("move", s.bookmarks->moveBookmarkCalls, [](const auto& a) { return std::get<0>(a) + "," + std::get<1>(a); });
        add("delete", s.bookmarks->deleteBookmarkCalls, id);
        return names;
    }
    void failPending()
    {
        // Fails whichever requests are waiting and skips the idle fakes, so one helper fits each
        // row of the table. Each loop's brace list needs a single pointer type, hence the grouping
        // by kind.
        const auto error = APIError::serverError();
        for (auto* call : { &s.comics->likeComicCalls, &s.comics->unlikeComicCalls })
            if (call->pendingCount())
                call->fail(error);
        for (auto* call : { &s.comics->tolimoComicCalls, &s.comics->untolimoComicCalls })
            if (call->pendingCount())
                call->fail(error);
        if (s.bookmarks->createBookmarkCalls.pendingCount())
            s.bookmarks->createBookmarkCalls.fail(error);
        for (auto* call : { &s.bookmarks->moveBookmarkCalls })
            if (call->pendingCount())
                call->fail(error);
        if (s.bookmarks->deleteBookmarkCalls.pendingCount())
            s.bookmarks->deleteBookmarkCalls.fail(error);
    }
};

TEST_P(ComicDetailReactionTest, ShowsAtOnceSendsOneRequestAndRestoresExactlyOnFailure)
{
    const ReactionCase& c = GetParam();
    loadFlags(c.before);

    auto failing = run(c.action);
    // Checked with the request still unanswered: the page changes first and asks afterwards.
    EXPECT_EQ(flags(), c.after);
    // One request even where two reactions change. LikeWhileTolimo expects only "like(c-1)", with
    // no separate call to take the tolimo back.
    EXPECT_EQ(sent(), QStringList({ QString::fromLatin1(c.request) }));
    failPending();
    await(std::move(failing));
    EXPECT_EQ(flags(), c.before);

    // Answered: the page keeps its own values.
    s.comics->likeComicCalls.answer({});
    s.comics->unlikeComicCalls.answer({});
    s.comics->tolimoComicCalls.answer({});
    s.comics->untolimoComicCalls.answer({});
    s.bookmarks->createBookmarkCalls.answer({});
    s.bookmarks->moveBookmarkCalls.answer({});
    s.bookmarks->deleteBookmarkCalls.answer({});
    // The rollback has put the page back to c.before, so the same action starts from the same
    // state and must again end in c.after, whatever the default-built answers hold.
    await(run(c.action));
    EXPECT_EQ(flags(), c.after);
}

// The two reactions exclude each other: LikeWhileTolimo takes likes from 5 to 6 and tolimos from 3
// to 2. Counts stop at zero, and the rows starting there also show that a rollback restores the
// saved number: TolimoWhileLikedAtZero must return to 0 likes, where simply adding the like back
// would give 1. Adding while already bookmarked moves the bookmark and leaves the count at 2.
INSTANTIATE_TEST_SUITE_P(Table, ComicDetailReactionTest,
    ::testing::Values(
        // name                  before: liked tolimo bookmarked likes tolimos bookmarks
        ReactionCase { "LikeWhileTolimo", { false, true, false, 5, 3, 2 }, Action::like,
            { true, false, false, 6, 2, 2 }, "like(c-1)" },
        ReactionCase { "Unlike", { true, false, true, 5, 3, 2 }, Action::like, { false, false, true, 4, 3, 2 },
            "unlike(c-1)" },
        ReactionCase { "UnlikeAtZeroStaysZero", { true, false, false, 0, 0, 0 }, Action::like,
            { false, false, false, 0, 0, 0 }, "unlike(c-1)" },
        ReactionCase { "TolimoWhileLiked", { true, false, false, 5, 3, 2 }, Action::tolimo,
            { false, true, false, 4, 4, 2 }, "tolimo(c-1)" },
        ReactionCase { "TolimoWhileLikedAtZero", { true, false, false, 0, 0, 0 }, Action::tolimo,
            { false, true, false, 0, 1, 0 }, "tolimo(c-1)" },
        ReactionCase { "Untolimo", { false, true, false, 5, 1, 2 }, Action::tolimo, { false, false, false, 5, 0, 2 },
            "untolimo(c-1)" },
        ReactionCase { "AddBookmark", { false, false, false, 5, 3, 2 }, Action::add, { false, false, true, 5, 3, 3 },
            "create(c-1,folder-2)" },
        ReactionCase { "AddWhenBookmarkedMoves", { false, false, true, 5, 3, 2 }, Action::add,
            { false, false, true, 5, 3, 2 }, "move(c-1,folder-2)" },
        ReactionCase { "RemoveBookmark", { false, false, true, 5, 3, 2 }, Action::remove,
            { false, false, false, 5, 3, 1 }, "delete(c-1)" },
        ReactionCase { "RemoveAtZeroStaysZero", { false, false, true, 0, 0, 0 }, Action::remove,
            { false, false, false, 0, 0, 0 }, "delete(c-1)" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComicDetailReactionTest, NothingChangesOrIsSentBeforeAComicIsLoaded)
{
    // Each task has to finish by itself, since no request is there to be answered.
    for (Action action : { Action::like, Action::tolimo, Action::add, Action::remove })
        await(run(action));
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_FALSE(vm->comic());
    EXPECT_FALSE(vm->userState());
}

TEST_F(ComicDetailReactionTest, AFailedLikeTakesBackOnlyWhatItChanged)
{
    // Nothing is set at the start, so the like takes 5 to 6 and the bookmark takes 2 to 3, and
    // each change can be followed separately.
    loadFlags({ false, false, false, 5, 3, 2 });
    auto like = run(Action::like);
    auto bookmark = run(Action::add);
    EXPECT_EQ(flags(), (Flags { true, false, true, 6, 3, 3 }));
    // The bookmark does not wait for the like: the service orders them in no way.
    EXPECT_EQ(sent(), QStringList({ "like(c-1)", "create(c-1,folder-2)" }));
    s.comics->likeComicCalls.fail(APIError::serverError());
    await(std::move(like));
    // Only the like goes back, 6 to 5. Restoring everything as it stood before the like would also
    // have removed the bookmark made in the meantime.
    EXPECT_EQ(flags(), (Flags { false, false, true, 5, 3, 3 }));
    s.bookmarks->createBookmarkCalls.release({});
    await(std::move(bookmark));
    EXPECT_EQ(flags(), (Flags { false, false, true, 5, 3, 3 }));
}

TEST_F(ComicDetailReactionTest, RequestsForOneComicLeaveInOrderOneAfterAnother)
{
    loadFlags({ false, false, false, 0, 0, 0 });
    auto like = run(Action::like);
    auto unlike = run(Action::like);
    // The page has already gone to 1 like and back to 0, although only the first request has left.
    EXPECT_EQ(flags(), (Flags { false, false, false, 0, 0, 0 }));
    // The unlike waits for the like's answer. Sent side by side, they could arrive in the wrong
    // order and leave the comic liked.
    EXPECT_EQ(sent(), QStringList({ "like(c-1)" }));
    const QString reactions = comicoutbox::laneOf(QStringLiteral("c-1"), comicoutbox::likeComic);
    // Counts the request on the wire and the one queued behind it. The lane is named after the
    // like operation, and the unlike shares it.
    EXPECT_EQ(s.lanes->pending(reactions), 2);

    // Another comic's page is not held up by this one's lane.
    ComicDetailViewModel other(QStringLiteral("c-2"), s.dependencies());
    // The second page shares this fixture's fakes and lanes object, so only the comic id keeps the
    // two pages' reactions apart.
    s.answerLoad(makeDetail(makeComic("c-2")));
    await(other.load());
    auto otherLike = other.toggleLike();
    EXPECT_EQ(s.comics->likeComicCalls.count(), 2);
    // Index 0 is still the first comic's unanswered like, so the second comic's is released by
    // position.
    s.comics->likeComicCalls.releaseAt(1, {});
    await(std::move(otherLike));

    s.comics->likeComicCalls.release({});
    await(std::move(like));
    // The unlike appears only now, after the like it followed was answered.
    EXPECT_EQ(sent(), QStringList({ "like(c-1)", "like(c-2)", "unlike(c-1)" }));
    s.comics->unlikeComicCalls.release({});
    await(std::move(unlike));
    EXPECT_EQ(s.lanes->pending(reactions), 0);
}

TEST_F(ComicDetailReactionTest, QueuedRequestsStillLeaveAfterThePageCloses)
{
    loadFlags({ false, false, false, 0, 0, 0 });
    auto like = run(Action::like);
    auto unlike = run(Action::like);
    // Closes the page with one request on the wire and one still queued, so the queue can't depend
    // on the view model being alive.
    vm.reset();
    s.comics->likeComicCalls.fail(APIError::serverError()); // its rollback has no page to touch
    await(std::move(like));
    // The failed like doesn't hold back the request behind it: the reader's last choice still
    // reaches the service.
    EXPECT_EQ(s.comics->unlikeComicCalls.count(), 1);
    s.comics->unlikeComicCalls.release({});
    await(std::move(unlike));
}

TEST_F(ComicDetailViewModelTest, BookmarkFoldersAreTheFirstPageOfTwentyFive)
{
    QList<BookmarkFolder> folders;
    for (int i = 0; i < 25; ++i)
        folders.append(makeFolder(QString::number(i), i == 3));
    // The token and the total of 40 both promise more than the 25 folders given, so a page that
    // followed them would show up in the arguments or the call count.
    FoldersListData page { folders, QStringLiteral("more"), 40 };
    s.bookmarks->listFoldersCalls.answer(page);
    QSignalSpy changed(vm.get(), &ComicDetailViewModel::bookmarkFoldersChanged);
    await(vm->loadBookmarkFolders());
    EXPECT_EQ(s.bookmarks->listFoldersCalls.arguments(0), std::make_tuple(qint64(25), OptionalText()));
    EXPECT_EQ(vm->bookmarkFolders(), folders);
    await(vm->loadBookmarkFolders()); // the same list does not notify
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(s.bookmarks->listFoldersCalls.count(), 2); // only ever the first page

    // A failure after a good answer must leave the folders already shown in place.
    s.bookmarks->listFoldersCalls.failWith(APIError::serverError());
    await(vm->loadBookmarkFolders());
    EXPECT_EQ(vm->bookmarkFolders(), folders);
}

} // namespace

namespace {

TEST(ComicDetailAppearance, ALoadStartedWithThePageServesItsFirstAppearanceOnly)
{
    // Built without the fixture, whose view model would be a second page. The services come first
    // so that they outlive the view model using their settings.
    ComicDetailServices s;
    s.answerLoad(makeDetail(makeComic("c-1")));
    ComicDetailViewModel vm(QStringLiteral("c-1"), s.dependencies());
    // Begins the load ahead of display and marks the first appearance as served. Without that mark
    // appeared() would send a second detail request, and the count after it would be 2 instead of
    // 1.
    vm.startLoadBeforeShown();
    EXPECT_EQ(s.comics->getComicCalls.count(), 1);
    vm.appeared(); // the first appearance: already loading
    EXPECT_EQ(s.comics->getComicCalls.count(), 1);
    vm.appeared(); // coming back from a pushed page
    EXPECT_EQ(s.comics->getComicCalls.count(), 2);
}

} // namespace
