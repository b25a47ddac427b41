// The three account view models against a real session manager over a gated recording client:
// what is sent, what the reader sees, and what happens while a request is still out.

#include "Morvi_Comic/Account/AuthErrorMessage.h"
#include "Morvi_Comic/Common/ErrorText.h"
#include "Morvi_Comic/Account/ForgotPasswordViewModel.h"
#include "Morvi_Comic/Account/LoginViewModel.h"
#include "Morvi_Comic/Account/RegisterViewModel.h"

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Session/AuthManager.h"
#include "MorviKit/Session/InMemoryKeychainService.h"
#include "fakes/RecordingAPIClient.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace morvi;
using morvi::test::RecordingAPIClient;
using Kind = APIError::Kind;
using Step = ForgotPasswordViewModel::Step;

namespace {

// The compact JSON object becomes the data part of the reply envelope the client expects, so each
// reply helper below only has to list its own fields.
QByteArray envelope(const QJsonObject& data)
{
    return RecordingAPIClient::envelope(QJsonDocument(data).toJson(QJsonDocument::Compact));
}

// First of the two replies a sign-in consumes. completeLogin() follows it with userReply(), and
// swapping the two would hand tokens to the current user request.
QByteArray tokensReply()
{
    return envelope(QJsonObject { { "accessToken", "access-1" }, { "refreshToken", "refresh-1" } });
}

QByteArray userReply(const QString& username = QStringLiteral("reader"))
{
    return envelope(QJsonObject { { "id", "u-1" }, { "displayName", "Reader" }, { "username", username },
        { "bio", "" }, { "avatarUrl", "" }, { "createdAt", "2024-01-01T00:00:00Z" } });
}

QByteArray registerReply(const QStringList& codes)
{
    return envelope(QJsonObject { { "userId", "u-1" }, { "message", "created" },
        { "recoveryCodes", QJsonArray::fromStringList(codes) } });
}

// Looks the text up in the "Morvi" context. translate() gives back the source text when no
// installed translator has it, so without one the expected text is the English literal itself.
QString t(const char* english) { return QCoreApplication::translate("Morvi", english); }

/// What the root gate watches: the hold the registration screen puts on the account flow.
class HoldTarget final : public AccountFlowGate {
public:
    // Keeps only the latest value, so tests read whether the hold is on now, not how often it was
    // set.
    void setAccountFlowHeld(bool value) override { held = value; }
    bool held = false;
};

class RecordingClipboard final : public ClipboardWriter {
public:
    // Appends each write instead of overwriting, so a write of an empty string can be told from no
    // write at all.
    void setText(const QString& text) override { written.append(text); }
    QStringList written;
};

/// A session manager whose requests wait until the test answers them, one at a time.
class AccountFixture : public ::testing::Test {
protected:
    std::shared_ptr<RecordingAPIClient> client = std::make_shared<RecordingAPIClient>();
    InMemoryKeychainService keychain;
    InMemoryUserDefaults defaults;
    // Declared after the keychain, client and defaults it is built from, because members are
    // initialised in declaration order and destroyed in reverse.
    AuthManager manager { keychain, *client, defaults };

    auto& calls() { return client->requestDataCalls; }
    // Counts every request made so far, answered or not: a complete sign-in leaves it at 2.
    qsizetype sent() { return calls().count(); }
    // The first recorded argument of a call is its endpoint, which names the request and carries
    // its values.
    const APIEndpoint& lastSent() { return std::get<0>(calls().lastArguments()); }

