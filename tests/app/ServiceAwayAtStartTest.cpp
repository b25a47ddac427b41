// Starting with a kept session while the service fails or is away, in the real shell over the
// stand-in (behind a loopback peer that can play a service that is away): the window says it
// cannot reach the service, with Retry, never the sign-in screen; nothing stored is deleted; and
// once the service answers again the main interface opens with nothing typed.

#include "Morvi_Comic/App/AppAppearance.h"
#include "Morvi_Comic/App/AppScreens.h"
#include "Morvi_Comic/Common/ScreenFactory.h"
#include "ShellTestSupport.h"
#include "support/DroppingProxy.h"
#include "support/QmlTestHarness.h"
#include "support/StandInService.h"

#include <QQuickItem>
#include <gtest/gtest.h>

#include <memory>

using namespace morvi;
using namespace morvi::test;
using Content = RootViewModel::Content;

namespace {

const int kWait = 10000;

enum class Away { Failing, Down };

class ServiceAwayAtStart : public ::testing::TestWithParam<Away> { };

TEST_P(ServiceAwayAtStart, SaysSoWithRetryKeepsTheSessionAndOpensTheMainInterfaceWhenTheServiceIsBack)
{
    StandInService service { { QStringLiteral("--demo-user"), QStringLiteral("demo:demo-password") } };
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    DroppingProxy proxy(service.baseUrl());
    ASSERT_TRUE(proxy.isListening());
    const auto tokens = service.issueTokens(QStringLiteral("demo"));
    ASSERT_TRUE(tokens);

    HeldSleeps sleeps; // outlives the shell
    AppConfiguration configuration = configurationFor(service);
    configuration.apiBaseUrl = proxy.baseUrl();
    Shell shell(false, configuration, false);
    shell.keychain->setItem(AuthManager::accessTokenKey, tokens->accessToken.toUtf8());
    shell.keychain->setItem(AuthManager::refreshTokenKey, tokens->refreshToken.toUtf8());
    shell.defaults.setValue(AuthManager::persistKey, true);
    shell.root->setRetrySleep(sleeps.function());
    AppAppearance appearance(*shell.theme, *shell.locale);
    ScreenFactory factory(screenServicesOf(*shell.container));
    registerAppScreens(factory);

    if (GetParam() == Away::Failing) {
        StandInService::Fault failing;
        failing.status = 500;
        failing.times = 1000;
        ASSERT_TRUE(service.injectFault(QStringLiteral("currentUser"), failing));
    } else {
        proxy.setDown(true);
    }

    QmlTestHarness qml;
    appearance.addEngine(&qml.engine());
    ScreenFactory::provide(&qml.engine(), &factory);
    ASSERT_TRUE(qml.loadUrl(QUrl(QStringLiteral("qrc:/qt/qml/MorviComic/RootView.qml")), QSize(390, 844),
        { { QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(shell.root.get()) } }));
    ASSERT_TRUE(qml.waitFor([&] { return shownInWindow(qml.window(), QStringLiteral("serviceUnreachable")); }, kWait));
    EXPECT_EQ(shownInWindow(qml.window(), QStringLiteral("accountFlow")), nullptr) << "not shown as signed out";
    EXPECT_TRUE(shell.keychain->item(AuthManager::refreshTokenKey).has_value()) << "nothing is deleted";

    // Retry asks again, and while the service is still away the screen stays.
    QQuickItem* retry = shownInWindow(qml.window(), QStringLiteral("serviceRetryButton"));
    ASSERT_TRUE(retry);
    qml.click(retry);
    EXPECT_TRUE(shell.root->checkingService());
    ASSERT_TRUE(qml.waitFor([&] { return !shell.root->checkingService(); }, kWait));
    EXPECT_EQ(shell.root->content(), Content::Unreachable);

    // The service is back: the next of the gate's own checks signs in, with nothing typed.
    service.clearFaults();
    proxy.setDown(false);
    ASSERT_TRUE(qml.waitFor([&] { return sleeps.waiting() > 0; }, kWait));
    while (sleeps.pass()) { }
    ASSERT_TRUE(qml.waitFor([&] { return shell.root->content() == Content::Main; }, kWait));
    EXPECT_EQ(shell.auth().currentUserUsername(), QStringLiteral("demo"));
    ASSERT_TRUE(qml.waitFor([&] { return shownInWindow(qml.window(), QStringLiteral("mainInterface")); }, kWait));
    EXPECT_TRUE(qml.warnings().isEmpty()) << qPrintable(qml.warnings().join(u'\n'));
    qml.load(QStringLiteral("Item {}"));
}

INSTANTIATE_TEST_SUITE_P(Away, ServiceAwayAtStart, ::testing::Values(Away::Failing, Away::Down),
    [](const ::testing::TestParamInfo<Away>& info) {
        return std::string(info.param == Away::Failing ? "UserAnswers500" : "ServiceDown");
    });

} // namespace
