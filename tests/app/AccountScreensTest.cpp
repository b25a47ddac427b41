// The account screens offscreen with their real view models over a gated recording client: every
// screen loads without a QML warning, and the reader's taps and keys do what the screens promise.

#include "Morvi_Comic/Account/AccountServices.h"
#include "Morvi_Comic/Account/AuthErrorMessage.h"
#include "Morvi_Comic/App/AppTranslator.h"

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Session/AuthManager.h"
#include "MorviKit/Session/InMemoryKeychainService.h"
#include "MorviUI/MorviColors.h"
#include "fakes/RecordingAPIClient.h"
#include "support/QmlTestHarness.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace morvi;
using morvi::test::QmlTestHarness;
using morvi::test::RecordingAPIClient;

namespace {

// Puts a data object into the envelope the recording client uses for replies, ready to be handed
// to release().
QByteArray envelope(const QJsonObject& data)
{
    return RecordingAPIClient::envelope(QJsonDocument(data).toJson(QJsonDocument::Compact));
}

// First of the two replies a sign-in needs; userReply() answers the request that follows it.
// completeLogin() releases them in that order.
QByteArray tokensReply() { return envelope({ { "accessToken", "a" }, { "refreshToken", "r" } }); }
QByteArray userReply()
{
    return envelope({ { "id", "u-1" }, { "displayName", "Reader" }, { "username", "reader_1" }, { "bio", "" },
        { "avatarUrl", "" }, { "createdAt", "2024-01-01T00:00:00Z" } });
}
QByteArray registerReply(const QStringList& codes)
{
    return envelope({ { "userId", "u-1" }, { "message", "ok" }, { "recoveryCodes", QJsonArray::fromStringList(codes) } });
}

// Looks a text up as the app does. With no translator installed Qt returns the English source, so
// most tests compare against the English words while still going through the lookup.
QString t(const char* english) { return QCoreApplication::translate("Morvi", english); }

// Stands in for the root gate and keeps the last value it was given. Tests read held to see
// whether the flow is asking to stay on screen although the session is signed in.
class HoldTarget final : public AccountFlowGate {
public:
    void setAccountFlowHeld(bool value) override { held = value; }
    bool held = false;
};

/// The first item named `name` at or below `scope`, breadth first.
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

// A missing item gives "<missing>" and not an empty string, so a check that a field is empty
// cannot pass because the field was not found.
QString textOf(QQuickItem* item) { return item ? item->property("text").toString() : QStringLiteral("<missing>"); }

/// The account flow as the root gate builds it, over a session manager whose requests wait.
class AccountFlowTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // The colours are one instance shared by the whole process, so the theme is set before the
        // screen loads and put back in TearDown; a dark case would otherwise carry over into the
        // next test.
        MorviColors::instance()->setThemeMode(MorviColors::ThemeMode::Light);
        flow = qml.load(QStringLiteral("import MorviComic.Account\nAuthFlowView {}"), { 390, 844 },
            { { "services", QVariant::fromValue(&services) } });
        ASSERT_TRUE(flow);
    }
    void TearDown() override { MorviColors::instance()->setThemeMode(MorviColors::ThemeMode::Light); }

    // The recorded requests. Each one waits until the test answers it with release() or fail(),
    // which is what lets a test look at the screen while a request is running.
    auto& calls() { return client->requestDataCalls; }
    // The endpoint of the latest request; at least one must have been sent.
    const APIEndpoint& lastSent() { return std::get<0>(calls().lastArguments()); }

    QQuickItem* stack() { return qml.find(QStringLiteral("accountStack")); }
    // Does not check for a running transition; onPage() does, so wait for that after a page change
    // before using in().
    QQuickItem* current() { return qvariant_cast<QQuickItem*>(stack()->property("currentItem")); }
    int depth() { return flow->property("depth").toInt(); }
    QQuickItem* in(const char* name) { return findIn(current(), QString::fromLatin1(name)); }
    // False for a missing item as well as a hidden one, so expecting false does not prove that the
    // item exists. enabled() treats a missing item the same way and does not look at visibility.
    bool shown(const char* name)
    {
        QQuickItem* item = in(name);
        return item && item->isVisible();
    }
    bool enabled(const char* name)
    {
        QQuickItem* item = in(name);
        return item && item->isEnabled();
    }
    bool backShown() { return qml.find(QStringLiteral("backButton"))->isVisible(); }
    // Requires the transition to be over as well as the right page to be current, so that a
    // following click lands where the item finally rests.
    bool onPage(const char* page)
    {
        return !stack()->property("busy").toBool() && current()->objectName() == QLatin1String(page);
    }
    void tap(const char* name)
    {
        QQuickItem* item = in(name);
        // Checks only that the item is visible, not that it is enabled; a test that cares about
        // that checks enabled() itself.
        ASSERT_TRUE(item && item->isVisible()) << name;
        qml.click(item);
    }
    void open(const char* link, const char* page)
    {
        tap(link);
        ASSERT_TRUE(qml.waitFor([&] { return onPage(page); })) << page;
    }
    // Adds to what the field already holds: typing "ab" and later "c" leaves "abc".
    void type(const char* field, const QString& text) { qml.typeText(in(field), text); }
    // Gives the field focus directly and presses Return. This submits from the keyboard, a path
    // that stays open while the button is disabled, so the view model's own checks are what gets
    // tested.
    void enter(const char* field)
    {
        in(field)->forceActiveFocus();
        qml.keyClick(Qt::Key_Return);
    }

    // Answers a sign-in that has already been sent: the tokens first, then the user. Exactly one
    // request may be pending on entry. After a registration two requests have been sent, register
    // and login, so before is 2 and the wait is for the third, the user request, which goes out
    // only once the tokens have arrived.
    void completeLogin()
    {
        ASSERT_EQ(calls().pendingCount(), 1);
        const qsizetype before = calls().count();
        calls().release(tokensReply());
        ASSERT_TRUE(calls().waitForCalls(before + 1));
        calls().release(userReply());
        // Lets the screen catch up with the new session state before the caller looks at it.
        qml.settle();
    }

    // Fills the form with values that pass validation: the two passwords match and have 11
    // characters where 8 are needed. The spaces around the username are there to be trimmed.
    void fillRegistration()
    {
        type("usernameField", QStringLiteral(" reader_1 "));
        type("displayNameField", QStringLiteral("Reader"));
        type("passwordField", QStringLiteral("password123"));
        type("confirmPasswordField", QStringLiteral("password123"));
    }

    // Declaration order matters. The manager refers to the client, keychain and defaults, the
    // services refer to the manager and hold, and the scene uses the services. qml comes after all
    // of them, so the scene is destroyed before anything it points to.
    std::shared_ptr<RecordingAPIClient> client = std::make_shared<RecordingAPIClient>();
    InMemoryKeychainService keychain;
    InMemoryUserDefaults defaults;
    AuthManager manager { keychain, *client, defaults };
    HoldTarget hold;
    AccountServices services { manager, client, &hold };
    QmlTestHarness qml;
    QQuickItem* flow = nullptr;
};

