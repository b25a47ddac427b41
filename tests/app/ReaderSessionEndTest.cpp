// The reader as a reader meets it: the app's real window signed in to the stand-in through its
// form, a comic on the home destination's stack and an episode opened from its page by the keyboard. The reader closes
// by its close button and by Escape while it opens and after it failed; and when the service ends
// the session while the reader retries, the app goes to the sign-in flow with nothing left open
// over it, and signing in again works.

#include "Morvi_Comic/App/AppScreens.h"
#include "Morvi_Comic/Common/ScreenFactory.h"
#include "ShellTestSupport.h"
#include "support/Await.h"
#include "support/QmlTestHarness.h"
#include "support/StandInService.h"

#include "MorviKit/Networking/APIEndpoint.h"
#include "MorviKit/Services/ComicServiceProtocol.h"
#include "MorviKit/Records/APIResponse.h"

#include <QPointer>
#include <QQuickItem>
#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::test;
using Content = RootViewModel::Content;

namespace {

const int kWait = 15000;
const QUrl kMainWindow(QStringLiteral("qrc:/qt/qml/MorviComic/Main.qml"));

class ReaderInTheApp : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        shell = std::make_unique<Shell>(false, configurationFor(service), false);
        factory = std::make_unique<ScreenFactory>(screenServicesOf(*shell->container));
        registerAppScreens(*factory);
        ScreenFactory::provide(&qml.engine(), factory.get());
        ASSERT_TRUE(qml.loadUrl(kMainWindow, { 390, 844 },
            { { QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(shell->root.get()) } }));
        ASSERT_TRUE(showsSignIn());
        signIn();
    }

    void TearDown() override
    {
        qml.load(QStringLiteral("Item {}"));
        factory.reset();
        shell.reset();
    }

    QQuickWindow* window() const { return qml.window(); }
    QQuickItem* shown(const QString& name) const { return shownInWindow(window(), name); }
    QQuickItem* loginPage() const
    {
        QQuickItem* stack = findInWindow(window(), QStringLiteral("accountStack"));
        if (!stack || stack->property("busy").toBool())
            return nullptr;
        auto* page = qvariant_cast<QQuickItem*>(stack->property("currentItem"));
        return page && page->objectName() == QLatin1String("loginView") ? page : nullptr;
    }
    bool showsSignIn()
    {
        return qml.waitFor([&] { return shell->root->content() == Content::AccountFlow && loginPage(); }, kWait);
    }

    /// The login form, typed into and sent with the mouse.
    void signIn()
    {
        qml.typeText(shown(QStringLiteral("usernameField")), QStringLiteral("demo"));
        qml.typeText(shown(QStringLiteral("passwordField")), QStringLiteral("demo-password"));
        qml.click(shown(QStringLiteral("loginButton")));
        ASSERT_TRUE(qml.waitFor([&] { return shell->root->content() == Content::Main; }, kWait)) << "Log In did not sign in";
    }

    /// A comic's page on the home destination's stack, pushed as the home feed's cards push it.
    void openComic()
    {
        QQuickItem* stack = nullptr;
        ASSERT_TRUE(qml.waitFor([&] { return (stack = shown(QStringLiteral("tabStack_home"))) != nullptr; }, kWait));
        auto list = shell->container->comicService()->listComics(1, std::nullopt, std::nullopt, std::nullopt);
        const QString comicId = await(std::move(list)).comics.value(0).id;
        QJSValue properties = qml.engine().newObject();
        properties.setProperty(QStringLiteral("comicId"), comicId);
        factory->push(qml.engine().toScriptValue(stack), QStringLiteral("comicDetail"), properties);
        ASSERT_TRUE(qml.waitFor([&] { return shown(QStringLiteral("comicDetailContent")) != nullptr; }, kWait));
    }

    /// The comic page's first episode, opened from the keyboard (Tab to its card, Return); the
    /// reader's cover is returned. The page loads again as it appears, remaking its cards: the card
    /// is taken once the same one has stayed where it is.
    QPointer<QQuickItem> openEpisode()
    {
        const QPointer<QQuickItem> card = restingItemStartingWith(qml, QStringLiteral("episodeCard_"));
        EXPECT_TRUE(card) << "no episode card came to rest";
        if (!card)
            return nullptr;
        card->forceActiveFocus(Qt::TabFocusReason);
        qml.keyClick(Qt::Key_Return);
        QQuickItem* reader = nullptr;
        EXPECT_TRUE(qml.waitFor([&] { return (reader = shown(QStringLiteral("readerView"))) != nullptr; }, kWait));
        return reader;
    }

    bool readerGone(const QPointer<QQuickItem>& reader)
    {
        return qml.waitFor([&] { return !reader || !isShown(reader); }, kWait)
            && qml.waitFor([&] { return !shown(QStringLiteral("readerLoader")); }, kWait);
    }

    StandInService service { { QStringLiteral("--comics"), QStringLiteral("6"), QStringLiteral("--demo-user"),
        QStringLiteral("demo:demo-password") } };
    std::unique_ptr<Shell> shell;
    std::unique_ptr<ScreenFactory> factory;
    QmlTestHarness qml;
};

