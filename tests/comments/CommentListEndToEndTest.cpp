#include "Morvi_Comic/App/AppScreens.h"
#include "Morvi_Comic/App/DependencyContainer.h"
#include "Morvi_Comic/Comments/CommentListViewModel.h"
#include "Morvi_Comic/Common/ScreenFactory.h"
#include "support/Await.h"
#include "support/QmlTestHarness.h"
#include "support/StandInService.h"

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Services/ComicServiceProtocol.h"
#include "MorviKit/Session/AuthManager.h"
#include "MorviKit/Session/InMemoryKeychainService.h"

#include <QQuickItem>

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
        AppConfiguration configuration;
        configuration.apiBaseUrl = service.baseUrl();
        configuration.apiKey = service.apiKey();
        configuration.signingKey = service.signingKey();
        configuration.keychainService = QStringLiteral("morvi.comments-tests");
        configuration.adHost = service.adHost();
        configuration.shareHost = QUrl(QStringLiteral("https://share.morvi.invalid"));
        DependencyContainer::Overrides overrides;
        overrides.keychain = std::make_unique<InMemoryKeychainService>();
        container = std::make_unique<DependencyContainer>(configuration, defaults, std::move(overrides));
        await(container->authManager().login(QStringLiteral("demo"), QStringLiteral("demo-password"), false));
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