// ---- Every screen and state loads and renders without a warning, in both appearances. ----------------

struct ScreenCase {
    const char* name;
    // A plain function pointer, so the lambdas below cannot capture anything; they reach the
    // screen through the fixture passed in.
    void (*reach)(AccountFlowTest&);
};
// GoogleTest finds this by argument lookup and prints the case's name in failure messages, where
// it would otherwise dump the raw bytes of the struct.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class ScreenLoadTest : public AccountFlowTest, public ::testing::WithParamInterface<std::tuple<ScreenCase, bool>> {};

// Brings the screen into its state in the light theme and only then switches, so the dark cases
// also cover a change of theme on a live screen. Warnings are read last, which lets them include
// those raised on the way to the state.
TEST_P(ScreenLoadTest, RendersWithoutWarnings)
{
    const auto& [c, dark] = GetParam();
    c.reach(*this);
    MorviColors::instance()->setThemeMode(dark ? MorviColors::ThemeMode::Dark : MorviColors::ThemeMode::Light);
    qml.settle();
    EXPECT_FALSE(qml.grab().isNull());
    EXPECT_TRUE(qml.warnings().isEmpty());
}

// Combines each of the ten states with both themes, giving twenty tests. A new state needs only a
// ScreenCase with a name of its own.
INSTANTIATE_TEST_SUITE_P(Account, ScreenLoadTest,
    ::testing::Combine(
        ::testing::Values(
            ScreenCase { "SignIn", [](AccountFlowTest&) { } },
            ScreenCase { "SignInWithError",
                [](AccountFlowTest& s) {
                    s.type("usernameField", "reader");
                    s.type("passwordField", "wrong-password");
                    s.tap("loginButton");
                    s.calls().fail(APIError::unauthorized());
                } },
            ScreenCase { "RegistrationForm",
                [](AccountFlowTest& s) {
                    s.open("registerLink", "registerView");
                    // Two characters starting with a digit, so that the form is drawn with its
                    // validation message.
                    s.type("usernameField", "1x");
                } },
            ScreenCase { "UsernameNotice",
                [](AccountFlowTest& s) {
                    s.open("registerLink", "registerView");
                    s.tap("usernameInfoButton");
                } },
            ScreenCase { "RecoveryCodesSigningIn",
                [](AccountFlowTest& s) {
                    s.open("registerLink", "registerView");
                    s.fillRegistration();
                    s.tap("createAccountButton");
                    // Answers only the registration. The sign-in that follows it stays pending,
                    // which holds the screen in its signing-in state.
                    s.calls().release(registerReply({ "AAAA-1111", "BBBB-2222" }));
                } },
            ScreenCase { "RecoveryCodesSignedIn",
                [](AccountFlowTest& s) {
                    s.open("registerLink", "registerView");
                    s.fillRegistration();
                    s.tap("createAccountButton");
                    s.calls().release(registerReply({ "AAAA-1111", "BBBB-2222" }));
                    s.completeLogin();
                } },
            ScreenCase { "RecoveryCodesSignedOutForNow",
                [](AccountFlowTest& s) {
                    s.open("registerLink", "registerView");
                    s.fillRegistration();
                    s.tap("createAccountButton");
                    s.calls().release(registerReply({ "AAAA-1111", "BBBB-2222" }));
                    s.completeLogin();
                    // Reaches the signed-out state by failing two requests in a row: the one the
                    // refresh sends first, and the token refresh that follows it. The count is
                    // taken before the first failure so that the wait cannot miss the second
                    // request.
                    auto refreshing = s.manager.refreshIfNeeded();
                    const qsizetype before = s.calls().count();
                    s.calls().fail(APIError::networkError(QStringLiteral("offline")));
                    // ASSERT returns from the lambda, which therefore has to return void.
                    ASSERT_TRUE(s.calls().waitForCalls(before + 1));
                    s.calls().fail(APIError::networkError(QStringLiteral("offline")));
                } },
            ScreenCase { "ResetCredentials",
                [](AccountFlowTest& s) { s.open("forgotPasswordLink", "forgotPasswordView"); } },
            ScreenCase { "ResetNewPassword",
                [](AccountFlowTest& s) {
                    s.open("forgotPasswordLink", "forgotPasswordView");
                    s.type("resetUsernameField", "reader");
                    s.type("recoveryCodeField", "AAAA-1111");
                    s.tap("nextButton");
                    // Five characters, below the minimum of eight, so this step is drawn with its
                    // validation message too.
                    s.type("newPasswordField", "short");
                } },
            ScreenCase { "ResetSuccess",
                [](AccountFlowTest& s) {
                    s.open("forgotPasswordLink", "forgotPasswordView");
                    s.type("resetUsernameField", "reader");
                    s.type("recoveryCodeField", "AAAA-1111");
                    s.tap("nextButton");
                    s.type("newPasswordField", "password123");
                    s.type("confirmNewPasswordField", "password123");
                    s.tap("resetButton");
                    // An empty data object is enough of an answer for the reset to count as done.
                    s.calls().release(envelope({}));
                } }),
        ::testing::Bool()),
    [](const auto& info) {
        // Names must be unique and may hold only letters, digits and underscores. The state and
        // the theme together give for example "SignIn_Dark".
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_Dark" : "_Light");
    });