TEST_F(ReaderInTheApp, ClosesInEveryStateAndAnEndedSessionLeadsToSignInWithNothingLeftOpen)
{
    openComic();
    StandInService::Fault slow;
    slow.delayMs = 2500;

    // After a failure by Escape, while opening by its close button.
    {
        SCOPED_TRACE("failed, Escape");
        ASSERT_TRUE(service.injectFault(QStringLiteral("comicPages"), 503, 1));
        QPointer<QQuickItem> reader = openEpisode();
        ASSERT_TRUE(reader);
        ASSERT_TRUE(qml.waitFor([&] { return shown(QStringLiteral("readerError")) != nullptr; }, kWait));
        qml.keyClick(Qt::Key_Escape);
        EXPECT_TRUE(readerGone(reader));
    }
    {
        SCOPED_TRACE("opening, close button");
        ASSERT_TRUE(service.injectFault(QStringLiteral("comicPages"), slow));
        QPointer<QQuickItem> reader = openEpisode();
        ASSERT_TRUE(reader);
        ASSERT_TRUE(shown(QStringLiteral("readerLoading")));
        qml.click(shown(QStringLiteral("readerCloseButton")));
        EXPECT_TRUE(readerGone(reader));
    }

    // Failed, then the service ends the session while the reader tries again.
    ASSERT_TRUE(service.injectFault(QStringLiteral("comicPages"), 503, 1));
    QPointer<QQuickItem> reader = openEpisode();
    ASSERT_TRUE(reader);
    ASSERT_TRUE(qml.waitFor([&] { return shown(QStringLiteral("readerError")) != nullptr; }, kWait));
    ASSERT_TRUE(service.injectFault(QStringLiteral("comicPages"), slow));
    qml.click(shown(QStringLiteral("readerError"))->findChild<QQuickItem*>(QStringLiteral("retryButton")));
    ASSERT_TRUE(shown(QStringLiteral("readerLoading")));
    const std::optional<QByteArray> refreshToken = shell->keychain->item(AuthManager::refreshTokenKey);
    ASSERT_TRUE(refreshToken);
    APIEndpoint revoke = APIEndpoint::Logout { QString::fromUtf8(*refreshToken) };
    await(shell->container->apiClient()->request<EmptyData>(std::move(revoke)));

    // The pages answer 401, so does the refresh: the session is over, the tokens are gone, and
    // the sign-in flow shows with no reader over it.
    ASSERT_TRUE(showsSignIn()) << "the app never left the ended session";
    EXPECT_TRUE(readerGone(reader)) << "the reader stays over the sign-in";
    EXPECT_FALSE(shell->keychain->item(AuthManager::refreshTokenKey));
    EXPECT_FALSE(shell->keychain->item(AuthManager::accessTokenKey));
    qml.keyClick(Qt::Key_Escape);
    ASSERT_TRUE(showsSignIn());

    // Nothing is left holding the window: the form takes the reader's keys and clicks again.
    signIn();
}

} // namespace