    /// Answers the sign-in's two requests (tokens, then the current user).
    void completeLogin()
    {
        // Exactly one request may be waiting, so that the release below answers the login and
        // nothing else. A failed ASSERT returns from this helper only; the calling test still runs
        // on.
        ASSERT_EQ(calls().pendingCount(), 1);
        // Taken before the release, because the tokens set off the next request. After a plain
        // login the count is 1 and the wait is for a second call; after a registration it is 2 and
        // the wait is for a third.
        const qsizetype before = sent();
        calls().release(tokensReply());
        ASSERT_TRUE(calls().waitForCalls(before + 1)) << "the current user was not asked for";
        ASSERT_EQ(calls().pendingCount(), 1);
        // Checks the kind of request before answering it, since a user reply to any other endpoint
        // would make later failures hard to read.
        EXPECT_TRUE(std::holds_alternative<APIEndpoint::CurrentUser>(lastSent().value()));
        calls().release(userReply());
    }
};

// ---- authErrorMessage and the sign-in, for every case of the error -------------------------------

struct ErrorCase {
    // Becomes the suffix of the generated test name, so it must be unique in its table and hold
    // only letters, digits and underscores.
    const char* name;
    APIError error;
    const char* text;
};
// Google Test finds this by argument-dependent lookup and prints the case name on failure; without
// it the parameter would be dumped as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

// AccountFixture already derives from testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class LoginErrorTest : public AccountFixture, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(LoginErrorTest, AFailedSignInShowsTheSharedTextAndFreesTheScreen)
{
    const ErrorCase& c = GetParam();
    // Checks the shared mapping by itself first, so a wrong text can be told apart from a view
    // model that fails to show it.
    EXPECT_EQ(morvi::errorMessage(c.error), t(c.text));

    LoginViewModel vm(&manager);
    vm.setUsername(QStringLiteral("reader"));
    vm.setPassword(QStringLiteral("password123"));
    vm.submit();
    // The request has to be out and unanswered here, otherwise the loading check below would say
    // nothing about the time in between.
    ASSERT_EQ(calls().pendingCount(), 1);
    EXPECT_TRUE(vm.isLoading());
    calls().fail(c.error);

    EXPECT_EQ(vm.errorMessage(), std::optional<QString>(t(c.text)));
    EXPECT_FALSE(vm.isLoading());
    // Both fields survive the failure, so the reader can correct one and try again without
    // retyping the other.
    EXPECT_EQ(vm.username(), QStringLiteral("reader"));
    EXPECT_EQ(vm.password(), QStringLiteral("password123"));
    EXPECT_EQ(manager.stateKind(), AuthState::Kind::Unknown);
}

// Only the kind of error picks the text; the message inside it is not shown. "Wrong password for
// reader" in badRequest still gives "Invalid username or password.", the same line as
// unauthorized. A conflict has no text of its own here, unlike in registration.
INSTANTIATE_TEST_SUITE_P(EveryCase, LoginErrorTest,
    ::testing::Values(
        ErrorCase { "badRequest", APIError::badRequest("Wrong password for reader"), "Invalid username or password." },
        ErrorCase { "conflict", APIError::conflict("taken"), "An unexpected error occurred." },
        ErrorCase { "networkError", APIError::networkError("offline"), "Network error. Please check your connection." },
        ErrorCase { "decodingError", APIError::decodingError("bad"), "An unexpected error occurred." },
        ErrorCase { "unauthorized", APIError::unauthorized(), "Invalid username or password." },
        ErrorCase { "notFound", APIError::notFound(), "An unexpected error occurred." },
        ErrorCase { "tooManyRequests", APIError::tooManyRequests(), "Too many attempts. Please try again later." },
        ErrorCase { "notModified", APIError::notModified(), "An unexpected error occurred." },
        ErrorCase { "serverError", APIError::serverError(), "Something went wrong. Please try again." }),
    [](const auto& info) { return std::string(info.param.name); });

// ---- sign-in ----------------------------------------------------------------------------------------

struct SubmitCase {
    const char* name;
    QString username;
    QString password;
    // Expected result of canSubmit() with the two fields above.
    bool canSubmit;
};
void PrintTo(const SubmitCase& c, std::ostream* os) { *os << c.name; }

class LoginCanSubmitTest : public ::testing::TestWithParam<SubmitCase> {};

TEST_P(LoginCanSubmitTest, BlankUsernameOrEmptyPasswordCannotBeSent)
{
    const SubmitCase& c = GetParam();
    // No session manager is passed, as canSubmit() is worked out here from the two fields alone.
    LoginViewModel vm;
    vm.setUsername(c.username);
    vm.setPassword(c.password);
    EXPECT_EQ(vm.canSubmit(), c.canSubmit);
}

// Spaces, tabs, the no-break space and the ideographic space all count as blank in a username, but
// a line break does not, which differs from QString::trimmed(). The password is tested for being
// empty only, so three spaces can be sent.
INSTANTIATE_TEST_SUITE_P(Fields, LoginCanSubmitTest,
    ::testing::Values(
        SubmitCase { "Empty", "", "", false },
        SubmitCase { "EmptyUsername", "", "password", false },
        SubmitCase { "SpacesAndTabsOnly", " \t  ", "password", false },
        SubmitCase { "NoBreakAndIdeographicSpaces", QString::fromUtf8("\u00a0\u3000"), "password", false },
        SubmitCase { "LineBreakIsNotBlank", "\n", "password", true },
        SubmitCase { "PaddedUsername", "  reader  ", "password", true },
        SubmitCase { "EmptyPassword", "reader", "", false },
        SubmitCase { "PasswordOfSpaces", "reader", "   ", true }),
    [](const auto& info) { return std::string(info.param.name); });

class LoginTest : public AccountFixture {};

TEST_F(LoginTest, SendsTheTrimmedUsernameAndThePasswordAsTypedThenSignsIn)
{
    LoginViewModel vm(&manager);
    // Padding on both fields shows that they are treated differently: it is removed from the
    // username and kept in the password, where spaces are part of the secret.
    vm.setUsername(QStringLiteral(" \treader  "));
    vm.setPassword(QStringLiteral("  pass word  "));
    vm.submit();

    ASSERT_EQ(sent(), 1);
    EXPECT_EQ(lastSent(), APIEndpoint(APIEndpoint::Login { "reader", "  pass word  " }));
    completeLogin();
    EXPECT_EQ(manager.stateKind(), AuthState::Kind::Authenticated);
    // A completed sign-in also records the persist flag in the defaults, next to the tokens that
    // go to the keychain.
    EXPECT_EQ(defaults.value(AuthManager::persistKey), QVariant(true));
    EXPECT_FALSE(vm.isLoading());
    EXPECT_FALSE(vm.hasErrorMessage());
}

TEST_F(LoginTest, BlankInputFromTheKeyboardShowsTheRequiredTextAndSendsNothing)
{
    LoginViewModel vm(&manager);
    vm.setUsername(QStringLiteral("   "));
    vm.setPassword(QStringLiteral("password"));
    // The spy would catch loading going on and off again within submit(), which a look at
    // isLoading() afterwards would miss.
    QSignalSpy loading(&vm, &LoginViewModel::isLoadingChanged);
    // submit() can be called while canSubmit() is false, so it has to check the fields itself and
    // answer with a message.
    vm.submit();
    EXPECT_EQ(sent(), 0);
    EXPECT_EQ(loading.count(), 0);
    EXPECT_EQ(vm.errorMessage(), std::optional<QString>(t("Username and password are required.")));
}

TEST_F(LoginTest, TheErrorStaysWhileEditingAndGoesWhenTheNextAttemptStarts)
{
    LoginViewModel vm(&manager);
    vm.setUsername(QStringLiteral("reader"));
    vm.setPassword(QStringLiteral("wrong"));
    vm.submit();
    calls().fail(APIError::unauthorized());
    ASSERT_TRUE(vm.hasErrorMessage());

    // Editing a field leaves the old message in place; only the next submit() clears it, before
    // any reply has come.
    vm.setPassword(QStringLiteral("right"));
    EXPECT_TRUE(vm.hasErrorMessage());
    vm.submit();
    EXPECT_FALSE(vm.hasErrorMessage());
    EXPECT_TRUE(vm.isLoading());
}

TEST_F(LoginTest, DoneWhileASignInRunsSendsNothingMore)
{
    LoginViewModel vm(&manager);
    vm.setUsername(QStringLiteral("reader"));
    vm.setPassword(QStringLiteral("password"));
    vm.submit();
    // The first request is still unanswered, so this second call must be dropped. Otherwise two
    // logins would be pending and completeLogin() would stop at its first check.
    vm.submit();
    EXPECT_EQ(sent(), 1);
    completeLogin();
    EXPECT_EQ(sent(), 2); // the login and the current user, nothing else
}

TEST_F(LoginTest, ASecureStoreFailureShowsItsOwnDescription)
{
    // Only saving fails: both server replies below are good, so the error shown can come from
    // nothing but the keychain.
    keychain.failOn(InMemoryKeychainService::Operation::Save, -25299);
    LoginViewModel vm(&manager);
    vm.setUsername(QStringLiteral("reader"));
    vm.setPassword(QStringLiteral("password"));
    vm.submit();
    calls().release(tokensReply());
    calls().release(userReply()); // the user is known before anything is stored
    ASSERT_TRUE(vm.hasErrorMessage());
    // Its cause in words, never the store's bare number.
    EXPECT_FALSE(vm.errorMessage()->contains(QStringLiteral("25299"))) << vm.errorMessage()->toStdString();
    EXPECT_TRUE(vm.errorMessage()->contains(QStringLiteral("secure storage"), Qt::CaseInsensitive))
        << vm.errorMessage()->toStdString();
    EXPECT_FALSE(vm.isLoading());
}

TEST_F(LoginTest, AViewModelGoneBeforeTheReplyIsLeftAlone)
{
    auto vm = std::make_unique<LoginViewModel>(&manager);
    vm->setUsername(QStringLiteral("reader"));
    vm->setPassword(QStringLiteral("password"));
    vm->submit();
    // Destroys the view model while its login is still out. The manager lives on in the fixture
    // and has to finish the sign-in without calling back into the deleted object.
    vm.reset();
    completeLogin();
    EXPECT_EQ(manager.stateKind(), AuthState::Kind::Authenticated);
}

// ---- registration: validation ------------------------------------------------------------------------

struct FormCase {
    // The defaults make a valid form. A case changes as little as it can, so the message it
    // expects can only come from the field it changed.
    const char* name;
    QString username = QStringLiteral("reader_1");
    QString displayName = QStringLiteral("Reader");
    QString password = QStringLiteral("password123");
    std::optional<QString> confirm; // the password unless given
    const char* message = nullptr;  // the one line shown; none when null
};
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

// Starting point for the helpers below: a valid form with a name and an expected message, where
// null means that no message is shown.
FormCase form(const char* name, const char* message)
{
    FormCase c;
    c.name = name;
    c.message = message;
    return c;
}
FormCase username(const char* name, const QString& value, const char* message)
{
    FormCase c = form(name, message);
    c.username = value;
    return c;
}
FormCase displayName(const char* name, const QString& value, const char* message)
{
    FormCase c = form(name, message);
    c.displayName = value;
    return c;
}
// Leaves confirm unset, so the test repeats the new password in the confirmation and no mismatch
// message can get in the way.
FormCase password(const char* name, const QString& value, const char* message)
{
    FormCase c = form(name, message);
    c.password = value;
    return c;
}

// These source texts go through t() before they are compared, so they must match the looked-up
// texts letter for letter. The password reset tests reuse the two password lines.
const char* const kShort = "Username must be at least 3 characters.";
const char* const kLong = "Username must be at most 30 characters.";
const char* const kPattern
    = "Username must start with a letter and contain only letters, numbers, underscores, dashes, or dots.";
const char* const kNameShort = "Display name must be at least 2 characters.";
const char* const kNameLong = "Display name must be at most 20 characters.";
const char* const kPasswordShort = "Password must be at least 8 characters.";
const char* const kMismatch = "Passwords do not match.";

// One character outside the basic plane, so it takes two UTF-16 units in a QString.
const QString kThumb = QString::fromUtf8("\U0001F44D");
// Three emoji joined by two zero-width joiners: one character to the reader, but 2+1+2+1+2 = 8
// units in a QString.
const QString kFamily = QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467");
const QString kAcute = QString::fromUtf8("e\u0301"); // one character, two units

class RegisterValidationTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(RegisterValidationTest, ShowsOnlyTheFirstMessageAndAllowsSubmitOnlyWithoutOne)
{
    const FormCase& c = GetParam();
    RegisterViewModel vm;
    vm.setUsername(c.username);
    vm.setDisplayName(c.displayName);
    vm.setPassword(c.password);
    // An unset confirmation follows the password; a case that wants a mismatch sets it explicitly.
    vm.setConfirmPassword(c.confirm.value_or(c.password));