// ---- Sign-in --------------------------------------------------------------------------------------------

class SignInScreenTest : public AccountFlowTest {};

TEST_F(SignInScreenTest, SendsWhatWasTypedOnceAndShowsTheErrorInTheRow)
{
    // The starting state: nothing to submit, no error, and no way back because this is the bottom
    // page of the stack.
    EXPECT_FALSE(enabled("loginButton"));
    EXPECT_FALSE(shown("errorBanner"));
    EXPECT_FALSE(backShown());

    type("usernameField", QStringLiteral("  reader "));
    type("passwordField", QStringLiteral(" secret "));
    EXPECT_TRUE(enabled("loginButton"));
    tap("loginButton");
    ASSERT_EQ(calls().count(), 1);
    // The username is trimmed but the password goes out exactly as typed, since spaces can be part
    // of a password.
    EXPECT_EQ(lastSent(), APIEndpoint(APIEndpoint::Login { "reader", " secret " }));
    // Disabled while the request is pending; together with the Return key below this covers both
    // ways of sending twice.
    EXPECT_FALSE(enabled("loginButton"));

    enter("passwordField"); // Done while the request runs
    EXPECT_EQ(calls().count(), 1);

    calls().fail(APIError::tooManyRequests());
    qml.settle();
    EXPECT_TRUE(shown("errorBanner"));
    EXPECT_EQ(textOf(in("errorBannerText")), t("Too many attempts. Please try again later."));
    // The failure gives the button back, so the reader can try again without retyping.
    EXPECT_TRUE(enabled("loginButton"));
}

