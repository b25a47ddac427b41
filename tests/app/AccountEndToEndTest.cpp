// The account screens in the app's root gate, against the local stand-in service over loopback:
// registration with its recovery codes, signing in again, and a password reset with a code that
// then no longer works.

#include "Morvi_Comic/Account/AuthErrorMessage.h"
#include "Morvi_Comic/App/AppContext.h"
#include "Morvi_Comic/App/AppUpdateViewModel.h"
#include "Morvi_Comic/App/DependencyContainer.h"
#include "Morvi_Comic/App/LocaleManager.h"
#include "Morvi_Comic/App/RootViewModel.h"
#include "Morvi_Comic/App/ThemeManager.h"

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Session/AuthManager.h"
#include "MorviKit/Session/InMemoryKeychainService.h"
#include "support/Await.h"
#include "support/QmlTestHarness.h"
#include "support/StandInService.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <gtest/gtest.h>

#include <memory>

using namespace morvi;
using morvi::test::QmlTestHarness;
using morvi::test::StandInService;
using Content = RootViewModel::Content;

namespace {

// Limit passed to each waitFor in these tests. Replies come from a service over loopback, so a
// screen changes at no fixed moment and has to be polled for.
const int kWait = 10000;

// Searches breadth first through the visual children and returns the first match, hidden items
// included. A null scope gives null, which lets in() search a page that is not there yet.
QQuickItem* findIn(QQuickItem* scope, const QString& name)
{
    if (!scope)
        return nullptr;
    QList<QQuickItem*> queue { scope };
    while (!queue.isEmpty()) {
        QQuickItem* item = queue.takeFirst();
        if (item->objectName() == name)
            return item;
        queue << item->childItems();
    }
    return nullptr;
}

/// The app as it starts, pointed at a fresh stand-in, showing its root view offscreen.
class AccountEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here skips the test body, but TearDown still runs; resetting the
        // pointers that are still null then does nothing.
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        AppConfiguration configuration;
        configuration.apiBaseUrl = service.baseUrl();
        configuration.apiKey = service.apiKey();
        configuration.signingKey = service.signingKey();
        configuration.keychainService = QStringLiteral("morvi.account-tests");
        configuration.adHost = service.adHost();
        configuration.shareHost = QUrl(QStringLiteral("https://share.morvi.invalid"));
        DependencyContainer::Overrides overrides;
        // A new in-memory keychain for each test leaves no session behind from another test, and
        // the wait for the sign-in page at the end of SetUp depends on that.
        overrides.keychain = std::make_unique<InMemoryKeychainService>();
        container = std::make_unique<DependencyContainer>(configuration, defaults, std::move(overrides));
        theme = std::make_unique<ThemeManager>(defaults);
        // The supplied function returns English whatever the machine's own language is, so the
        // error text compared below does not vary with it.
        locale = std::make_unique<LocaleManager>(defaults, [] { return QLocale(QLocale::English); });
        update = std::make_unique<AppUpdateViewModel>(container->appUpdateService(), *locale,
            AppUpdateViewModel::BuildInfo { QStringLiteral("1"), QStringLiteral("1.0.0") },
            [] { return QByteArrayLiteral("0123456789abcdef0123456789abcdef"); });
        context = std::make_unique<AppContext>();
        root = std::make_unique<RootViewModel>(*container, *theme, *locale, *update, *context);

