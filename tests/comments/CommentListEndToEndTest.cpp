#include "Morvi_Comic/App/AppScreens.h"
#include "Morvi_Comic/App/DependencyContainer.h"
#include "Morvi_Comic/Comments/CommentListViewModel.h"
#include "Morvi_Comic/Common/ScreenFactory.h"
#include "support/AppOverStandIn.h"
#include "support/Await.h"
#include "support/HeldSleeps.h"
#include "support/QmlTestHarness.h"
#include "support/StandInService.h"
#include "support/StandInSession.h"

#include "MorviKit/Services/ComicService.h"
#include "MorviKit/Services/CommentService.h"

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Services/ComicServiceProtocol.h"
#include "MorviKit/Session/AuthManager.h"

#include <QQuickItem>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::test;

namespace {

/// The app's services over the stand-in, signed in as the demo user, and a comic of its catalogue.
struct SignedInApp {
    StandInService service { { QStringLiteral("--demo-user"), QStringLiteral("demo:demo-password") } };
    InMemoryUserDefaults defaults;
    std::unique_ptr<DependencyContainer> container;
    QString comicId;

    SignedInApp()
    {
        if (!service.isRunning())
            return;
        container = signedInContainer(standInConfiguration(service, QStringLiteral("morvi.comments-tests")), defaults);
        auto comicsTask = container->comicService()->listComics(1, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        const ComicsListData comics = await(std::move(comicsTask));
        if (!comics.comics.isEmpty())
            comicId = comics.comics.first().id;
    }
};

QQuickItem* inside(QQuickItem* root, const QString& name)
{
    if (!root)
        return nullptr;
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem* found = inside(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

TEST(CommentListEndToEnd, ACommentIsPostedRepliedToAndLikedAgainstTheService)
{
    SignedInApp app;
    ASSERT_TRUE(app.service.isRunning()) << qPrintable(app.service.errorString());
    ASSERT_FALSE(app.comicId.isEmpty());

    CommentListViewModel vm(app.comicId, app.container->commentService());
    await(vm.load());
    EXPECT_FALSE(vm.isLoading());

    vm.setCommentText(QStringLiteral("  first <b>look</b> at MC1 \n"));
    await(vm.send());
    EXPECT_FALSE(vm.isSending());
    EXPECT_EQ(vm.commentText(), QString());
    const auto posted = std::find_if(vm.comments().cbegin(), vm.comments().cend(),
        [](const Comment& c) { return c.content == QStringLiteral("first <b>look</b> at MC1"); });
    ASSERT_NE(posted, vm.comments().cend());
    const Comment parent = *posted;

    vm.setReplyingTo(parent);
    vm.setCommentText(QStringLiteral("a reply"));
    await(vm.send());
    EXPECT_FALSE(vm.replyingTo());

    await(vm.toggleLike(parent.id));
    EXPECT_EQ(vm.reaction(parent.id), (CommentListViewModel::Reaction { true, parent.totalLikes + 1, false, 0 }));
    await(vm.load());
    const auto reloaded = std::find_if(vm.comments().cbegin(), vm.comments().cend(),
        [&](const Comment& c) { return c.id == parent.id; });
    ASSERT_NE(reloaded, vm.comments().cend());
    EXPECT_TRUE(reloaded->isLiked);
    EXPECT_EQ(reloaded->totalReplies, 1);
    await(vm.toggleLike(parent.id)); // the second tap withdraws it
    EXPECT_FALSE(vm.reaction(parent.id)->isLiked);
}

TEST(CommentListEndToEnd, TheScreenPostsRepliesAndLikesAgainstTheService)
{
    SignedInApp app;
    ASSERT_TRUE(app.service.isRunning()) << qPrintable(app.service.errorString());
    ASSERT_FALSE(app.comicId.isEmpty());
    ScreenFactory factory(screenServicesOf(*app.container));
    registerAppScreens(factory);
    QmlTestHarness qml;
    ScreenFactory::provide(&qml.engine(), &factory);
    QQuickItem* stack = qml.load(QStringLiteral(R"(
        import QtQuick
        import QtQuick.Controls
        import MorviComic.Common
        StackView {
            id: stack
            initialItem: Item {}
            function openComments(id) { ScreenFactory.push(stack, "commentList", { "comicId": id }) }
        })"));
    ASSERT_TRUE(stack);
    QMetaObject::invokeMethod(stack, "openComments", Q_ARG(QVariant, app.comicId));
    const auto viewModel = [&] {
        QQuickItem* view = qml.find(QStringLiteral("commentListView"));
        return view ? view->property("viewModel").value<CommentListViewModel*>() : nullptr;
    };
    ASSERT_TRUE(qml.waitFor([&] { return viewModel() && !viewModel()->isLoading() && !stack->property("busy").toBool(); }, 10000));

    // Post through the field and Enter; the comment comes back with the first page.
    const QString words = QStringLiteral("screen post <i>MC1</i>");
    qml.typeText(qml.find(QStringLiteral("commentField")), words);
    qml.keyClick(Qt::Key_Return);
    const auto cellOf = [&](const QString& content) -> QQuickItem* {
        for (const Comment& c : viewModel()->comments()) {
            if (c.content == content)
                return qml.find(QStringLiteral("commentCell_") + c.id);
        }
        return nullptr;
    };
    ASSERT_TRUE(qml.waitFor([&] { return cellOf(words) && !viewModel()->isSending(); }, 10000));
    QQuickItem* cell = cellOf(words);
    const QString parentId = cell->property("commentId").toString();

    // Reply to it with the send button.
    qml.click(inside(cell, QStringLiteral("replyButton")));
    qml.typeText(qml.find(QStringLiteral("commentField")), QStringLiteral("a screen reply"));
    qml.click(qml.find(QStringLiteral("sendButton")));
    ASSERT_TRUE(qml.waitFor([&] {
        QQuickItem* c = cellOf(words);
        return c && !viewModel()->isSending() && c->property("replies").toList().size() == 1;
    }, 10000));
    cell = cellOf(words);
    EXPECT_EQ(cell->property("replies").toList().first().toMap().value(QStringLiteral("content")).toString(),
        QStringLiteral("a screen reply"));

    // Like it: shown at once, kept by the service.
    QQuickItem* like = inside(cell, QStringLiteral("likeButton"));
    const qint64 before = like->property("count").toLongLong();
    qml.click(like);
    EXPECT_TRUE(like->property("isOn").toBool());
    EXPECT_EQ(like->property("count").toLongLong(), before + 1);
    ASSERT_TRUE(qml.waitFor([&] { return !viewModel()->isReactionBusy(parentId); }, 10000));
    qml.keyClick(Qt::Key_F5);
    ASSERT_TRUE(qml.waitFor([&] { return !viewModel()->isLoading(); }, 10000));
    const auto reloaded = std::find_if(viewModel()->comments().cbegin(), viewModel()->comments().cend(),
        [&](const Comment& c) { return c.id == parentId; });
    ASSERT_NE(reloaded, viewModel()->comments().cend());
    EXPECT_TRUE(reloaded->isLiked);
    EXPECT_EQ(reloaded->totalLikes, before + 1);
    EXPECT_TRUE(inside(cellOf(words), QStringLiteral("likeButton"))->property("isOn").toBool());
}

// ---- failures against the stand-in ----

namespace {

struct CommentsOverProxy {
    StandInSession s;
    std::shared_ptr<CommentService> comments;
    QString comicId;

    CommentsOverProxy()
    {
        if (!s.isReady())
            return;
        comments = std::make_shared<CommentService>(s.client);
        ComicService catalogue(s.client);
        auto listing = catalogue.listComics(1, std::nullopt, std::nullopt, std::nullopt);
        const ComicsListData list = await(std::move(listing));
        if (!list.comics.isEmpty())
            comicId = list.comics.first().id;
    }

    std::unique_ptr<CommentListViewModel> screen()
    {
        StandInSession* session = &s;
        return std::make_unique<CommentListViewModel>(comicId, comments, [session] { return session->userId(); });
    }
};

/// Runs the event loop until the condition holds; false after ten seconds.
bool waitFor(const std::function<bool()>& condition)
{
    const QDeadlineTimer deadline(10000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

/// Lets every pause pass while `pending` holds: the checks run out.
void passAll(HeldSleeps& sleeps, const std::function<bool()>& pending)
{
    while (pending()) {
        ASSERT_TRUE(waitFor([&] { return sleeps.waiting() > 0 || !pending(); }));
        sleeps.pass();
    }
}

qsizetype countWithContent(const CommentListViewModel& vm, const QString& content)
{
    qsizetype count = 0;
    for (const Comment& comment : vm.comments()) {
        count += comment.content == content ? 1 : 0;
        for (const Comment& reply : comment.latestReplies.value_or(QList<Comment>()))
            count += reply.content == content ? 1 : 0;
    }
    return count;
}

} // namespace

TEST(CommentListFailures, APostWhoseReplyIsLostIsShownOnceAndNotSentAgain)
{
    CommentsOverProxy app;
    ASSERT_TRUE(app.s.isReady()) << qPrintable(app.s.service.errorString());
    auto vm = app.screen();
    await(vm->load());

    for (const bool asReply : { false, true }) {
        SCOPED_TRACE(asReply ? "reply" : "comment");
        const QString words = asReply ? QStringLiteral("lost reply, kept once") : QStringLiteral("lost answer, kept once");
        if (asReply)
            vm->replyTo(0);
        app.s.proxy.dropAfterForwarding("POST", "/comments");
        vm->setCommentText(words + QStringLiteral("  "));
        await(vm->send());
        EXPECT_EQ(app.s.proxy.dropped(), asReply ? 2 : 1);
        // The service has it: the draft is done, the list shows it once, nothing said.
        EXPECT_EQ(vm->commentText(), QString());
        EXPECT_FALSE(vm->replyingTo());
        EXPECT_FALSE(vm->isSending());
        EXPECT_TRUE(vm->actionError().isEmpty()) << qPrintable(vm->actionError());
        EXPECT_EQ(countWithContent(*vm, words), 1);
    }
    EXPECT_EQ(app.s.service.requestCount(QStringLiteral("createComment")), 2);
}

// The service hangs: the post is stored only after the app stopped waiting for it, and the list
// the app asks for next does not come in time either. The post is not confirmed yet, the draft
// stays, and Send on the same words only asks the reader: once the service answers, the screen
// shows the comment the service holds, the draft is done, and the service holds it once.
TEST(CommentListFailures, APostWhoseAnswerNeverCameIsSettledByTheServiceAndNeverSentTwice)
{
    HeldSleeps sleeps; // outlives the screen
    CommentsOverProxy app;
    ASSERT_TRUE(app.s.isReady()) << qPrintable(app.s.service.errorString());
    auto vm = app.screen();
    vm->unconfirmedWrites().setSleep(sleeps.function());
    await(vm->load());
    app.s.client->setTransferTimeout(std::chrono::milliseconds(400));

    int posted = 0;
    for (const bool asReply : { false, true }) {
        SCOPED_TRACE(asReply ? "reply" : "comment");
        const QString words = asReply ? QStringLiteral("hung reply, kept once") : QStringLiteral("hung comment, kept once");
        if (asReply)
            vm->replyTo(0);
        ASSERT_TRUE(app.s.hang(QStringLiteral("createComment"), 1500));
        ASSERT_TRUE(app.s.hang(QStringLiteral("listComments"), 1000));
        vm->setCommentText(words);
        await(vm->send());
        ++posted;
        EXPECT_TRUE(vm->postFateUnknown());
        EXPECT_FALSE(vm->isSending()) << "no endless spinner";
        EXPECT_EQ(vm->commentText(), words);
        EXPECT_EQ(vm->isReplying(), asReply);
        EXPECT_EQ(vm->actionError(), QStringLiteral("Not confirmed yet — checking"));
        EXPECT_TRUE(vm->canSend());

        ASSERT_TRUE(app.s.waitUntilCarriedOut(QStringLiteral("createComment"), posted));
        await(vm->send()); // pressed again: asks the reader, posts nothing
        EXPECT_TRUE(vm->askingToResend());
        vm->keepWaiting();
        await(vm->checkPost());
        EXPECT_FALSE(vm->postFateUnknown());
        EXPECT_EQ(vm->commentText(), QString());
        EXPECT_FALSE(vm->isReplying());
        EXPECT_TRUE(vm->actionError().isEmpty()) << qPrintable(vm->actionError());
        EXPECT_EQ(countWithContent(*vm, words), 1);
        await(vm->send()); // and again, with the draft done: nothing
        EXPECT_EQ(app.s.service.requestCount(QStringLiteral("createComment")), posted);
    }
}

// The service holds a post past the request's time limit and stores it later. Meanwhile the screen
// says it is not confirmed yet (no network fault the reader does not have), keeps the draft, and
// lists without it do not settle it; Send, pressed again and again, asks the reader and posts
// nothing. The check after the service stored it shows the comment once and the draft is done.
TEST(CommentListFailures, ACommentHeldPastTheTimeLimitThenStoredIsPostedOnceWhateverIsPressed)
{
    HeldSleeps sleeps; // outlives the screen
    CommentsOverProxy app;
    ASSERT_TRUE(app.s.isReady()) << qPrintable(app.s.service.errorString());
    auto vm = app.screen();
    vm->unconfirmedWrites().setSleep(sleeps.function());
    await(vm->load());

    const QString words = QStringLiteral("held past the limit, then stored");
    ASSERT_TRUE(app.s.hang(QStringLiteral("createComment"), 120000)); // until released
    app.s.client->setTransferTimeout(std::chrono::milliseconds(500));
    vm->setCommentText(words);
    await(vm->send());
    app.s.client->setTransferTimeout(std::chrono::seconds(60));
    EXPECT_TRUE(vm->postFateUnknown());
    EXPECT_EQ(vm->actionError(), QStringLiteral("Not confirmed yet — checking"));
    EXPECT_EQ(vm->commentText(), words);
    ASSERT_TRUE(waitFor([&] { return sleeps.waiting() > 0; })); // the first list came without it
    EXPECT_TRUE(vm->postFateUnknown());

    for (int press = 0; press < 3; ++press) {
        await(vm->send());
        EXPECT_TRUE(vm->askingToResend());
        vm->keepWaiting();
    }
    EXPECT_EQ(app.s.service.requestCount(QStringLiteral("createComment")), 1);

    ASSERT_TRUE(app.s.service.releaseDelayed());
    ASSERT_TRUE(app.s.waitUntilCarriedOut(QStringLiteral("createComment")));
    ASSERT_TRUE(sleeps.pass());
    ASSERT_TRUE(waitFor([&] { return !vm->postFateUnknown(); }));
    EXPECT_EQ(vm->commentText(), QString());
    EXPECT_TRUE(vm->actionError().isEmpty()) << qPrintable(vm->actionError());
    EXPECT_EQ(countWithContent(*vm, words), 1);
    await(vm->send());
    EXPECT_EQ(app.s.service.requestCount(QStringLiteral("createComment")), 1);
}

// The same hung post that never reached the service's store: once the checks have run out with the
// service answering, the draft is kept and the post said not to be saved, and Send posts it (once).
TEST(CommentListFailures, APostWhoseAnswerNeverCameAndThatDidNotLandKeepsTheDraft)
{
    HeldSleeps sleeps; // outlives the screen
    CommentsOverProxy app;
    ASSERT_TRUE(app.s.isReady()) << qPrintable(app.s.service.errorString());
    auto vm = app.screen();
    vm->unconfirmedWrites().setSleep(sleeps.function());
    await(vm->load());
    app.s.client->setTransferTimeout(std::chrono::milliseconds(400));

    StandInService::Fault refusedLate;
    refusedLate.status = 500;
    refusedLate.delayMs = 1000;
    ASSERT_TRUE(app.s.service.injectFault(QStringLiteral("createComment"), refusedLate));
    ASSERT_TRUE(app.s.hang(QStringLiteral("listComments"), 1000));
    const QString words = QStringLiteral("hung and lost");
    vm->setCommentText(words);
    await(vm->send());
    EXPECT_TRUE(vm->postFateUnknown());
    ASSERT_TRUE(app.s.waitUntilCarriedOut(QStringLiteral("createComment")));
    app.s.client->setTransferTimeout(std::chrono::seconds(60));

    await(vm->checkPost());
    EXPECT_TRUE(vm->postFateUnknown()) << "one list without it is not the end of the checks";
    passAll(sleeps, [&] { return vm->postFateUnknown(); });
    EXPECT_EQ(vm->commentText(), words);
    EXPECT_EQ(vm->actionError(), QStringLiteral("Your change was not saved."));
    EXPECT_EQ(countWithContent(*vm, words), 0);

    await(vm->send());
    EXPECT_EQ(vm->commentText(), QString());
    EXPECT_EQ(countWithContent(*vm, words), 1);
    EXPECT_EQ(app.s.service.requestCount(QStringLiteral("createComment")), 2);
}

// The service holds the post until the checks have run out without it: the draft stays and the
// post is said not to be saved; the comment is stored only afterwards. Send with the same words
// asks the service first and posts nothing: it shows the comment once the list answers, and when
// the list does not come, the post is unconfirmed again until the next look shows it.
TEST(CommentListFailures, SendingAgainAfterAPostThatLandedLateShowsItInsteadOfPostingTwice)
{
    HeldSleeps sleeps; // outlives the screen
    CommentsOverProxy app;
    ASSERT_TRUE(app.s.isReady()) << qPrintable(app.s.service.errorString());
    auto vm = app.screen();
    vm->unconfirmedWrites().setSleep(sleeps.function());
    await(vm->load());

    int posted = 0;
    for (const bool listAnswers : { true, false }) {
        SCOPED_TRACE(listAnswers ? "the list answers" : "the list hangs");
        const QString words = listAnswers ? QStringLiteral("stored late, shown once") : QStringLiteral("stored late, asked twice");
        ASSERT_TRUE(app.s.hang(QStringLiteral("createComment"), 120000)); // until released
        app.s.client->setTransferTimeout(std::chrono::milliseconds(500));
        vm->setCommentText(words);
        await(vm->send());
        app.s.client->setTransferTimeout(std::chrono::seconds(60));
        ++posted;
        passAll(sleeps, [&] { return vm->postFateUnknown(); });
        EXPECT_EQ(vm->commentText(), words);
        EXPECT_EQ(countWithContent(*vm, words), 0);
        EXPECT_EQ(vm->actionError(), QStringLiteral("Your change was not saved."));
        ASSERT_TRUE(app.s.service.releaseDelayed());
        ASSERT_TRUE(app.s.waitUntilCarriedOut(QStringLiteral("createComment"), posted));

        if (!listAnswers) {
            app.s.client->setTransferTimeout(std::chrono::milliseconds(400));
            ASSERT_TRUE(app.s.hang(QStringLiteral("listComments"), 1000));
            // The list does not come: the earlier post is unconfirmed again rather than sent
            // again, and the next look, which the list answers, shows it.
            await(vm->send());
            app.s.client->setTransferTimeout(std::chrono::seconds(60));
        } else {
            await(vm->send());
        }
        EXPECT_FALSE(vm->postFateUnknown());
        EXPECT_EQ(vm->commentText(), QString());
        EXPECT_TRUE(vm->actionError().isEmpty()) << qPrintable(vm->actionError());
        EXPECT_EQ(countWithContent(*vm, words), 1);
        EXPECT_EQ(app.s.service.requestCount(QStringLiteral("createComment")), posted);
    }

    // The same words written anew once the earlier comment showed are a comment of their own.
    vm->setCommentText(QStringLiteral("stored late, shown once"));
    await(vm->send());
    EXPECT_EQ(countWithContent(*vm, QStringLiteral("stored late, shown once")), 2);
    EXPECT_EQ(app.s.service.requestCount(QStringLiteral("createComment")), posted + 1);
}

TEST(CommentListFailures, AFailedPostKeepsTheDraftAndSaysSo)
{
    CommentsOverProxy app;
    ASSERT_TRUE(app.s.isReady()) << qPrintable(app.s.service.errorString());
    auto vm = app.screen();
    await(vm->load());
    const QList<std::pair<int, QString>> faults {
        { 500, QStringLiteral("Something went wrong. Please try again.") },
        { 429, QStringLiteral("Too many attempts. Please try again later.") },
        { 400, QStringLiteral("This change was not accepted.") },
    };
    for (const auto& [status, text] : faults) {
        SCOPED_TRACE(status);
        ASSERT_TRUE(app.s.service.injectFault(QStringLiteral("createComment"), status));
        vm->setCommentText(QStringLiteral("not stored"));
        await(vm->send());
        EXPECT_EQ(vm->commentText(), QStringLiteral("not stored"));
        EXPECT_FALSE(vm->isSending());
        EXPECT_EQ(vm->actionError(), text);
        EXPECT_EQ(countWithContent(*vm, QStringLiteral("not stored")), 0);
    }
    // The next try clears the notice, and succeeds.
    await(vm->send());
    EXPECT_TRUE(vm->actionError().isEmpty());
    EXPECT_EQ(countWithContent(*vm, QStringLiteral("not stored")), 1);

    // A like the service refuses goes back and says so too.
    const QString id = vm->comments().first().id;
    const auto before = vm->reaction(id);
    ASSERT_TRUE(app.s.service.injectFault(QStringLiteral("likeComment"), 500));
    await(vm->toggleLike(id));
    EXPECT_EQ(vm->reaction(id), before);
    EXPECT_EQ(vm->actionError(), QStringLiteral("Something went wrong. Please try again."));
    vm->dismissActionError();
    EXPECT_TRUE(vm->actionError().isEmpty());
}

TEST(CommentListFailures, AFailedLoadShowsAnErrorWithRetryNeverNoCommentsAndARefreshKeepsWhatIsShown)
{
    CommentsOverProxy app;
    ASSERT_TRUE(app.s.isReady()) << qPrintable(app.s.service.errorString());
    StandInService::Fault html;
    html.status = 200;
    html.body = QStringLiteral("html");
    StandInService::Fault cut;
    cut.status = 200;
    cut.body = QStringLiteral("malformedJson");
    const QList<std::pair<const char*, StandInService::Fault>> faults {
        { "500", [] { StandInService::Fault f; f.status = 500; return f; }() },
        { "403", [] { StandInService::Fault f; f.status = 403; return f; }() },
        { "429", [] { StandInService::Fault f; f.status = 429; return f; }() },
        { "html", html },
        { "malformed", cut },
    };
    for (const auto& [name, fault] : faults) {
        SCOPED_TRACE(name);
        auto vm = app.screen();
        ASSERT_TRUE(app.s.service.injectFault(QStringLiteral("listComments"), fault));
        await(vm->load());
        EXPECT_TRUE(vm->showsErrorState());
        EXPECT_FALSE(vm->showsEmptyState());
        EXPECT_EQ(vm->loadError(), QStringLiteral("Failed to load comments."));
        // Retry loads.
        await(vm->load());
        EXPECT_FALSE(vm->showsErrorState());
    }

    auto vm = app.screen();
    auto posting = app.comments->createComment(QStringLiteral("comic"), app.comicId, QStringLiteral("shown"), std::nullopt);
    await(std::move(posting));
    await(vm->load());
    ASSERT_GT(vm->count(), 0);
    const int shown = vm->count();
    ASSERT_TRUE(app.s.service.injectFault(QStringLiteral("listComments"), 500));
    await(vm->load());
    EXPECT_EQ(vm->count(), shown);
    EXPECT_FALSE(vm->showsErrorState());
}
