/*
 * Tests of the comment list model, run against a fake service that holds each request until the
 * test answers it. A test calls the model, looks at the state while the request is pending, then
 * releases or fails the call and looks again, so the moment between request and answer can be
 * checked too. They cover paging, late replies, sending and replying, the draft's length limit,
 * and the two reactions. The model's answers are checked right after a release, so the order of
 * releases in a test is the order in which replies arrive.
 */
#include "Morvi_Comic/Comments/CommentListViewModel.h"
#include "fakes/FakeServices.h"
#include "support/Await.h"

#include "MorviKit/Networking/APIError.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::test;

namespace {

using Reaction = CommentListViewModel::Reaction;

// The username and text are derived from the id, so a test can predict them: id "b" gives
// "user_b", which the reply bar test expects. The defaults describe a comment nobody has reacted
// to.
Comment comment(const QString& id, bool liked = false, qint64 likes = 0, bool tolimo = false, qint64 tolimos = 0)
{
    Comment c;
    c.id = id;
    c.targetType = QStringLiteral("comic");
    c.targetId = QStringLiteral("c1");
    c.user.username = QStringLiteral("user_") + id;
    c.content = QStringLiteral("text ") + id;
    c.isLiked = liked;
    c.totalLikes = likes;
    c.isTolimo = tolimo;
    c.totalTolimo = tolimos;
    return c;
}

// Leaving out the token makes this the last page, after which the model must ask for no more.
CommentsListData page(QList<Comment> comments, std::optional<QString> token = std::nullopt, qint64 total = 0)
{
    return { std::move(comments), std::move(token), total };
}

// Ids in the order the model holds them, repeats included, so one comparison checks content, order
// and duplicates.
QStringList ids(const CommentListViewModel& vm)
{
    QStringList out;
    for (const Comment& c : vm.comments())
        out.append(c.id);
    return out;
}

// Only the id is set: the new comment's text reaches the list through the reload that follows a
// post, not through this answer.
CreatedCommentData created()
{
    CreatedCommentData d;
    d.id = QStringLiteral("new");
    return d;
}

// What a first-page request must carry, in the order of the service call. The fourth value is the
// page token, empty here; the paging test reads the same position with std::get<3>.
const auto firstPageArguments = std::tuple(QStringLiteral("comic"), QStringLiteral("c1"), qint64(20), OptionalText(),
    std::optional<CommentSort>(CommentSort::mostUpdated));

// The service is declared before the model because members are initialised in that order and the
// model is built with it. Both share the one object, so the test can answer the model's calls.
struct CommentsFixture {
    std::shared_ptr<FakeCommentService> service = std::make_shared<FakeCommentService>();
    CommentListViewModel vm { QStringLiteral("c1"), service };

    // Expects no other list request to be pending, so that the release answers the reload made
    // just before it.
    void loadFirst(CommentsListData first)
    {
        vm.reload();
        service->listCommentsCalls.release(std::move(first));
    }
};

} // namespace

// A new model already counts as loading before reload() is called. That way the view starts with
// placeholders and does not flash the empty state.
TEST(CommentList, FirstLoadAsksTwentyMostUpdatedAndAFailureEndsInTheErrorState)
{
    CommentsFixture f;
    EXPECT_TRUE(f.vm.isLoading());
    EXPECT_TRUE(f.vm.showsPlaceholders());
    EXPECT_FALSE(f.vm.showsEmptyState());

    QSignalSpy finished(&f.vm, &CommentListViewModel::loadFinished);
    f.vm.reload();
    ASSERT_EQ(f.service->listCommentsCalls.pendingCount(), 1);
    EXPECT_EQ(f.service->listCommentsCalls.lastArguments(), firstPageArguments);
    f.service->listCommentsCalls.fail(APIError::serverError());
    EXPECT_FALSE(f.vm.isLoading());
    // A failure is no "No comments yet": the error state offers Retry.
    EXPECT_FALSE(f.vm.showsEmptyState());
    EXPECT_TRUE(f.vm.showsErrorState());
    EXPECT_EQ(f.vm.loadError(), QStringLiteral("Failed to load comments."));
    EXPECT_EQ(f.vm.count(), 0);
    // The signal also closes a load that failed, and fires once per load, so whoever waits for it
    // is not left waiting.
    EXPECT_EQ(finished.count(), 1);

    // A failed reload keeps what is shown.
    f.loadFirst(page({ comment(QStringLiteral("a")) }, QStringLiteral("t2"), 7));
    f.vm.reload();
    f.service->listCommentsCalls.fail(APIError::networkError(QStringLiteral("offline")));
    EXPECT_EQ(ids(f.vm), QStringList { QStringLiteral("a") });
    // The token and the total must survive along with the rows; otherwise the kept list could no
    // longer be paged on from "t2".
    EXPECT_EQ(f.vm.nextPageToken(), QStringLiteral("t2"));
    EXPECT_EQ(f.vm.totalCount(), 7);
}