        // The view gets root as a bare QObject pointer, so root has to live until TearDown has
        // replaced the view.
        ASSERT_TRUE(qml.load(QStringLiteral("import MorviComic\nRootView {}"), { 390, 844 },
            { { "viewModel", QVariant::fromValue<QObject*>(root.get()) } }));
        ASSERT_TRUE(showsAccountFlow());
    }

    void TearDown() override
    {
        // The harness is a member and outlives this method, so the root view is replaced by an
        // empty item first; otherwise its bindings could reach a view model that is already gone.
        // The objects then go in the reverse order of their creation, since root refers to all the
        // others.
        qml.load(QStringLiteral("Item {}"));
        root.reset();
        context.reset();
        update.reset();
        locale.reset();
        theme.reset();
        container.reset();
    }

    bool waitForContent(Content content) { return qml.waitFor([&] { return root->content() == content; }, kWait); }
    bool showsAccountFlow()
    {
        // Two waits, because the gate's content can switch before the sign-in page has settled on
        // the stack. The second one starts only if the first succeeded.
        return waitForContent(Content::AccountFlow)
            && qml.waitFor([&] { return page() && page()->objectName() == QLatin1String("loginView"); }, kWait);
    }

    // Returns null while the stack is missing or busy with a transition. Callers that poll
    // therefore see a page only once it has settled, never one that is sliding in or out.
    QQuickItem* page()
    {
        QQuickItem* stack = qml.find(QStringLiteral("accountStack"));
        if (!stack || stack->property("busy").toBool())
            return nullptr;
        return qvariant_cast<QQuickItem*>(stack->property("currentItem"));
    }
    // Searches the current page only: the sign-in and registration pages both have a usernameField
    // and a passwordField.
    QQuickItem* in(const char* name) { return findIn(page(), QString::fromLatin1(name)); }
    bool ready(const char* name)
    {
        QQuickItem* item = in(name);
        return item && item->isVisible() && item->isEnabled();
    }
    void tapWhenReady(const char* name)
    {
        // A failed ASSERT ends only this helper, not the test that called it. The item is looked
        // up again for the click instead of being kept from the wait.
        ASSERT_TRUE(qml.waitFor([&] { return ready(name); }, kWait)) << name;
        qml.click(in(name));
    }
    void open(const char* link, const char* pageName)
    {
        tapWhenReady(link);
        ASSERT_TRUE(qml.waitFor([&] { return page() && page()->objectName() == QLatin1String(pageName); }, kWait));
    }
    // Looks the field up at once without waiting, so the page that holds it must already be
    // settled, as it is after open() or showsAccountFlow().
    void type(const char* field, const QString& text) { qml.typeText(in(field), text); }
    QString errorText()
    {
        QQuickItem* banner = in("errorBanner");
        // A missing or hidden banner gives an empty string, so a test can wait for an error by
        // waiting for text.
        return banner && banner->isVisible() ? findIn(banner, QStringLiteral("errorBannerText"))->property("text").toString()
                                             : QString();
    }

    void signIn(const QString& username, const QString& password)
    {
        type("usernameField", username);
        type("passwordField", password);
        tapWhenReady("loginButton");
    }
    void signOut()
    {
        // Signs out through the session manager, not through a screen; the gate has to notice by
        // itself and return to the sign-in page.
        test::await(container->authManager().logout());
        ASSERT_TRUE(showsAccountFlow());
    }
    // Must start on the sign-in page, where the link is. Both steps are filled in on the same
    // page, and the outcome is left to the caller, because one test uses this for a reset that
    // succeeds and for one that is refused.
    void resetPassword(const QString& username, const QString& code, const QString& password)
    {
        open("forgotPasswordLink", "forgotPasswordView");
        type("resetUsernameField", username);
        type("recoveryCodeField", code);
        tapWhenReady("nextButton");
        type("newPasswordField", password);
        type("confirmNewPasswordField", password);
        tapWhenReady("resetButton");
    }

    // Members are destroyed in reverse order, so the service and the defaults, declared first,
    // outlive the container and the managers built on them.
    StandInService service { { QStringLiteral("--comics"), QStringLiteral("4") } };
    InMemoryUserDefaults defaults;
    std::unique_ptr<DependencyContainer> container;
    std::unique_ptr<ThemeManager> theme;
    std::unique_ptr<LocaleManager> locale;
    std::unique_ptr<AppUpdateViewModel> update;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<RootViewModel> root;
    QmlTestHarness qml;
};

