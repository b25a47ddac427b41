// The comic page's reactions and bookmark changes against the stand-in when they fail: a refused
// request is taken back and said in the notice; a request whose fate is unknown (the reply lost
// after the service stored it, or the service saying it is already so) shows what the service
// holds, never a guess. Also the reaction rules as one table.

#include "Morvi_Comic/ComicDetail/ComicDetailRules.h"
#include "Morvi_Comic/ComicDetail/ComicDetailViewModel.h"

#include "MorviKit/Services/AdService.h"
#include "MorviKit/Services/BookmarkService.h"
#include "MorviKit/Services/ComicService.h"
#include "MorviKit/Services/EpisodeService.h"
#include "support/Await.h"
#include "support/HeldSleeps.h"
#include "support/StandInSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace morvi;
using namespace morvi::test;
using comicdetail::ComicReaction;
using comicdetail::ReactionRequest;
using comicdetail::ReactionState;

namespace {

/// Runs the event loop until the condition holds; false after ten seconds.
bool waitFor(const std::function<bool()>& condition)
{
    const QDeadlineTimer deadline(10000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

struct RuleCase {
    const char* name;
    ComicReaction tapped;
    ReactionState before;
    ReactionState after;
    ReactionRequest request;
};

class ComicDetailReactionRules : public ::testing::TestWithParam<RuleCase> { };

TEST_P(ComicDetailReactionRules, OneTapOneRequest)
{
    const RuleCase& c = GetParam();
    EXPECT_EQ(comicdetail::toggledReaction(c.tapped, c.before), (comicdetail::ReactionChange { c.after, c.request }));
}

INSTANTIATE_TEST_SUITE_P(Table, ComicDetailReactionRules,
    ::testing::Values(
        //       name                    tapped                  before: liked tolimo likes tolimos   after
        RuleCase { "Like", ComicReaction::Like, { false, false, 5, 3 }, { true, false, 6, 3 }, ReactionRequest::Like },
        RuleCase { "LikeTakesTolimoAway", ComicReaction::Like, { false, true, 5, 3 }, { true, false, 6, 2 },
            ReactionRequest::Like },
        RuleCase { "Unlike", ComicReaction::Like, { true, false, 5, 3 }, { false, false, 4, 3 }, ReactionRequest::Unlike },
        RuleCase { "UnlikeAtZeroStaysZero", ComicReaction::Like, { true, false, 0, 0 }, { false, false, 0, 0 },
            ReactionRequest::Unlike },
        RuleCase { "Tolimo", ComicReaction::Tolimo, { false, false, 5, 3 }, { false, true, 5, 4 },
            ReactionRequest::Tolimo },
        RuleCase { "TolimoTakesLikeAway", ComicReaction::Tolimo, { true, false, 5, 3 }, { false, true, 4, 4 },
            ReactionRequest::Tolimo },
        RuleCase { "TolimoTakesLikeAwayAtZero", ComicReaction::Tolimo, { true, false, 0, 0 }, { false, true, 0, 1 },
            ReactionRequest::Tolimo },
        RuleCase { "Untolimo", ComicReaction::Tolimo, { false, true, 5, 1 }, { false, false, 5, 0 },
            ReactionRequest::Untolimo }),
    [](const auto& info) { return std::string(info.param.name); });

class ComicDetailWritesTest : public ::testing::Test {
protected:
    StandInSession s;
    ComicDetailDependencies dependencies;
    QString comicId;
    QString folderId; // the reader's default folder

    void SetUp() override
    {
        ASSERT_TRUE(s.isReady()) << qPrintable(s.service.errorString());
        dependencies.comicService = std::make_shared<ComicService>(s.client);
        dependencies.episodeService = std::make_shared<EpisodeService>(s.client);
        dependencies.bookmarkService = std::make_shared<BookmarkService>(s.client);
        dependencies.adService = std::make_shared<AdService>(s.service.adHost(), &s.network);
        dependencies.userDefaults = &s.defaults;
        dependencies.progressAccount = QStringLiteral("reader-1");
        dependencies.requestLanes = std::make_shared<ComicRequestLanes>();
        auto listing = dependencies.comicService->listComics(1, std::nullopt, std::nullopt, std::nullopt);
        const ComicsListData list = await(std::move(listing));
        ASSERT_FALSE(list.comics.isEmpty());
        comicId = list.comics.first().id;
        auto folders = dependencies.bookmarkService->listFolders(25, std::nullopt);
        const FoldersListData page = await(std::move(folders));
        ASSERT_FALSE(page.folders.isEmpty());
        folderId = page.folders.first().id;
    }

    std::unique_ptr<ComicDetailViewModel> openPage()
    {
        auto page = std::make_unique<ComicDetailViewModel>(comicId, dependencies);
        await(page->load());
        return page;
    }

    /// What the service holds for the reader and this comic.
    UserState held()
    {
        auto detail = dependencies.comicService->getComic(comicId);
        return await(std::move(detail)).userState;
    }
};

TEST_F(ComicDetailWritesTest, ABookmarkStoredWithItsReplyLostShowsAsBookmarked)
{
    auto page = openPage();
    ASSERT_TRUE(page->hasComic());
    ASSERT_FALSE(page->isBookmarked());
    const qint64 count = page->comic()->totalBookmarks;

    // The service stores it; the connection breaks before the answer.
    s.proxy.dropAfterForwarding("POST", "/bookmarks");
    await(page->addBookmark(folderId));
    EXPECT_EQ(s.proxy.dropped(), 1);
    EXPECT_TRUE(page->isBookmarked());
    EXPECT_EQ(page->comic()->totalBookmarks, count + 1);
    EXPECT_TRUE(page->actionError().isEmpty()) << qPrintable(page->actionError());
    EXPECT_TRUE(held().isBookmarked);

    // Sent once: nothing tried it again behind the reader's back.
    EXPECT_EQ(s.service.requestCount(QStringLiteral("createBookmark")), 1);
}

// Every kind of change the page makes, its answer lost after the service stored it (the
// stand-in's own fault, no proxy): the first look at the service settles it as done, the
// page shows what the service holds with nothing pending and no notice, and it was sent once
// (a DELETE the network stack may resend on its own, the service holding it either way).
TEST_F(ComicDetailWritesTest, EveryChangeWhoseAnswerIsLostAfterStoringIsConfirmedByTheFirstLook)
{
    HeldSleeps sleeps; // outlives the pages; the checks after the first look never pass
    auto making = dependencies.bookmarkService->createFolder(QStringLiteral("Elsewhere"));
    const QString elsewhere = await(std::move(making)).id;
    // Whether `folder`'s bookmarks, as the service holds them, list the comic.
    const auto inFolder = [&](const QString& folder) {
        auto listing = dependencies.bookmarkService->listBookmarks(folder, 100, std::nullopt);
        const BookmarksListData page = await(std::move(listing));
        return std::any_of(page.bookmarks.cbegin(), page.bookmarks.cend(),
            [&](const Bookmark& bookmark) { return bookmark.comicId == comicId; });
    };
    // Each starts where the one before left the comic.
    const struct {
        const char* change;
        const char* route;
        bool resendable;
        std::function<QCoro::Task<void>(ComicDetailViewModel&)> act;
        std::function<bool(const UserState&)> chosen;
    } cases[] = {
        { "like", "likeComic", false, [](ComicDetailViewModel& page) { return page.toggleLike(); },
            [](const UserState& state) { return state.isLiked && !state.isTolimo; } },
        { "tolimo in place of the like", "tolimoComic", false, [](ComicDetailViewModel& page) { return page.toggleTolimo(); },
            [](const UserState& state) { return !state.isLiked && state.isTolimo; } },
        { "untolimo", "untolimoComic", true, [](ComicDetailViewModel& page) { return page.toggleTolimo(); },
            [](const UserState& state) { return !state.isLiked && !state.isTolimo; } },
        { "like again", "likeComic", false, [](ComicDetailViewModel& page) { return page.toggleLike(); },
            [](const UserState& state) { return state.isLiked; } },
        { "unlike", "unlikeComic", true, [](ComicDetailViewModel& page) { return page.toggleLike(); },
            [](const UserState& state) { return !state.isLiked; } },
        { "bookmark", "createBookmark", false, [&](ComicDetailViewModel& page) { return page.addBookmark(folderId); },
            [&](const UserState& state) { return state.isBookmarked && inFolder(folderId); } },
        { "move the bookmark", "moveBookmark", false,
            [&](ComicDetailViewModel& page) { return page.addBookmark(elsewhere); },
            [&](const UserState& state) { return state.isBookmarked && inFolder(elsewhere) && !inFolder(folderId); } },
        { "remove the bookmark", "deleteBookmark", true, [](ComicDetailViewModel& page) { return page.removeBookmark(); },
            [](const UserState& state) { return !state.isBookmarked; } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        auto page = openPage();
        page->unconfirmedWrites().setSleep(sleeps.function());
        const QString route = QString::fromLatin1(c.route);
        const qint64 sent = s.service.requestCount(route);
        StandInService::Fault lost;
        lost.dropReply = true;
        ASSERT_TRUE(s.service.injectFault(route, lost));
        await(c.act(*page));

        EXPECT_FALSE(page->changeFateUnknown()) << "still not confirmed after the first look";
        EXPECT_FALSE(page->reactionPending());
        EXPECT_FALSE(page->bookmarkPending());
        EXPECT_TRUE(page->actionError().isEmpty()) << qPrintable(page->actionError());
        EXPECT_TRUE(c.chosen(*page->userState())) << "the page does not show the change";
        EXPECT_TRUE(c.chosen(held())) << "the service does not hold the change";
        const qint64 times = s.service.requestCount(route) - sent;
        if (c.resendable)
            EXPECT_TRUE(times == 1 || times == 2) << times;
        else
            EXPECT_EQ(times, 1);
        ASSERT_TRUE(s.service.clearFaults());
    }
}

// The service hangs: the bookmark is stored only after the app stopped waiting, and the comic's
// state the app asks for next does not come in time either. The page keeps the bookmark as asked
// (never taken back on a guess) and says it is not confirmed yet; checking again once the service
// answers shows what it holds, and the bookmark was sent once. A removal the service never carried
// out stays as asked through a reload, and only once the checks have run out is the service's
// bookmark shown again and the change said not to be saved.
TEST_F(ComicDetailWritesTest, ABookmarkWhoseAnswerNeverCameIsShownAsTheServiceHoldsIt)
{
    HeldSleeps sleeps; // outlives the page
    auto page = openPage();
    page->unconfirmedWrites().setSleep(sleeps.function());
    ASSERT_FALSE(page->isBookmarked());
    const qint64 count = page->comic()->totalBookmarks;
    // The app stops waiting after 400 ms while a change and the check after it hang; every other
    // request gets the usual time, as a busy machine may take longer than that to answer one.
    const auto whileHung = [&](const std::function<QCoro::Task<void>()>& change) {
        const qsizetype pauses = sleeps.asked.size();
        s.client->setTransferTimeout(std::chrono::milliseconds(400));
        await(change());
        const bool checked = waitFor([&] { return sleeps.asked.size() > pauses; }); // the first check failed
        s.client->setTransferTimeout(std::chrono::seconds(60));
        return checked;
    };

    ASSERT_TRUE(s.hang(QStringLiteral("createBookmark"), 1500));
    ASSERT_TRUE(s.hang(QStringLiteral("comicDetail"), 1000));
    ASSERT_TRUE(whileHung([&] { return page->addBookmark(folderId); }));
    EXPECT_TRUE(page->changeFateUnknown());
    EXPECT_TRUE(page->isBookmarked()) << "taken back while it may be stored";
    EXPECT_EQ(page->actionError(), QStringLiteral("Not confirmed yet — checking"));

    ASSERT_TRUE(s.waitUntilCarriedOut(QStringLiteral("createBookmark")));
    await(page->checkChanges());
    EXPECT_FALSE(page->changeFateUnknown());
    EXPECT_TRUE(page->isBookmarked());
    EXPECT_EQ(page->comic()->totalBookmarks, count + 1);
    EXPECT_TRUE(page->actionError().isEmpty()) << qPrintable(page->actionError());
    EXPECT_TRUE(held().isBookmarked);
    EXPECT_EQ(s.service.requestCount(QStringLiteral("createBookmark")), 1);

    StandInService::Fault refusedLate;
    refusedLate.status = 500;
    refusedLate.delayMs = 1000;
    ASSERT_TRUE(s.service.injectFault(QStringLiteral("deleteBookmark"), refusedLate));
    ASSERT_TRUE(s.hang(QStringLiteral("comicDetail"), 1000));
    ASSERT_TRUE(whileHung([&] { return page->removeBookmark(); }));
    EXPECT_TRUE(page->changeFateUnknown());
    EXPECT_FALSE(page->isBookmarked());
    ASSERT_TRUE(s.waitUntilCarriedOut(QStringLiteral("deleteBookmark")));
    await(page->load());
    EXPECT_TRUE(page->changeFateUnknown()) << "one look is not the end of the checks";
    EXPECT_FALSE(page->isBookmarked()) << "taken back while it may yet be stored";
    while (page->changeFateUnknown()) {
        ASSERT_TRUE(waitFor([&] { return sleeps.waiting() > 0 || !page->changeFateUnknown(); }));
        sleeps.pass();
    }
    EXPECT_TRUE(page->isBookmarked());
    EXPECT_EQ(page->actionError(), QStringLiteral("Your change was not saved."));
    EXPECT_TRUE(held().isBookmarked);
}

// The service holds a like past the request's time limit, and a bookmark made meanwhile waits
// behind it in the comic's lane. The page keeps both as the reader chose them, not confirmed yet
// (never failed, never taken back); the bookmark goes out as soon as the like's time is up; once
// the service stores the like, the next check confirms it. Each was sent once.
TEST_F(ComicDetailWritesTest, ALikeHeldPastTheTimeLimitAndABookmarkBehindItEndAsTheServiceHoldsThem)
{
    HeldSleeps sleeps; // outlives the page
    auto page = openPage();
    page->unconfirmedWrites().setSleep(sleeps.function());
    ASSERT_FALSE(page->isLiked());
    ASSERT_FALSE(page->isBookmarked());
    const qint64 likes = page->comic()->totalLikes;

    ASSERT_TRUE(s.hang(QStringLiteral("likeComic"), 120000)); // until released
    s.client->setTransferTimeout(std::chrono::milliseconds(500));
    auto liking = page->toggleLike();
    auto bookmarking = page->addBookmark(folderId);
    EXPECT_TRUE(page->isLiked());
    EXPECT_TRUE(page->isBookmarked());
    await(std::move(liking)); // the like's time is up
    s.client->setTransferTimeout(std::chrono::seconds(60));
    EXPECT_TRUE(page->isLiked()) << "taken back while it may be stored";
    EXPECT_TRUE(page->changeFateUnknown());
    EXPECT_EQ(page->actionError(), QStringLiteral("Not confirmed yet — checking"));
    await(std::move(bookmarking)); // the lane let the bookmark go
    EXPECT_TRUE(held().isBookmarked);

    // The first check found no like yet: still as chosen, asked again after a pause.
    ASSERT_TRUE(waitFor([&] { return sleeps.waiting() > 0; }));
    EXPECT_TRUE(page->isLiked());
    EXPECT_TRUE(page->changeFateUnknown());

    ASSERT_TRUE(s.service.releaseDelayed());
    ASSERT_TRUE(s.waitUntilCarriedOut(QStringLiteral("likeComic")));
    ASSERT_TRUE(sleeps.pass());
    ASSERT_TRUE(waitFor([&] { return !page->changeFateUnknown(); }));
    EXPECT_TRUE(page->isLiked());
    EXPECT_TRUE(page->isBookmarked());
    EXPECT_EQ(page->comic()->totalLikes, likes + 1);
    EXPECT_TRUE(page->actionError().isEmpty()) << qPrintable(page->actionError());
    EXPECT_TRUE(held().isLiked);
    EXPECT_EQ(s.service.requestCount(QStringLiteral("likeComic")), 1);
    EXPECT_EQ(s.service.requestCount(QStringLiteral("createBookmark")), 1);
}

TEST_F(ComicDetailWritesTest, ATapOnAStalePageMeetsTheServicesConflictAndShowsTheBookmark)
{
    auto stale = openPage();
    ASSERT_FALSE(stale->isBookmarked());
    auto other = openPage();
    await(other->addBookmark(folderId));
    ASSERT_TRUE(held().isBookmarked);

    await(stale->addBookmark(folderId));
    EXPECT_EQ(s.service.lastRequests(1, QStringLiteral("createBookmark")).value(0).status, 409);
    EXPECT_TRUE(stale->isBookmarked());
    EXPECT_TRUE(stale->actionError().isEmpty()) << qPrintable(stale->actionError());
}

TEST_F(ComicDetailWritesTest, ARefusedReactionOrBookmarkChangeIsTakenBackAndSaidInTheNotice)
{
    auto page = openPage();
    ASSERT_TRUE(page->hasComic());
    struct Case {
        const char* route;
        StandInService::Fault fault;
        std::function<QCoro::Task<void>()> act;
        std::function<bool()> shownAsBefore;
    };
    const bool liked = page->isLiked();
    const bool tolimo = page->isTolimo();
    StandInService::Fault serverError;
    serverError.status = 500;
    StandInService::Fault html;
    html.status = 502;
    html.body = QStringLiteral("html");
    StandInService::Fault tooMany;
    tooMany.status = 429;
    const QList<Case> cases {
        { "likeComic", serverError, [&] { return page->toggleLike(); }, [&] { return page->isLiked() == liked; } },
        { "tolimoComic", tooMany, [&] { return page->toggleTolimo(); }, [&] { return page->isTolimo() == tolimo; } },
        { "createBookmark", html, [&] { return page->addBookmark(folderId); },
            [&] { return !page->isBookmarked(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        ASSERT_TRUE(s.service.injectFault(QString::fromLatin1(c.route), c.fault));
        await(c.act());
        EXPECT_TRUE(c.shownAsBefore());
        EXPECT_FALSE(page->actionError().isEmpty());
        // The next action clears it; dismissing does too.
        page->dismissActionError();
        EXPECT_TRUE(page->actionError().isEmpty());
    }
    EXPECT_EQ(page->actionError(), QString());

    // A refused removal puts the bookmark back and says so.
    await(page->addBookmark(folderId));
    ASSERT_TRUE(page->isBookmarked());
    ASSERT_TRUE(s.service.injectFault(QStringLiteral("deleteBookmark"), 500));
    await(page->removeBookmark());
    EXPECT_TRUE(page->isBookmarked());
    EXPECT_EQ(page->actionError(), QStringLiteral("Something went wrong. Please try again."));
    EXPECT_TRUE(held().isBookmarked);
}

} // namespace