// Paging is driven by the view reporting which row it shows: the last loaded row asks for the next
// page, using the token of the page before. One request at a time is allowed.
TEST(CommentList, PagesAppendAsTheyComeAndATokenOfNoneEndsPaging)
{
    CommentsFixture f;
    f.loadFirst(page({ comment(QStringLiteral("a")), comment(QStringLiteral("b")) }, QStringLiteral("t2"), 3));
    f.vm.rowShown(0); // not the last row
    EXPECT_EQ(f.service->listCommentsCalls.count(), 1);

    f.vm.rowShown(1);
    f.vm.rowShown(1); // a page already loads
    ASSERT_EQ(f.service->listCommentsCalls.pendingCount(), 1);
    EXPECT_EQ(std::get<3>(f.service->listCommentsCalls.lastArguments()), QStringLiteral("t2"));
    EXPECT_TRUE(f.vm.isLoadingMore());
    f.service->listCommentsCalls.fail(APIError::serverError());
    EXPECT_FALSE(f.vm.isLoadingMore());
    // The token is given up only when its page arrives. After a failure it is still "t2", so
    // showing the last row again retries the same page.
    EXPECT_EQ(f.vm.nextPageToken(), QStringLiteral("t2"));

    f.vm.rowShown(1); // the same page again
    EXPECT_EQ(std::get<3>(f.service->listCommentsCalls.lastArguments()), QStringLiteral("t2"));
    // This page overlaps the first one, as happens when a comment is added between two requests.
    // The model appends it as it comes, so "b" stands twice, and takes the newer total, 4 in place
    // of 3.
    f.service->listCommentsCalls.release(page({ comment(QStringLiteral("b")), comment(QStringLiteral("c")) }, std::nullopt, 4));
    EXPECT_EQ(ids(f.vm), (QStringList { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("b"), QStringLiteral("c") }));
    EXPECT_EQ(f.vm.totalCount(), 4);
    EXPECT_FALSE(f.vm.nextPageToken());

    // With no token left, neither the last row (index 3 of four) nor a direct loadMore() may send
    // a request, and the awaited call must still finish.
    const qsizetype calls = f.service->listCommentsCalls.count();
    f.vm.rowShown(3);
    await(f.vm.loadMore());
    EXPECT_EQ(f.service->listCommentsCalls.count(), calls);
}

TEST(CommentList, StaleRepliesAreDropped)
{
    CommentsFixture f;
    f.loadFirst(page({ comment(QStringLiteral("a")) }, QStringLiteral("t2")));

    // A next page that arrives after a newer first page is not appended to it.
    f.vm.rowShown(0);
    f.vm.reload();
    // Index 0 is the next page asked for with "t2", index 1 the first page asked for after it.
    // Answering index 1 first makes the older request the late one.
    ASSERT_EQ(f.service->listCommentsCalls.pendingCount(), 2);
    f.service->listCommentsCalls.releaseAt(1, page({ comment(QStringLiteral("fresh")) }, QStringLiteral("n2")));
    // The new first page ends the loading-more state by itself, although the older request is
    // still unanswered.
    EXPECT_FALSE(f.vm.isLoadingMore());
    f.service->listCommentsCalls.release(page({ comment(QStringLiteral("old-page-2")) }));
    EXPECT_EQ(ids(f.vm), QStringList { QStringLiteral("fresh") });
    // The late page carried no token. Had it been taken, "n2" would be gone and paging would have
    // stopped early.
    EXPECT_EQ(f.vm.nextPageToken(), QStringLiteral("n2"));

    // Of two first pages, the older one answering last is ignored.
    f.vm.reload();
    f.vm.reload();
    f.service->listCommentsCalls.releaseAt(1, page({ comment(QStringLiteral("newer")) }));
    f.service->listCommentsCalls.release(page({ comment(QStringLiteral("older")) }));
    EXPECT_EQ(ids(f.vm), QStringList { QStringLiteral("newer") });
    EXPECT_FALSE(f.vm.isLoading());

    // Replies for a model that is gone touch nothing.
    auto gone = std::make_unique<CommentListViewModel>(QStringLiteral("c1"), f.service);
    // Two requests, a list and a post, are left open when the model is destroyed. The fixture
    // still holds the service, so both answers arrive after the model's end and must not reach
    // into it.
    gone->reload();
    gone->setCommentText(QStringLiteral("x"));
    gone->sendDraft();
    gone.reset();
    f.service->listCommentsCalls.release(page({ comment(QStringLiteral("late")) }));
    f.service->createCommentCalls.release(created());
    EXPECT_EQ(f.service->listCommentsCalls.pendingCount(), 0);
}