    // A null and an empty QString compare equal, so either one counts as showing nothing.
    EXPECT_EQ(vm.validationMessage(), c.message ? t(c.message) : QString());
    EXPECT_EQ(vm.canSubmit(), c.message == nullptr);
}

// Lengths count what the reader sees as characters, not units: "a" plus the thumb is 3 units but 2
// characters, so too short. Length is judged before the pattern: 29 letters plus the thumb make 30
// characters and fail on the pattern, while "a" plus 30 thumbs makes 31 and fails on length.
// Spaces and tabs around a username are ignored, a line break is not.
INSTANTIATE_TEST_SUITE_P(Rules, RegisterValidationTest,
    ::testing::Values(
        form("Valid", nullptr),
        username("UsernameOfTwoLetters", "ab", kShort),
        username("UsernameOfTwoCharactersInThreeUnits", "a" + kThumb, kShort),
        username("UsernameOfTwoCharactersWithCombiningMarks", kAcute + kAcute, kShort),
        username("UsernameOfThreeLetters", "abc", nullptr),
        username("UsernameOfThreeCharactersWithAnEmoji", "ab" + kFamily, kPattern),
        username("UsernameOfThirtyLetters", "a" + QString(29, u'b'), nullptr),
        username("UsernameOfThirtyCharactersInThirtyOneUnits", QString(29, u'a') + kThumb, kPattern),
        username("UsernameOfThirtyCharactersWithCombiningMarks", "a" + kAcute.repeated(29), kPattern),
        username("UsernameOfThirtyOneLetters", "a" + QString(30, u'b'), kLong),
        username("UsernameOfThirtyOneEmoji", "a" + kThumb.repeated(30), kLong),
        username("LeadingDigit", "1reader", kPattern),
        username("InnerSpace", "read er", kPattern),
        username("TrailingLineBreak", "reader\n", kPattern),
        username("SpacesAndTabsAround", " \treader\t ", nullptr),
        username("DotsDashesUnderscores", "a.b-c_d", nullptr),
        displayName("DisplayNameOfOneCharacter", " R ", kNameShort),
        displayName("DisplayNameOfOneCombinedCharacter", kAcute, kNameShort),
        displayName("DisplayNameOfTwoEmoji", kFamily + kThumb, nullptr),
        displayName("DisplayNameOfTwenty", QString(20, u'R'), nullptr),
        displayName("DisplayNameOfTwentyOne", QString(21, u'R'), kNameLong),
        password("PasswordOfSevenCharactersInEightUnits", "abcdef" + kThumb, kPasswordShort),
        password("PasswordOfEightSpaces", QString(8, u' '), nullptr),
        [] {
            // The confirmation is compared as typed, so one trailing space is a mismatch. Trimming
            // it would accept a password the reader did not repeat.
            FormCase c = form("ConfirmationWithATrailingSpace", kMismatch);
            c.confirm = QStringLiteral("password123 ");
            return c;
        }(),
        [] {
            // Breaks two rules at once: a username of 2 characters and a password of 5. Only the
            // username line may show, as it comes first.
            FormCase c = username("OnlyTheUsernameMessageWhenPasswordIsAlsoShort", "ab", kShort);
            c.password = QStringLiteral("short");
            return c;
        }()),
    [](const auto& info) { return std::string(info.param.name); });

// The exception to the rule tested above: without a message the form is normally submittable, but
// an untouched form stays quiet and still cannot be sent. canSubmit() therefore cannot be reduced
// to an empty validationMessage().
TEST(RegisterValidation, AnEmptyFormCannotBeSubmittedThoughItShowsNothing)
{
    RegisterViewModel vm;
    EXPECT_EQ(vm.validationMessage(), QString());
    EXPECT_FALSE(vm.canSubmit());
}

// ---- registration: the requests -----------------------------------------------------------------------

class RegisterTest : public AccountFixture {
protected:
    RegisterTest()
    {
        vm.setGate(&hold);
        vm.setClipboard(&clipboard);
        // Valid fields with padding, so the requests show the trimming while the fields themselves
        // can be checked for what was typed.
        vm.setUsername(QStringLiteral("  reader_1 "));
        vm.setDisplayName(QStringLiteral("\tReader "));
        vm.setPassword(QStringLiteral("password123"));
        vm.setConfirmPassword(QStringLiteral("password123"));
    }