// A transport failure carries the network stack's own English description; on a Chinese interface
// the screen must show the catalogue's Chinese text, never that description.
TEST_F(SignInScreenTest, ALostConnectionShowsInChineseOnAChineseInterface)
{
    AppTranslator chinese;
    ASSERT_TRUE(chinese.loadLanguage(QStringLiteral("zh_Hans")));
    QCoreApplication::installTranslator(&chinese);
    // Declared after the translator, so it runs first on the way out and Qt never holds a pointer
    // to a destroyed translator. It also runs when an ASSERT leaves the test early.
    const auto restore = qScopeGuard([&] { QCoreApplication::removeTranslator(&chinese); });

    type("usernameField", QStringLiteral("reader"));
    type("passwordField", QStringLiteral("password123"));
    tap("loginButton");
    calls().fail(APIError::networkError(QStringLiteral("The network connection was lost.")));
    qml.settle();

    const QString shownText = textOf(in("errorBannerText"));
    EXPECT_EQ(shownText, QString::fromUtf8("网络错误，请检查网络连接。"));
    // Repeats the rule by itself, so a failure shows at once that the English description leaked
    // through.
    EXPECT_FALSE(shownText.contains(QStringLiteral("network"), Qt::CaseInsensitive));
}

// On a phone the form starts at the top as the platform lays it out; a window wider than the
// form holds it at a readable width in the middle of the screen, not pinned over empty space.
TEST_F(SignInScreenTest, AWideWindowHoldsTheFormInItsMiddle)
{
    for (const QSize size : { QSize(390, 844), QSize(1920, 1080) }) {
        SCOPED_TRACE(size.width());
        // The window and the flow item are both resized, so the layout does not depend on the item
        // following its window.
        qml.window()->resize(size);
        flow->setSize(QSizeF(size));
        qml.settle();
        const QRectF field = QmlTestHarness::sceneRect(in("usernameField"));
        const QRectF button = QmlTestHarness::sceneRect(in("loginButton"));
        EXPECT_LE(field.width(), 480);
        // The field must be centred to within one unit at both sizes: around 195 in the narrow
        // window and 960 in the wide one.
        EXPECT_NEAR(field.center().x(), size.width() / 2.0, 1);
        // The form is measured from the top of the first field to the bottom of the button. In the
        // 1080 high window its middle may be at most 135 away from 540, that is between 405 and
        // 675. In the phone window only the top of the field is checked, which must lie above 422.
        const qreal formMiddle = (field.top() + button.bottom()) / 2;
        if (size.width() > 480)
            EXPECT_NEAR(formMiddle, size.height() / 2.0, size.height() / 8.0) << "the form is pinned away from the middle";
        else
            EXPECT_LT(field.top(), size.height() / 2.0);
    }
}

// Spaces alone count as no username. The button is disabled, yet Return still submits, and the
// reader gets an explanation while nothing is sent.
TEST_F(SignInScreenTest, DoneWithABlankUsernameShowsTheRequiredText)
{
    type("usernameField", QStringLiteral("   "));
    type("passwordField", QStringLiteral("secret"));
    EXPECT_FALSE(enabled("loginButton"));
    enter("passwordField");
    EXPECT_EQ(calls().count(), 0);
    EXPECT_EQ(textOf(in("errorBannerText")), t("Username and password are required."));
}

TEST_F(SignInScreenTest, TheLinksPushTheOtherScreensAndBackReturns)
{
    open("registerLink", "registerView");
    EXPECT_EQ(depth(), 2);
    EXPECT_TRUE(backShown());
    qml.click(qml.find(QStringLiteral("backButton")));
    ASSERT_TRUE(qml.waitFor([&] { return onPage("loginView"); }));

    open("forgotPasswordLink", "forgotPasswordView");
    qml.click(qml.find(QStringLiteral("backButton")));
    ASSERT_TRUE(qml.waitFor([&] { return onPage("loginView"); }));
    // Back at a depth of 1 after two trips: going back removes the page and does not pile another
    // sign-in page on top.
    EXPECT_EQ(depth(), 1);
}