TEST(CommentList, SendPostsTheTrimmedDraftOnceAndReloadsTheFirstPage)
{
    CommentsFixture f;
    f.loadFirst(page({ comment(QStringLiteral("a")) }, QStringLiteral("t2")));
    // A second page is loaded first, so the check after sending can tell a list replaced by the
    // first page from one that was merely added to.
    f.vm.rowShown(0);
    f.service->listCommentsCalls.release(page({ comment(QStringLiteral("b")) }));
    ASSERT_EQ(f.vm.count(), 2);

    // The last blank mixes ASCII white space with an ideographic space and a Unicode line
    // separator: trimming has to cover those as well, or a comment that looks empty could be
    // posted.
    for (const QString& blank : { QString(), QStringLiteral("   "), QStringLiteral(" \n\t\u3000\u2028") }) {
        f.vm.setCommentText(blank);
        EXPECT_FALSE(f.vm.canSend()) << blank.toStdString();
        f.vm.sendDraft();
    }
    EXPECT_EQ(f.service->createCommentCalls.count(), 0);

    f.vm.setCommentText(QStringLiteral("  word \n"));
    EXPECT_TRUE(f.vm.canSend());
    f.vm.sendDraft();
    f.vm.sendDraft(); // in flight
    ASSERT_EQ(f.service->createCommentCalls.count(), 1);
    // The empty last argument is the parent id: this is a comment of its own, not a reply.
    EXPECT_EQ(f.service->createCommentCalls.lastArguments(),
        std::tuple(QStringLiteral("comic"), QStringLiteral("c1"), QStringLiteral("word"), OptionalText()));
    EXPECT_TRUE(f.vm.isSending());
    EXPECT_FALSE(f.vm.canSend());

    f.service->createCommentCalls.release(created());
    // The draft is cleared as soon as the post is answered, before the reload is. Sending lasts
    // until the reload ends, which keeps a second post from starting in between.
    EXPECT_EQ(f.vm.commentText(), QString());
    EXPECT_FALSE(f.vm.replyingTo());
    EXPECT_TRUE(f.vm.isSending()); // until the reload ends
    ASSERT_EQ(f.service->listCommentsCalls.pendingCount(), 1);
    EXPECT_EQ(f.service->listCommentsCalls.lastArguments(), firstPageArguments);
    f.service->listCommentsCalls.release(page({ comment(QStringLiteral("new")), comment(QStringLiteral("a")) }));
    // "b" came from the second page and is gone: the reload starts the list over from the first
    // page.
    EXPECT_EQ(ids(f.vm), (QStringList { QStringLiteral("new"), QStringLiteral("a") }));
    EXPECT_FALSE(f.vm.isSending());
}

TEST(CommentList, TheDraftKeepsAtMostWhatTheServiceTakes)
{
    CommentsFixture f;
    QSignalSpy changed(&f.vm, &CommentListViewModel::commentTextChanged);
    const qsizetype limit = CommentListViewModel::maxCommentLength;
    // A paste of far more: cut to the limit.
    f.vm.setCommentText(QString(limit * 3, u'a'));
    EXPECT_EQ(f.vm.commentText(), QString(limit, u'a'));
    // One signal for the whole paste: the text is announced once, already cut.
    EXPECT_EQ(changed.count(), 1);
    // More typed into a full draft: the draft stays, and the field is told so it drops the extra.
    f.vm.setCommentText(QString(limit, u'a') + QStringLiteral("b"));
    EXPECT_EQ(f.vm.commentText(), QString(limit, u'a'));
    // The signal is sent although the draft did not change. Without it the input field would go on
    // showing the extra "b" that the model refused.
    EXPECT_EQ(changed.count(), 2);
    // Characters as the reader sees them: an emoji family of several code points is one, a
    // draft of them all is kept up to the limit, and a cut never splits one.
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    // The letters leave room for exactly one more character. The first family fills it and the
    // second is dropped whole.
    f.vm.setCommentText(QString(limit - 1, u'a') + family + family);
    EXPECT_EQ(f.vm.commentText(), QString(limit - 1, u'a') + family);
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // Each emoji takes two QString units, so the kept draft is twice the limit in size(). A cut
    // that counted units would keep only half of it.
    f.vm.setCommentText(emoji.repeated(limit + 1));
    EXPECT_EQ(f.vm.commentText(), emoji.repeated(limit));
}