TEST_F(AccountEndToEnd, RegisterKeepsTheCodesUntilContinueThenSignOutAndBackIn)
{
    open("registerLink", "registerView");
    // The spaces around the name are deliberate: the session must report the bare "new_reader"
    // below.
    type("usernameField", QStringLiteral(" new_reader "));
    type("displayNameField", QStringLiteral("New Reader"));
    type("passwordField", QStringLiteral("password123"));
    type("confirmPasswordField", QStringLiteral("password123"));
    tapWhenReady("createAccountButton");

    // Signed in, yet the codes stay on screen until the reader continues.
    ASSERT_TRUE(qml.waitFor([&] { return ready("continueButton"); }, kWait)) << qPrintable(errorText());
    EXPECT_TRUE(container->authManager().isAuthenticated());
    EXPECT_EQ(root->content(), Content::AccountFlow);
    // If the row is missing, in() gives null, findIn passes it on, and the ASSERT below reports it
    // without a crash.
    QQuickItem* firstCode = findIn(in("recoveryCodeRow0"), QStringLiteral("recoveryCode"));
    ASSERT_TRUE(firstCode);
    EXPECT_FALSE(firstCode->property("text").toString().isEmpty());
    EXPECT_EQ(container->authManager().currentUserUsername(), QStringLiteral("new_reader"));

    tapWhenReady("continueButton");
    ASSERT_TRUE(waitForContent(Content::Main));

    signOut();
    // The second sign-in goes through the form, which shows that the service kept the account with
    // the password typed at registration.
    signIn(QStringLiteral("new_reader"), QStringLiteral("password123"));
    ASSERT_TRUE(waitForContent(Content::Main)) << qPrintable(errorText());
}

TEST_F(AccountEndToEnd, AResetCodeWorksOnceAndTheNewPasswordSignsIn)
{
    // The account is made directly at the service, so this test does not depend on the
    // registration screen.
    const auto account = service.createUser(QStringLiteral("reader"), QStringLiteral("old-password"), QStringLiteral("Reader"));
    ASSERT_TRUE(account && !account->recoveryCodes.isEmpty());
    const QString code = account->recoveryCodes.first();

    // Both the name and the code are padded, the code with a space before and a tab after, as a
    // careless paste might leave them. The request checked below must carry neither padding.
    resetPassword(QStringLiteral("  reader "), QStringLiteral(" ") + code + QStringLiteral("\t"), QStringLiteral("new-password"));
    ASSERT_TRUE(qml.waitFor([&] { return ready("backToLoginButton"); }, kWait)) << qPrintable(errorText());
    const auto sent = service.lastRequests(1, QStringLiteral("forgotPassword"));
    ASSERT_EQ(sent.size(), 1);
    // Whole objects are compared, so an extra field in the request fails the test just as a wrong
    // value does.
    EXPECT_EQ(QJsonDocument::fromJson(sent.first().body).object(),
        (QJsonObject { { "username", "reader" }, { "recoveryCode", code }, { "newPassword", "new-password" } }));

    tapWhenReady("backToLoginButton");
    ASSERT_TRUE(showsAccountFlow());
    signIn(QStringLiteral("reader"), QStringLiteral("new-password"));
    ASSERT_TRUE(waitForContent(Content::Main)) << qPrintable(errorText());

    signOut();
    // The code is the one already spent above. The new password is long enough for the form's own
    // check, so the refusal has to come from the service.
    resetPassword(QStringLiteral("reader"), code, QStringLiteral("third-password"));
    ASSERT_TRUE(qml.waitFor([&] { return !errorText().isEmpty(); }, kWait));
    EXPECT_EQ(errorText(), QCoreApplication::translate("Morvi", "Invalid recovery code or username."));
    EXPECT_EQ(page()->objectName(), QStringLiteral("forgotPasswordView"));
}

} // namespace
