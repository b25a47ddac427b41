#include "Morvi_Comic/App/DependencyContainer.h"
#include "Morvi_Comic/Comments/CommentListViewModel.h"
#include "support/Await.h"
#include "support/StandInService.h"

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Services/ComicServiceProtocol.h"
#include "MorviKit/Session/AuthManager.h"
#include "MorviKit/Session/InMemoryKeychainService.h"

#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::test;

TEST(CommentListEndToEnd, ACommentIsPostedRepliedToAndLikedAgainstTheService)
{
    StandInService service({ QStringLiteral("--demo-user"), QStringLiteral("demo:demo-password") });
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    AppConfiguration configuration;
    configuration.apiBaseUrl = service.baseUrl();
    configuration.apiKey = service.apiKey();
    configuration.signingKey = service.signingKey();
    configuration.keychainService = QStringLiteral("morvi.comments-tests");
    configuration.adHost = service.adHost();
    configuration.shareHost = QUrl(QStringLiteral("https://share.morvi.invalid"));
    InMemoryUserDefaults defaults;
    DependencyContainer::Overrides overrides;
    overrides.keychain = std::make_unique<InMemoryKeychainService>();
    DependencyContainer container(configuration, defaults, std::move(overrides));
    await(container.authManager().login(QStringLiteral("demo"), QStringLiteral("demo-password"), false));

    auto comicsTask = container.comicService()->listComics(1, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
        std::nullopt, std::nullopt, std::nullopt);
    const ComicsListData comics = await(std::move(comicsTask));
    ASSERT_FALSE(comics.comics.isEmpty());

    CommentListViewModel vm(comics.comics.first().id, container.commentService());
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