TEST(CommentList, AReplyCarriesItsParentAndAFailedPostKeepsDraftAndTarget)
{
    CommentsFixture f;
    f.loadFirst(page({ comment(QStringLiteral("a")), comment(QStringLiteral("b")) }));
    // The target is chosen by row: row 1 is comment "b" by "user_b".
    f.vm.replyTo(1);
    ASSERT_TRUE(f.vm.isReplying());
    EXPECT_EQ(f.vm.replyBarText(), QStringLiteral("Replying to @user_b"));
    EXPECT_EQ(f.vm.inputPlaceholder(), QStringLiteral("Write a reply..."));

    f.vm.setCommentText(QStringLiteral(" thanks "));
    f.vm.sendDraft();
    // The fourth argument of the post is the parent's id.
    EXPECT_EQ(std::get<3>(f.service->createCommentCalls.lastArguments()), QStringLiteral("b"));
    f.service->createCommentCalls.fail(APIError::serverError());
    EXPECT_FALSE(f.vm.isSending());
    // The draft comes back with its outer spaces: trimming applies to what is sent, not to what
    // the reader typed.
    EXPECT_EQ(f.vm.commentText(), QStringLiteral(" thanks "));
    ASSERT_TRUE(f.vm.replyingTo());
    EXPECT_EQ(f.vm.replyingTo()->id, QStringLiteral("b"));
    // The one list request is the fixture's own. A failed post reloads nothing.
    EXPECT_EQ(f.service->listCommentsCalls.count(), 1);

    f.vm.cancelReply();
    EXPECT_EQ(f.vm.inputPlaceholder(), QStringLiteral("Write a comment..."));
    EXPECT_EQ(f.vm.commentText(), QStringLiteral(" thanks "));
    f.vm.sendDraft();
    // Cancelling drops only the target. The same draft now goes out without a parent.
    EXPECT_EQ(std::get<3>(f.service->createCommentCalls.lastArguments()), OptionalText());
}

TEST(CommentList, LikesAreDecidedFromTheModelsStateAndRolledBackOnFailure)
{
    CommentsFixture f;
    Comment parent = comment(QStringLiteral("a"), false, 4);
    // The reply lives inside its parent and has no row of its own, so a like has to find it by id
    // among the latest replies.
    parent.latestReplies = QList<Comment> { comment(QStringLiteral("r1"), true, 2) };
    parent.totalReplies = 1;
    f.loadFirst(page({ parent }));
    QSignalSpy changed(&f.vm, &QAbstractItemModel::dataChanged);

    f.vm.like(QStringLiteral("a"));
    EXPECT_EQ(f.service->likeCommentCalls.lastArguments(), std::tuple(QStringLiteral("a")));
    // A Reaction reads: liked, likes, second reaction on, its count. The new state shows before
    // the service answers: 4 likes become 5.
    EXPECT_EQ(f.vm.reaction(QStringLiteral("a")), (Reaction { true, 5, false, 0 }));
    EXPECT_GE(changed.count(), 1);
    f.vm.like(QStringLiteral("a")); // in flight: the button takes no tap
    EXPECT_EQ(f.service->likeCommentCalls.count() + f.service->unlikeCommentCalls.count(), 1);
    f.service->likeCommentCalls.release({});

    f.vm.like(QStringLiteral("a")); // the second tap withdraws the like
    EXPECT_EQ(f.service->unlikeCommentCalls.lastArguments(), std::tuple(QStringLiteral("a")));
    EXPECT_EQ(f.vm.reaction(QStringLiteral("a")), (Reaction { false, 4, false, 0 }));
    f.service->unlikeCommentCalls.fail(APIError::serverError());
    // The failed unlike puts back what was shown before the tap, from 4 likes to 5 and liked
    // again.
    EXPECT_EQ(f.vm.reaction(QStringLiteral("a")), (Reaction { true, 5, false, 0 }));

    // A latest reply is liked by its own id, from its own state.
    f.vm.like(QStringLiteral("r1"));
    EXPECT_EQ(f.service->unlikeCommentCalls.lastArguments(), std::tuple(QStringLiteral("r1")));
    EXPECT_EQ(f.vm.reaction(QStringLiteral("r1")), (Reaction { false, 1, false, 0 }));
    f.service->unlikeCommentCalls.fail(APIError::networkError(QStringLiteral("offline")));
    EXPECT_EQ(f.vm.reaction(QStringLiteral("r1")), (Reaction { true, 2, false, 0 }));
    // The row's data must follow the rollback too, since it hands the replies to the view as maps
    // of their own.
    const QVariantList replies = f.vm.data(f.vm.index(0), CommentListViewModel::RepliesRole).toList();
    ASSERT_EQ(replies.size(), 1);
    EXPECT_EQ(replies[0].toMap()[QStringLiteral("likeCount")].toLongLong(), 2);

    f.vm.like(QStringLiteral("unknown"));
    // The three requests are one like and one unlike for "a" and one unlike for "r1". An unknown
    // id adds none.
    EXPECT_EQ(f.service->likeCommentCalls.count() + f.service->unlikeCommentCalls.count(), 3);
}