// ---- Registration -----------------------------------------------------------------------------------------

// A paste of thousands of characters into any field of the three screens: the field keeps only
// what the account rules or the service take, and says so.
TEST_F(AccountFlowTest, EveryFieldTakesAtMostItsLimitAndSaysSoWhenFull)
{
    // Fields of the same page stand next to each other, so the loop changes page only when the
    // page in the table changes.
    const struct {
        const char* link; // to reach the screen from sign-in; null: sign-in itself
        const char* page;
        const char* field;
        int limit;
    } cases[] = {
        { nullptr, "loginView", "usernameField", 30 },
        { nullptr, "loginView", "passwordField", 1024 },
        { "registerLink", "registerView", "usernameField", 30 },
        { "registerLink", "registerView", "displayNameField", 20 },
        { "registerLink", "registerView", "passwordField", 1024 },
        { "registerLink", "registerView", "confirmPasswordField", 1024 },
        { "forgotPasswordLink", "forgotPasswordView", "resetUsernameField", 30 },
        { "forgotPasswordLink", "forgotPasswordView", "recoveryCodeField", 64 },
    };
    // Longer than the largest limit in the table, 1024, so one paste overfills each of the fields.
    const QString pasted(6000, u'w');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // Goes to the case's page by way of sign-in, because the links are only there. From
        // registration to the password reset, for example, it first goes back and then opens the
        // other link; if the page is already showing, nothing happens.
        if (!onPage(c.page)) {
            if (!onPage("loginView")) {
                qml.click(qml.find(QStringLiteral("backButton")));
                ASSERT_TRUE(qml.waitFor([&] { return onPage("loginView"); }));
            }
            if (c.link)
                open(c.link, c.page);
        }
        QQuickItem* field = in(c.field);
        ASSERT_TRUE(field);
        // The note is searched for inside the field itself, as each field has its own. It must be
        // hidden before the paste, or its appearance afterwards would prove nothing.
        QQuickItem* note = findIn(field, QStringLiteral("fieldLimit"));
        ASSERT_TRUE(note);
        EXPECT_FALSE(note->isVisible());
        field->forceActiveFocus();
        QGuiApplication::clipboard()->setText(pasted);
        // Pastes with the keyboard shortcut instead of setting the text property, so the text
        // takes the same way into the field as a reader's paste.
        qml.keyClick(Qt::Key_V, Qt::ControlModifier);
        qml.settle();
        // Exactly the limit: an overlong paste is cut short, not refused as a whole.
        EXPECT_EQ(field->property("length").toInt(), c.limit);
        const QString said = QStringLiteral("At most %1 characters.").arg(c.limit);
        EXPECT_TRUE(note->isVisible());
        EXPECT_EQ(note->property("text").toString(), said);
    }
}

class RegisterScreenTest : public AccountFlowTest {
protected:
    void SetUp() override
    {
        // The base SetUp must run first, because it loads the flow that holds the link.
        AccountFlowTest::SetUp();
        open("registerLink", "registerView");
    }
};

TEST_F(RegisterScreenTest, TheValidationLineShowsOnlyTheFirstMessage)
{
    EXPECT_FALSE(shown("validationMessage"));
    EXPECT_FALSE(enabled("createAccountButton"));
    type("usernameField", QStringLiteral("ab"));
    type("passwordField", QStringLiteral("short"));
    // Both fields are wrong here, two characters of three and five of eight, yet only the
    // username's message shows. Adding "c" makes the username valid, and the password's message
    // takes its place.
    EXPECT_EQ(textOf(in("validationMessage")), t("Username must be at least 3 characters."));
    type("usernameField", QStringLiteral("c"));
    EXPECT_EQ(textOf(in("validationMessage")), t("Password must be at least 8 characters."));

    // Submitting an invalid form from the keyboard sends nothing and points to the messages above.
    enter("confirmPasswordField");
    EXPECT_EQ(calls().count(), 0);
    EXPECT_EQ(textOf(in("errorBannerText")), t("Please fix the errors above."));
}

