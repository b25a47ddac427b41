// The shell's screens in a real offscreen window with their view models: the gate showing each
// state in turn, the two update screens, and every screen loading without a QML warning.

#include "Morvi_Comic/App/AppRouter.h"
#include "ShellTestSupport.h"
#include "support/Await.h"
#include "support/QmlTestHarness.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::test;
using Answer = ScriptedApi::Answer;

namespace {

const QUrl kRootView(QStringLiteral("qrc:/qt/qml/MorviComic/RootView.qml"));

QVariantMap withViewModel(RootViewModel* viewModel)
{
    return { { QStringLiteral("viewModel"), QVariant::fromValue(viewModel) } };
}

bool shows(QmlTestHarness& qml, const char* name)
{
    return isOnScreen(findInWindow(qml.window(), QString::fromLatin1(name)));
}

TEST(ShellScreens, TheGateShowsLoadingThenTheMainInterfaceThenTheRequiredUpdate)
{
    Shell shell(true);
    shell.api->queue(kMePath, Answer::held());
    shell.api->queue(kUpdatePath, Answer::held());
    const EnglishCatalogue english;
    QmlTestHarness qml;
    ASSERT_TRUE(qml.loadUrl(kRootView, { 390, 844 }, withViewModel(shell.root.get())));

    // The loading screen itself starts the restore.
    ASSERT_TRUE(shows(qml, "loadingView"));
    EXPECT_EQ(findInWindow(qml.window(), QStringLiteral("loadingView"))->property("text").toString(),
        QStringLiteral("Loading..."));
    ASSERT_TRUE(qml.waitFor([&] { return shell.api->heldCount() == 1; }));

    ASSERT_TRUE(shell.api->release(Answer::data(userJson(QStringLiteral("u1")))));
    ASSERT_TRUE(qml.waitFor([&] { return shows(qml, "mainInterface"); }));
    EXPECT_FALSE(shows(qml, "loadingView"));
    EXPECT_TRUE(shows(qml, "tabBar"));

    // The profile sheet goes with the main interface when a forced update arrives.
    shell.root->router()->openProfile();
    ASSERT_TRUE(qml.waitFor([&] { return shows(qml, "profileDoneButton"); }));
    ASSERT_TRUE(shell.api->release(Answer::data(updateJson(true, QStringLiteral("force"), { { "versionName", "3.0" } }))));
    ASSERT_TRUE(qml.waitFor([&] { return shows(qml, "updateRequired"); }));
    EXPECT_FALSE(shows(qml, "mainInterface"));
    EXPECT_TRUE(qml.waitFor([&] { return !shows(qml, "profileDoneButton"); }));
    QQuickItem* update = findInWindow(qml.window(), QStringLiteral("updateButton"));
    ASSERT_TRUE(update);
    EXPECT_FALSE(update->isEnabled()) << "no download address, no way to update";
    EXPECT_EQ(findInWindow(qml.window(), QStringLiteral("versionLine"))->property("text").toString(),
        QStringLiteral("Version 3.0"));
    EXPECT_FALSE(shows(qml, "laterButton"));
}

TEST(ShellScreens, TheWindowHoldsTheGate)
{
    Shell shell;
    const EnglishCatalogue english;
    QmlTestHarness qml;
    ASSERT_TRUE(qml.loadUrl(QUrl(QStringLiteral("qrc:/qt/qml/MorviComic/Main.qml")), { 800, 600 },
        withViewModel(shell.root.get())));
    EXPECT_EQ(qml.window()->title(), QStringLiteral("Morvi Comic"));
    EXPECT_TRUE(qml.waitFor([&] { return shows(qml, "accountFlow"); }));
}

TEST(ShellScreens, TheGateShowsTheAccountFlowWhenSignedOut)
{
    Shell shell;
    const EnglishCatalogue english;
    QmlTestHarness qml;
    ASSERT_TRUE(qml.loadUrl(kRootView, { 390, 844 }, withViewModel(shell.root.get())));
    ASSERT_TRUE(qml.waitFor([&] { return shows(qml, "accountFlow"); }));
    EXPECT_FALSE(shows(qml, "secureStoreBanner"));
}

TEST(ShellScreens, TheOptionalSheetOffersUpdateAndLaterAndLaterClosesItForGood)
{
    Shell shell(true);
    shell.api->queue(kMePath, Answer::data(userJson(QStringLiteral("u1"))));
    shell.api->queue(kUpdatePath, Answer::data(updateJson(true, QStringLiteral("optional"),
        { { "versionName", "" }, { "iosBuild", "812" }, { "downloadUrl", "https://get.morvi.invalid/app" },
            { "localization", QJsonObject { { "locale", "en" }, { "title", "" }, { "content", "<img src=x>" } } } })));
    const EnglishCatalogue english;
    QmlTestHarness qml;
    ASSERT_TRUE(qml.loadUrl(kRootView, { 1024, 768 }, withViewModel(shell.root.get())));
    ASSERT_TRUE(qml.waitFor([&] { return shows(qml, "laterButton"); }));
    EXPECT_TRUE(shows(qml, "mainInterface")) << "the sheet sits over the main interface";
    EXPECT_FALSE(shows(qml, "versionLine")) << "an empty version name shows no version line";
    EXPECT_EQ(findInWindow(qml.window(), QStringLiteral("releaseNotesTitle"))->property("text").toString(),
        QStringLiteral("What's New"));
    QQuickItem* content = findInWindow(qml.window(), QStringLiteral("releaseNotesContent"));
    EXPECT_EQ(content->property("text").toString(), QStringLiteral("<img src=x>"));
    EXPECT_EQ(content->property("textFormat").toInt(), Qt::PlainText);
    EXPECT_TRUE(findInWindow(qml.window(), QStringLiteral("updateButton"))->isEnabled());

    qml.click(findInWindow(qml.window(), QStringLiteral("laterButton")));
    EXPECT_TRUE(shell.update->optionalDismissed());
    ASSERT_TRUE(qml.waitFor([&] { return !shows(qml, "optionalUpdateTitle"); }));
    EXPECT_TRUE(shows(qml, "mainInterface"));
}

TEST(ShellScreens, SwipingTheOptionalSheetAwayPutsTheUpdateOff)
{
    Shell shell(true);
    shell.api->queue(kMePath, Answer::data(userJson(QStringLiteral("u1"))));
    shell.api->queue(kUpdatePath, Answer::data(updateJson(true, QStringLiteral("optional"), { { "versionName", "2.2" } })));
    const EnglishCatalogue english;
    QmlTestHarness qml;
    ASSERT_TRUE(qml.loadUrl(kRootView, { 390, 844 }, withViewModel(shell.root.get())));
    ASSERT_TRUE(qml.waitFor([&] { return shows(qml, "optionalUpdateTitle"); }));
    EXPECT_EQ(findInWindow(qml.window(), QStringLiteral("versionLine"))->property("text").toString(),
        QStringLiteral("Version 2.2"));
    // Escape closes a sheet the way a swipe does: without its Later button.
    qml.keyClick(Qt::Key_Escape);
    ASSERT_TRUE(qml.waitFor([&] { return !shows(qml, "optionalUpdateTitle"); }));
    EXPECT_TRUE(shell.update->optionalDismissed());
    EXPECT_FALSE(shell.root->showOptionalUpdate());
}

TEST(ShellScreens, TheSecureStoreBannerShowsWhileTheStoreCannotBeRead)
{
    Shell shell;
    shell.keychain->failOn(InMemoryKeychainService::Operation::Read, -25300);
    const EnglishCatalogue english;
    QmlTestHarness qml;
    ASSERT_TRUE(qml.loadUrl(kRootView, { 390, 844 }, withViewModel(shell.root.get())));
    ASSERT_TRUE(qml.waitFor([&] { return shows(qml, "secureStoreBanner"); }));
    EXPECT_TRUE(shows(qml, "accountFlow"));
    shell.keychain->clearFailures();
    qml.click(findInWindow(qml.window(), QStringLiteral("secureStoreRetryButton")));
    EXPECT_TRUE(qml.waitFor([&] { return !shows(qml, "secureStoreBanner"); }));
}

} // namespace