TEST(CommentList, TheSecondReactionIsShownOnlyAndSendsNothing)
{
    CommentsFixture f;
    // Three starting points: "a" is liked with 4 likes, "b" has no reaction, and "c" is liked with
    // a count of 0, which tests the lower bound.
    f.loadFirst(page({ comment(QStringLiteral("a"), true, 4, false, 1), comment(QStringLiteral("b"), false, 0, false, 0),
        comment(QStringLiteral("c"), true, 0, false, 0) }));
    // Requests of both kinds together, so a wrong unlike is noticed as well as a wrong like.
    const auto sent = [&] { return f.service->likeCommentCalls.count() + f.service->unlikeCommentCalls.count(); };

    f.vm.tolimo(QStringLiteral("b"));
    EXPECT_EQ(f.vm.reaction(QStringLiteral("b")), (Reaction { false, 0, true, 1 }));
    f.vm.tolimo(QStringLiteral("b"));
    EXPECT_EQ(f.vm.reaction(QStringLiteral("b")), (Reaction { false, 0, false, 0 }));

    // Turned on over a like, it hides the like here only (its count one lower, never below 0):
    // the service keeps the like, and hears nothing.
    f.vm.tolimo(QStringLiteral("a"));
    // Liked with 4 and 1 becomes not liked with 3 and 2. For "c" the like count would fall to -1
    // and is held at 0.
    EXPECT_EQ(f.vm.reaction(QStringLiteral("a")), (Reaction { false, 3, true, 2 }));
    f.vm.tolimo(QStringLiteral("c"));
    EXPECT_EQ(f.vm.reaction(QStringLiteral("c")), (Reaction { false, 0, true, 1 }));
    EXPECT_EQ(sent(), 0);

    // The next first page brings the service's values, the like the reaction hid among them; what
    // the reader made of a comment stays, so like and reaction never show together.
    f.vm.reload();
    f.service->listCommentsCalls.release(page({ comment(QStringLiteral("a"), true, 9, false, 1),
        comment(QStringLiteral("b"), false, 0, false, 0), comment(QStringLiteral("c"), true, 1, false, 0) }));
    // The reader's state is kept whole, counts included: "a" stays at 3 likes although the service
    // now reports 9.
    EXPECT_EQ(f.vm.reaction(QStringLiteral("a")), (Reaction { false, 3, true, 2 }));
    EXPECT_EQ(f.vm.reaction(QStringLiteral("c")), (Reaction { false, 0, true, 1 }));

    // A like tap is decided from what is shown: a like, which turns the reaction off.
    f.vm.like(QStringLiteral("a"));
    // The service still has "a" as liked, but the reader sees it as not liked, so the tap sends a
    // like and not an unlike. The shown counts go from 3 to 4 likes and from 2 back to 1.
    EXPECT_EQ(f.service->likeCommentCalls.lastArguments(), std::tuple(QStringLiteral("a")));
    EXPECT_EQ(f.vm.reaction(QStringLiteral("a")), (Reaction { true, 4, false, 1 }));
    f.service->likeCommentCalls.release({});
    EXPECT_EQ(sent(), 1);
}