// The note opens and closes from its button, and on a phone it stands clear of the form it explains:
// the fields and "Create Account" stay in view while it is open.
TEST_F(RegisterScreenTest, TheInfoButtonTogglesTheUsernameNotice)
{
    // This is the button, checked before it is tapped; the notice itself is the popup looked up
    // below.
    auto* notice = findIn(current(), QStringLiteral("usernameInfoButton"));
    ASSERT_TRUE(notice);
    tap("usernameInfoButton");
    EXPECT_TRUE(current()->property("showUsernameInfo").toBool());
    // A popup is not a visual child of the page, so findIn cannot reach it; findChild follows
    // object ownership instead.
    QObject* popup = current()->findChild<QObject*>(QStringLiteral("usernameNotice"));
    ASSERT_TRUE(popup);
    // A popup reports opened only when its opening transition is over. Measured earlier, the card
    // could still be moving or growing.
    ASSERT_TRUE(qml.waitFor([&] { return popup->property("opened").toBool(); }));
    qml.settle();
    // The popup is not an item with a place in the scene, so its background is what gets measured.
    auto* card = popup->property("background").value<QQuickItem*>();
    ASSERT_TRUE(card);
    const QRectF note = QmlTestHarness::sceneRect(card);
    EXPECT_TRUE(QRectF(0, 0, 390, 844).contains(note)) << "the note runs out of the window";
    for (const char* name : { "usernameField", "displayNameField", "passwordField", "confirmPasswordField", "createAccountButton" }) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(in(name));
        EXPECT_FALSE(note.intersects(QmlTestHarness::sceneRect(in(name)))) << "the note covers the form";
    }
    tap("usernameInfoButton");
    // The second tap on the same button has to close the note. The page's property is checked, so
    // there is no need to wait for a closing transition.
    EXPECT_FALSE(current()->property("showUsernameInfo").toBool());
}

TEST_F(RegisterScreenTest, CodesStayUntilContinueAndCopyJoinsThemByLine)
{
    fillRegistration();
    tap("createAccountButton");
    ASSERT_EQ(calls().count(), 1);
    enter("confirmPasswordField"); // Done while registering
    EXPECT_EQ(calls().count(), 1);
    // Back is hidden from the moment the registration is sent, because the codes arrive only in
    // its reply.
    EXPECT_FALSE(backShown()) << "leaving now would lose the codes";

    calls().release(registerReply({ "AAAA-1111", "BBBB-2222", "CCCC-3333" }));
    qml.settle();
    EXPECT_TRUE(shown("recoveryCodesView"));
    EXPECT_FALSE(shown("registerForm"));
    // The rows count from 0 but are numbered for the reader from 1, so row 0 shows "1.".
    EXPECT_EQ(textOf(in("recoveryCodeRow0")->findChild<QQuickItem*>(QStringLiteral("recoveryCodeNumber"))), t("%1.").arg(1));
    EXPECT_EQ(textOf(in("recoveryCodeRow2")->findChild<QQuickItem*>(QStringLiteral("recoveryCode"))), QStringLiteral("CCCC-3333"));
    // The sign-in started by the registration is still pending. Copying the codes already works at
    // this point; continuing does not.
    EXPECT_FALSE(enabled("continueButton"));

    tap("copyCodesButton");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("AAAA-1111\nBBBB-2222\nCCCC-3333"));

    completeLogin();
    EXPECT_EQ(manager.stateKind(), AuthState::Kind::Authenticated);
    // The session is signed in and the gate is still held; without the hold the root view would
    // move on and take the codes away.
    EXPECT_TRUE(hold.held);
    EXPECT_TRUE(shown("recoveryCodesView"));
    EXPECT_EQ(textOf(in("accountReadyText")), t("Your account is ready. You're already logged in."));
    EXPECT_FALSE(backShown());
    ASSERT_TRUE(enabled("continueButton"));
    tap("continueButton");
    // Continue does nothing but let go of the gate as far as this test can see; the session has
    // been ready since the sign-in.
    EXPECT_FALSE(hold.held);
}