    HoldTarget hold;
    RecordingClipboard clipboard;
    // Declared last and so destroyed first: the view model lets go of the hold when it is
    // destroyed, and the gate it points to must still exist then.
    RegisterViewModel vm { &manager };
};

TEST_F(RegisterTest, KeepsTheCodesOnScreenAfterSigningInUntilTheReaderContinues)
{
    bool heldWhenAuthenticated = false;
    // Samples the hold at the moment the state changes. A hold set only afterwards would pass a
    // check at the end of the test, yet leave a gap in which the codes could be swept off the
    // screen.
    QObject::connect(&manager, &AuthManager::stateChanged, &vm, [&] { heldWhenAuthenticated = hold.held; });

    vm.submit();
    ASSERT_EQ(sent(), 1);
    EXPECT_EQ(lastSent(), APIEndpoint(APIEndpoint::Register { "reader_1", "password123", "Reader" }));
    EXPECT_TRUE(vm.isLoading());

    // The reader edits the fields while the account is being created.
    vm.setUsername(QStringLiteral("someone_else"));
    // Neither edit may reach the login sent next; it has to use the values the account was created
    // with.
    vm.setPassword(QStringLiteral("different-password"));
    calls().release(registerReply({ "AAAA-1111", "BBBB-2222", "CCCC-3333" }));

    // The codes appear as soon as the account exists, before the sign-in that follows has been
    // answered.
    EXPECT_EQ(vm.recoveryCodes(), std::optional<QStringList>({ "AAAA-1111", "BBBB-2222", "CCCC-3333" }));
    EXPECT_TRUE(hold.held);
    EXPECT_TRUE(vm.isLoading());
    ASSERT_EQ(sent(), 2);
    // Sent by the registration reply itself, with "reader_1" and "password123" rather than the
    // edited "someone_else" and "different-password".
    EXPECT_EQ(lastSent(), APIEndpoint(APIEndpoint::Login { "reader_1", "password123" }));

    completeLogin();
    EXPECT_EQ(manager.stateKind(), AuthState::Kind::Authenticated);
    EXPECT_TRUE(heldWhenAuthenticated);
    EXPECT_TRUE(vm.isSignedIn());
    EXPECT_FALSE(vm.isLoading());
    EXPECT_FALSE(vm.hasErrorMessage());
    // Being signed in does not release the hold; here only continueToApp() does.
    EXPECT_TRUE(hold.held) << "the codes must stay until the reader continues";

    vm.copyAllCodes();
    // One write for all the codes, joined by line breaks with none after the last.
    EXPECT_EQ(clipboard.written, QStringList { "AAAA-1111\nBBBB-2222\nCCCC-3333" });

    vm.continueToApp();
    EXPECT_FALSE(hold.held);
}

TEST_F(RegisterTest, AFailedSignInAfterRegistrationKeepsTheCodesAndShowsItsError)
{
    vm.submit();
    calls().release(registerReply({ "AAAA-1111" }));
    // Answers the login that the registration reply set off, so the account exists but the session
    // does not.
    calls().fail(APIError::networkError("offline"));

    EXPECT_TRUE(vm.hasRecoveryCodes());
    EXPECT_FALSE(vm.isSignedIn());
    EXPECT_FALSE(vm.isLoading());
    EXPECT_EQ(vm.errorMessage(), std::optional<QString>(t("Network error. Please check your connection.")));
    EXPECT_NE(manager.stateKind(), AuthState::Kind::Authenticated);

    // Another Done cannot register the same account twice.
    vm.submit();
    // Still the registration and the failed login; the third submit() added nothing.
    EXPECT_EQ(sent(), 2);

    // The way out when the sign-in failed: leave() drops the hold without a session.
    vm.leave();
    EXPECT_FALSE(hold.held);
}

struct RefusalCase {
    const char* name;
    APIError error;
    const char* text;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// Reuses the filled form and the gate of RegisterTest, so a refused case starts from the same
// valid input as a successful one.
class RegisterRefusalTest : public RegisterTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RegisterRefusalTest, ARefusedRegistrationKeepsTheFormAndShowsWhy)
{
    const RefusalCase& c = GetParam();
    vm.submit();
    calls().fail(c.error);
    EXPECT_EQ(vm.errorMessage(), std::optional<QString>(t(c.text)));
    EXPECT_FALSE(vm.hasRecoveryCodes());
    EXPECT_FALSE(vm.isLoading());
    // The hold belongs to the codes screen, which a refused registration never reaches.
    EXPECT_FALSE(hold.held);
    // The field still shows the padding, as only the value sent is trimmed.
    EXPECT_EQ(vm.username(), QStringLiteral("  reader_1 "));
    // No login may follow, since there is no account to sign in to.
    EXPECT_EQ(sent(), 1);
}

// A conflict gets a text of its own here, where sign-in shows the general one; the other two read
// the same as in sign-in.
INSTANTIATE_TEST_SUITE_P(Refusals, RegisterRefusalTest,
    ::testing::Values(
        RefusalCase { "Conflict409", APIError::conflict("exists"), "Username is already taken." },
        RefusalCase { "TooManyRequests429", APIError::tooManyRequests(), "Too many attempts. Please try again later." },
        RefusalCase { "BadRequest400", APIError::badRequest("no"), "Invalid username or password." }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegisterTest, DoneWithAnInvalidFormOrWhileRegisteringSendsNothing)
{
    // One character short of "password123", so the form is invalid because of the mismatch alone.
    vm.setConfirmPassword(QStringLiteral("password12"));
    vm.submit();
    EXPECT_EQ(sent(), 0);
    EXPECT_EQ(vm.errorMessage(), std::optional<QString>(t("Please fix the errors above.")));
    EXPECT_FALSE(vm.isLoading());

    vm.setConfirmPassword(QStringLiteral("password123"));
    vm.submit();
    // Dropped because the registration is still unanswered; a second one would ask for the same
    // account again.
    vm.submit();
    EXPECT_EQ(sent(), 1);
    EXPECT_FALSE(vm.hasErrorMessage());
}

TEST_F(RegisterTest, NoCodesStillShowTheCodesScreenAndCopyNothing)
{
    vm.submit();
    calls().release(registerReply({}));
    // An empty list is not the same as no value: a list, even an empty one, means the account was
    // created and the codes screen is up.
    EXPECT_EQ(vm.recoveryCodes(), std::optional<QStringList>(QStringList()));
    vm.copyAllCodes();
    // Copying still writes once, an empty string, so the list holds one empty entry rather than
    // none.
    EXPECT_EQ(clipboard.written, QStringList { QString() });
}

TEST_F(RegisterTest, LeavingTheScreenReleasesTheHold)
{
    // A view model of its own, as the test has to destroy it halfway, which it cannot do with the
    // fixture's member. Both report to the same gate.
    auto leaving = std::make_unique<RegisterViewModel>(&manager);
    leaving->setGate(&hold);
    leaving->setUsername(QStringLiteral("reader_2"));
    leaving->setDisplayName(QStringLiteral("Reader"));
    leaving->setPassword(QStringLiteral("password123"));
    leaving->setConfirmPassword(QStringLiteral("password123"));
    leaving->submit();
    // This reply raises the hold and also sends the login, which is still pending when the view
    // model goes.
    calls().release(registerReply({ "AAAA-1111" }));
    ASSERT_TRUE(hold.held);
    // Destruction alone must release the hold, without leave() or continueToApp(); a hold left
    // behind would have no owner to drop it.
    leaving.reset();
    EXPECT_FALSE(hold.held);
    completeLogin(); // the reply of the sign-in still arrives, with nobody to tell
}

// ---- password reset -------------------------------------------------------------------------------------

class ForgotPasswordTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so vm is ready although it is declared
    // further down.
    ForgotPasswordTest()
    {
        vm.setUsername(QStringLiteral(" \treader "));
        vm.setRecoveryCode(QStringLiteral("  AAAA-1111\t"));
    }

    // Takes the reset to its second step with both password fields equal. The default password
    // starts with a space, to show that it is not trimmed.
    void toNewPassword(const QString& password = QStringLiteral(" new-pass1"))
    {
        vm.proceedToNewPassword();
        ASSERT_EQ(vm.step(), Step::EnterNewPassword);
        vm.setNewPassword(password);
        vm.setConfirmNewPassword(password);
    }

    std::shared_ptr<RecordingAPIClient> client = std::make_shared<RecordingAPIClient>();
    // Built from the client directly, with no session manager, so the client must be declared
    // before it.
    ForgotPasswordViewModel vm { client };
};

TEST_F(ForgotPasswordTest, BlankCredentialsStayOnTheFirstStepWithTheRequiredText)
{
    // Only the username is blank, the recovery code from the constructor is still there, so one
    // missing field is enough to stop the step.
    vm.setUsername(QStringLiteral("   "));
    EXPECT_FALSE(vm.canProceed());
    vm.proceedToNewPassword();
    EXPECT_EQ(vm.step(), Step::EnterCredentials);
    EXPECT_EQ(vm.errorMessage(), std::optional<QString>(t("Username and recovery code are required.")));

    vm.setUsername(QStringLiteral("reader"));
    EXPECT_TRUE(vm.canProceed());
    vm.proceedToNewPassword();
    EXPECT_EQ(vm.step(), Step::EnterNewPassword);
    EXPECT_FALSE(vm.hasErrorMessage());
    // Moving to the second step is purely local: the code is not checked with the server until the
    // reset is sent.
    EXPECT_EQ(client->requestDataCalls.count(), 0);
}

TEST_F(ForgotPasswordTest, NewPasswordRules)
{
    struct Case {
        const char* name;
        QString password;
        QString confirm;
        const char* message;
        // Kept apart from the message, because two empty fields show nothing and still cannot be
        // sent.
        bool canReset;
    };
    // The length is checked before the match, so "short" against "other" reports the length. An
    // empty password skips the length rule and reports the mismatch instead. "abcdef" plus the
    // thumb is 8 units but 7 characters, and so too short.
    const Case cases[] = {
        { "SevenCharacters", "abcdef" + kThumb, "abcdef" + kThumb, kPasswordShort, false },
        { "EightCharacters", "abcdefgh", "abcdefgh", nullptr, true },
        { "EmptyWithAConfirmation", "", "abcdefgh", kMismatch, false },
        { "ShortAndDifferent", "short", "other", kPasswordShort, false },
        { "ConfirmationWithATrailingSpace", "abcdefgh", "abcdefgh ", kMismatch, false },
        { "BothEmpty", "", "", nullptr, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both fields are set in every round, so nothing carries over from the previous case in
        // the shared view model.
        vm.setNewPassword(c.password);
        vm.setConfirmNewPassword(c.confirm);
        EXPECT_EQ(vm.validationMessage(), c.message ? t(c.message) : QString());
        EXPECT_EQ(vm.canReset(), c.canReset);
    }
}

TEST_F(ForgotPasswordTest, SendsTrimmedCredentialsAndThePasswordAsTypedThenSucceeds)
{
    toNewPassword();
    // Holds the reply back, so that loading and the second submit can be checked while the request
    // is out.
    client->requestDataCalls.gate();
    vm.submitReset();
    ASSERT_EQ(client->requestDataCalls.count(), 1);
    const APIEndpoint sent = std::get<0>(client->requestDataCalls.lastArguments());
    EXPECT_EQ(sent, APIEndpoint(APIEndpoint::ForgotPassword { "reader", "AAAA-1111", " new-pass1" }));
    // Checks the JSON body as well as the endpoint, since the field names are what the server
    // reads.
    EXPECT_EQ(sent.body(), std::optional<QJsonObject>(QJsonObject {
                               { "username", "reader" }, { "recoveryCode", "AAAA-1111" }, { "newPassword", " new-pass1" } }));
    EXPECT_TRUE(vm.isLoading());

    vm.submitReset(); // Done again while the request runs
    EXPECT_EQ(client->requestDataCalls.count(), 1);

    // Empty data is enough for success; data that is null counts as a failure, as the NullData
    // case below shows.
    client->requestDataCalls.release(envelope(QJsonObject {}));
    EXPECT_EQ(vm.step(), Step::Success);
    EXPECT_FALSE(vm.isLoading());
    EXPECT_EQ(vm.username(), QStringLiteral(" \treader ")) << "fields keep what was typed";
}

TEST_F(ForgotPasswordTest, InvalidInputFromTheKeyboardSendsNothing)
{
    toNewPassword(QStringLiteral("short"));
    // submitReset() checks the rules itself, like submit() on the other two screens, and keeps
    // "short" from being sent.
    vm.submitReset();
    EXPECT_EQ(client->requestDataCalls.count(), 0);
    EXPECT_EQ(vm.errorMessage(), std::optional<QString>(t("Please fix the errors above.")));
}

struct ResetFailure {
    const char* name;
    std::optional<APIError> error; // none: the reply carries no data
    const char* text;
};
void PrintTo(const ResetFailure& c, std::ostream* os) { *os << c.name; }

class ForgotPasswordFailureTest : public ForgotPasswordTest, public ::testing::WithParamInterface<ResetFailure> {};

TEST_P(ForgotPasswordFailureTest, StaysOnTheNewPasswordStepWithTheText)
{
    const ResetFailure& c = GetParam();
    toNewPassword();
    // The outcome is set up before submitReset(), which then finishes within the call, so the
    // checks can follow directly.
    if (c.error)
        client->requestDataCalls.failWith(*c.error);
    else
        client->requestDataCalls.answer(RecordingAPIClient::envelope("null"));
    vm.submitReset();

    EXPECT_EQ(vm.step(), Step::EnterNewPassword);
    EXPECT_EQ(vm.errorMessage(), std::optional<QString>(t(c.text)));
    EXPECT_FALSE(vm.isLoading());
    // The fields are kept and loading is over, so the reader can send the reset again from the
    // same step.
    EXPECT_TRUE(vm.canReset());
}

// Bad request and not found get texts that fit a reset, while the other errors read as they do in
// sign-in. A reply with null data is no success even though the request itself went through.
INSTANTIATE_TEST_SUITE_P(Replies, ForgotPasswordFailureTest,
    ::testing::Values(
        ResetFailure { "BadRequest400", APIError::badRequest("Invalid recovery code"), "Invalid recovery code or username." },
        ResetFailure { "NotFound404", APIError::notFound(), "User not found." },
        ResetFailure { "Unauthorized401", APIError::unauthorized(), "Invalid username or password." },
        ResetFailure { "NullData", std::nullopt, "An unexpected error occurred." },
        ResetFailure { "TooManyRequests429", APIError::tooManyRequests(), "Too many attempts. Please try again later." }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