TEST_F(RegisterScreenTest, AFailedSignInShowsItsErrorAndLeadsBackToSignIn)
{
    fillRegistration();
    tap("createAccountButton");
    calls().release(registerReply({ "AAAA-1111" }));
    // This fails the sign-in, not the registration, which was answered on the line above. The
    // account exists, so the codes must still be shown.
    calls().fail(APIError::serverError());
    qml.settle();

    EXPECT_TRUE(shown("recoveryCodesView"));
    // Searched from the codes view down, since the registration form on the same page has an error
    // banner of its own that a search of the whole page could find first.
    EXPECT_EQ(textOf(in("recoveryCodesView") ? findIn(in("recoveryCodesView"), QStringLiteral("errorBannerText")) : nullptr),
        t("Something went wrong. Please try again."));
    EXPECT_NE(textOf(in("accountReadyText")), t("Your account is ready. You're already logged in."));
    EXPECT_TRUE(backShown());
    tap("backToLoginButton");
    ASSERT_TRUE(qml.waitFor([&] { return onPage("loginView"); }));
    // Leaving through the sign-in button must release the gate too, or a later sign-in would stay
    // stuck behind it.
    EXPECT_FALSE(hold.held);
}

// The app came to the front during an outage while the codes were showing: the session is signed
// out for now. The screen must not go on claiming a sign-in, and every way out must lead somewhere.
TEST_F(RegisterScreenTest, ASignOutForNowTurnsTheCodesScreenBackTowardsSignIn)
{
    fillRegistration();
    tap("createAccountButton");
    calls().release(registerReply({ "AAAA-1111", "BBBB-2222" }));
    completeLogin();
    ASSERT_EQ(textOf(in("accountReadyText")), t("Your account is ready. You're already logged in."));

    auto refreshing = manager.refreshIfNeeded();
    // Taken after the refresh has sent its first request, so one more than this count means the
    // token refresh has gone out.
    const qsizetype before = calls().count();
    calls().fail(APIError::networkError(QStringLiteral("The network connection was lost.")));
    ASSERT_TRUE(calls().waitForCalls(before + 1)); // the token refresh meets the same outage
    calls().fail(APIError::networkError(QStringLiteral("The network connection was lost.")));
    qml.settle();
    ASSERT_EQ(manager.stateKind(), AuthState::Kind::Unauthenticated);
    EXPECT_TRUE(hold.held) << "the codes stay on screen";

    EXPECT_TRUE(shown("recoveryCodesView"));
    EXPECT_EQ(textOf(in("accountReadyText")), t("Your account is ready. Log in with your username and password."));
    // The button must be absent, not merely hidden: there is no session to continue into.
    EXPECT_FALSE(in("continueButton"));
    EXPECT_TRUE(enabled("backToLoginButton"));
    EXPECT_TRUE(backShown());

    // Escape now acts as Back, because the session is signed out; while signed in it acts as
    // Continue, as the next test shows.
    qml.keyClick(Qt::Key_Escape);
    ASSERT_TRUE(qml.waitFor([&] { return onPage("loginView"); }));
    EXPECT_FALSE(hold.held);
}

// Escape depends on the session. During the sign-in it is ignored, and once signed in it does the
// same as Continue and releases the gate.
TEST_F(RegisterScreenTest, EscapeOnTheCodesWhileSignedInContinues)
{
    fillRegistration();
    tap("createAccountButton");
    calls().release(registerReply({ "AAAA-1111" }));
    qml.keyClick(Qt::Key_Escape); // signing in: leaving would lose the codes
    EXPECT_TRUE(onPage("registerView"));
    completeLogin();
    ASSERT_TRUE(hold.held);
    qml.keyClick(Qt::Key_Escape);
    EXPECT_FALSE(hold.held);
}

// ---- Password reset ----------------------------------------------------------------------------------------

class ResetScreenTest : public AccountFlowTest {
protected:
    void SetUp() override
    {
        AccountFlowTest::SetUp();
        open("forgotPasswordLink", "forgotPasswordView");
    }
};

TEST_F(ResetScreenTest, ThreeStepsWithTheErrorsOnTheWay)
{
    EXPECT_FALSE(enabled("nextButton"));
    type("resetUsernameField", QStringLiteral("  "));
    type("recoveryCodeField", QStringLiteral("AAAA-1111"));
    // A username of spaces counts as empty. Return shows the error, and the title confirms that
    // the step has not changed.
    enter("recoveryCodeField");
    EXPECT_EQ(textOf(in("errorBannerText")), t("Username and recovery code are required."));
    EXPECT_EQ(textOf(in("stepTitle")), t("Reset Password"));

    // Added to the two spaces already in the field, so it now holds "  reader ", which passes once
    // trimmed.
    type("resetUsernameField", QStringLiteral("reader "));
    tap("nextButton");
    EXPECT_EQ(textOf(in("stepTitle")), t("New Password"));
    // Moving to the next step clears the error of the previous one.
    EXPECT_FALSE(shown("errorBanner"));

    type("newPasswordField", QStringLiteral("short"));
    type("confirmNewPasswordField", QStringLiteral("other"));
    // The new password is too short and the confirmation differs as well; only the length message
    // shows, because it comes first.
    EXPECT_EQ(textOf(in("validationMessage")), t("Password must be at least 8 characters."));
    EXPECT_FALSE(enabled("resetButton"));
    enter("confirmNewPasswordField");
    EXPECT_EQ(textOf(in("errorBannerText")), t("Please fix the errors above."));
    // Nothing has been sent in the whole test: the first step checks only that both fields are
    // filled, and the code goes to the service together with the new password.
    EXPECT_EQ(calls().count(), 0);
}

TEST_F(ResetScreenTest, AFailureStaysOnTheStepAndSuccessLeadsBackToSignIn)
{
    type("resetUsernameField", QStringLiteral(" reader"));
    type("recoveryCodeField", QStringLiteral("AAAA-1111 "));
    tap("nextButton");
    type("newPasswordField", QStringLiteral("password123"));
    type("confirmNewPasswordField", QStringLiteral("password123"));
    tap("resetButton");
    ASSERT_EQ(calls().count(), 1);
    // The name was typed with a space before it and the code with one after; both are sent
    // trimmed.
    EXPECT_EQ(lastSent(), APIEndpoint(APIEndpoint::ForgotPassword { "reader", "AAAA-1111", "password123" }));
    calls().fail(APIError::notFound());
    qml.settle();
    EXPECT_EQ(textOf(in("errorBannerText")), t("User not found."));
    EXPECT_TRUE(enabled("resetButton"));

    // Sends again without typing anything, which shows that the failure kept the entered values.
    tap("resetButton");
    calls().release(envelope({}));
    qml.settle();
    EXPECT_TRUE(shown("resetSuccess"));
    EXPECT_FALSE(shown("errorBanner"));
    tap("backToLoginButton");
    ASSERT_TRUE(qml.waitFor([&] { return onPage("loginView"); }));
    EXPECT_EQ(textOf(in("usernameField")), QString()) << "nothing typed for the reset carries over";

    // Opened again, the reset starts at its first step with empty fields and keeps nothing from
    // the finished one.
    open("forgotPasswordLink", "forgotPasswordView");
    EXPECT_EQ(textOf(in("stepTitle")), t("Reset Password"));
    EXPECT_EQ(textOf(in("resetUsernameField")), QString());
}

// ---- The catalogues ------------------------------------------------------------------------------------------

TEST(AccountCatalogue, EveryLanguageHasTheAccountTextsAndTheNoticeKeysHaveWords)
{
    struct Case {
        const char* language;
        const char* key;
        // False where the translation may equal its key, as with a plain English sentence or
        // "%1.". True where the key is only a label, such as "Username Notice Title", which would
        // reach the reader untranslated if the entry were left without words.
        bool differsFromKey;
    };
    const Case cases[] = {
        { "en", "Username Notice Title", true },
        { "en", "Username Notice Body", true },
        { "en", "Invalid recovery code or username.", false },
        { "zh_Hans", "Username Notice Title", true },
        { "zh_Hans", "Username Notice Body", true },
        { "zh_Hans", "Username must start with a letter and contain only letters, numbers, underscores, dashes, or dots.", true },
        { "zh_Hant", "Username Notice Body", true },
        { "zh_Hant", "Your account is ready. You're already logged in.", true },
        { "zh_Hant", "%1.", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.key);
        AppTranslator translator;
        ASSERT_TRUE(translator.loadLanguage(QString::fromLatin1(c.language)));
        // The account texts have a catalogue of their own for each language, for example
        // account_zh_Hant.qm. Checking the file by name tells a missing catalogue apart from a
        // missing entry.
        EXPECT_TRUE(translator.loadedFiles().contains(QStringLiteral("account_%1.qm").arg(QString::fromLatin1(c.language))));
        // Asks the translator directly without installing it, so Qt cannot fall back to the source
        // text and an entry that is not there shows up as empty.
        const QString text = translator.translate("LoginView", c.key);
        EXPECT_FALSE(text.isEmpty());
        // Compares two truth values, so the test fails both when a text that should differ equals
        // its key and when one that should match it does not.
        EXPECT_EQ(text != QString::fromUtf8(c.key), c.differsFromKey) << text.toStdString();
    }
}

} // namespace

