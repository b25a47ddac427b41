// The root gate over the app's own objects (a scripted client and in-memory stores): what the
// window shows for each session and update state, the optional-update sheet, the download link,
// the scene phase, and the account flow's hold.

#include "MorviKit/Engagement/EngagementTracker.h"
#include "MorviUI/UrlOpener.h"
#include "Morvi_Comic/App/AppRouter.h"
#include "ShellTestSupport.h"
#include "support/Await.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>

using namespace morvi;
using namespace morvi::test;
using Content = RootViewModel::Content;
using Answer = ScriptedApi::Answer;
using Phase = ScenePhaseSource::Phase;

namespace {

// Runs the event loop until the condition holds or three seconds have passed. A timeout is not a
// failure by itself: it comes back as false, so callers wrap the call in an assertion.
bool settleUntil(const std::function<bool()>& condition)
{
    const QDeadlineTimer deadline(3000);
    // The condition is tried before any event is handled, so one that already holds returns
    // without running the loop. Each pass handles events for at most about 10 ms before the
    // condition is tried again.
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more after the loop, so a condition met by the last batch of events still counts.
    // It can therefore run twice in a row and must bear repeating.
    return condition();
}

/// Signs in from scratch (as the account flow does) and waits for the main interface.
void signIn(Shell& shell, const QString& userId)
{
    // Both answers have to be queued before login is called, since the sign-in asks for them in
    // turn. With userId "u2" the tokens are "a-u2" and "r-u2", and the user who comes back is u2.
    shell.api->queue(QStringLiteral("/auth/login"),
        Answer::data(QJsonObject { { "accessToken", "a-" + userId }, { "refreshToken", "r-" + userId } }));
    shell.api->queue(kMePath, Answer::data(userJson(userId)));
    // The name and password do not choose the account here; the queued user answer does. Waiting
    // for the login to finish lets callers check the gate straight afterwards.
    test::await(shell.auth().login(QStringLiteral("reader"), QStringLiteral("secret"), true));
}

/// A shell that restored a stored session and shows the main interface.
struct SignedInShell : Shell {
    // The update answer defaults to a failed check, which leaves the main interface alone, so
    // tests about other things need not mention updates. Passing a held answer keeps the check
    // open until the test releases it.
    explicit SignedInShell(Answer updateAnswer = Answer::fail(APIError::notFound()))
        : Shell(true)
    {
        api->queue(kMePath, Answer::data(userJson(QStringLiteral("u1"))));
        api->queue(kUpdatePath, std::move(updateAnswer));
        root->start();
        // This waits only for the gate to leave Loading. The update check may still be open when
        // the constructor ends, so tests that depend on its result settle on that themselves.
        EXPECT_TRUE(settleUntil([this] { return root->content() != Content::Loading; }));
        EXPECT_EQ(auth().stateKind(), AuthState::Kind::Authenticated);
    }
};

TEST(RootGate, NoStoredSessionShowsLoadingThenTheAccountFlowWithoutAskingTheService)
{
    Shell shell;
    EXPECT_EQ(shell.root->content(), Content::Loading);
    shell.root->start();
    ASSERT_TRUE(settleUntil([&] { return shell.root->content() == Content::AccountFlow; }));
    // No answers are scripted and no request goes out: with nothing stored, the gate decides
    // without the network.
    EXPECT_TRUE(shell.api->sent.isEmpty()) << shell.api->sent.join(u' ').toStdString();
    EXPECT_EQ(shell.root->router(), nullptr);
    EXPECT_FALSE(shell.context->hasEngagementTracker()) << "outside the main interface the environment is empty";
    EXPECT_FALSE(shell.context->hasReadingHistoryService());
    EXPECT_FALSE(shell.root->secureStoreUnavailable());
}

TEST(RootGate, AStoredSessionShowsLoadingThenTheMainInterfaceOnHomeAndChecksForUpdatesOnce)
{
    Shell shell(true);
    shell.api->queue(kMePath, Answer::held());
    shell.root->start();
    // The second start is deliberate. It must add neither another restore nor, further down,
    // another update check.
    shell.root->start();
    ASSERT_EQ(shell.api->heldCount(), 1) << "the session is restored once";
    EXPECT_EQ(shell.root->content(), Content::Loading);

    // Attached while the gate is still on Loading, so the one change counted below is the step
    // from Loading to Main.
    QSignalSpy contentChanged(shell.root.get(), &RootViewModel::contentChanged);
    ASSERT_TRUE(shell.api->release(Answer::data(userJson(QStringLiteral("u1")))));
    // Waiting for the update state rather than for Main means the check has ended by the time its
    // requests are counted and the sheet is found absent.
    ASSERT_TRUE(settleUntil([&] { return shell.update->stateKind() == AppUpdateState::Kind::NoUpdate; }));
    EXPECT_EQ(shell.root->content(), Content::Main);
    EXPECT_EQ(contentChanged.count(), 1);
    ASSERT_NE(shell.root->router(), nullptr);
    EXPECT_EQ(shell.root->router()->selectedTab(), AppTab::Home);
    EXPECT_FALSE(shell.root->router()->showProfile());
    EXPECT_EQ(shell.api->count(kUpdatePath), 1);
    EXPECT_EQ(shell.context->engagementTracker(), &shell.container->engagementTracker());
    EXPECT_EQ(shell.context->readingHistoryService(), shell.container->readingHistoryService());
    EXPECT_FALSE(shell.root->showOptionalUpdate()) << "a failed check shows nothing";
}

TEST(RootGate, ASameUserRefreshKeepsTheMainInterfaceAndANewSignInBuildsItAnew)
{
    SignedInShell shell;
    // The router's address and its selected tab are both remembered. A rebuilt main interface
    // would start on Home, so finding Library still selected shows that the old one was kept.
    AppRouter* first = shell.root->router();
    first->selectTab(AppTab::Library);
    QSignalSpy contentChanged(shell.root.get(), &RootViewModel::contentChanged);
    QSignalSpy routerChanged(shell.root.get(), &RootViewModel::routerChanged);

    // Becoming active refreshes the user; the same id with other details is the same session.
    shell.api->queue(kMePath, Answer::data(userJson(QStringLiteral("u1"), QStringLiteral("Renamed"))));
    shell.root->handleScenePhase(Phase::Active);
    // The new name is the sign that the refresh has arrived. Without this wait, the zero signal
    // counts below could simply mean that nothing had happened yet.
    ASSERT_TRUE(settleUntil([&] { return shell.auth().currentUserDisplayName() == QStringLiteral("Renamed"); }));
    EXPECT_EQ(shell.root->router(), first);
    EXPECT_EQ(first->selectedTab(), AppTab::Library);
    EXPECT_EQ(contentChanged.count(), 0);
    EXPECT_EQ(routerChanged.count(), 0);

    // Signed out and in again: a fresh main interface on home; the check is not repeated.
    test::await(shell.auth().logout());
    EXPECT_EQ(shell.root->content(), Content::AccountFlow);
    EXPECT_FALSE(shell.context->hasEngagementTracker());
    signIn(shell, QStringLiteral("u2"));
    EXPECT_EQ(shell.root->content(), Content::Main);
    ASSERT_NE(shell.root->router(), nullptr);
    EXPECT_EQ(shell.root->router()->selectedTab(), AppTab::Home);
    EXPECT_TRUE(shell.context->hasEngagementTracker());
    // The one request is from the first main interface; the second, built for u2, asked nothing.
    EXPECT_EQ(shell.api->count(kUpdatePath), 1);
}

TEST(RootGate, AForcedUpdateReplacesTheMainInterfaceForTheRestOfTheProcess)
{
    // The check is held so that the main interface appears first and the profile can be opened on
    // it. The forced update then has to replace an interface already in use.
    SignedInShell shell(Answer::held());
    shell.root->router()->openProfile();
    ASSERT_TRUE(shell.api->release(Answer::data(updateJson(true, QStringLiteral("force"),
        { { "versionName", "2.0" }, { "downloadUrl", "https://get.morvi.invalid/app" } }))));
    ASSERT_TRUE(settleUntil([&] { return shell.root->content() == Content::UpdateRequired; }));
    EXPECT_FALSE(shell.context->hasEngagementTracker());
    EXPECT_EQ(shell.root->updateVersionText(), QStringLiteral("2.0"));
    EXPECT_TRUE(shell.root->updateCanUpdate());
    EXPECT_FALSE(shell.root->showOptionalUpdate());

    // Not even a new sign-in gets past it.
    test::await(shell.auth().logout());
    // Being signed out comes before the forced update: the account flow shows, and the update
    // screen returns only once someone has signed in.
    EXPECT_EQ(shell.root->content(), Content::AccountFlow);
    signIn(shell, QStringLiteral("u1"));
    EXPECT_EQ(shell.root->content(), Content::UpdateRequired);
    // The forced state is remembered from the first answer, so the second sign-in is blocked
    // without asking the service again.
    EXPECT_EQ(shell.api->count(kUpdatePath), 1);
}

TEST(RootGate, AnOptionalUpdateIsOfferedUntilPutOffByLaterOrASwipe)
{
    // Each way of closing gets its own shell, because a dismissal lasts as long as the shell's
    // update state and would hide the sheet from the second pass.
    for (const bool bySwipe : { false, true }) {
        SCOPED_TRACE(bySwipe ? "swipe" : "later");
        SignedInShell shell(Answer::data(updateJson(true, QStringLiteral("optional"), { { "releaseId", "r7" } })));
        ASSERT_TRUE(settleUntil([&] { return shell.root->showOptionalUpdate(); }));
        EXPECT_EQ(shell.root->content(), Content::Main);

        // Attached once the sheet is showing, so a count of one is exactly the change from shown
        // to hidden.
        QSignalSpy sheet(shell.root.get(), &RootViewModel::showOptionalUpdateChanged);
        if (bySwipe)
            shell.root->setOptionalUpdatePresented(false);
        else
            shell.root->later();
        EXPECT_FALSE(shell.root->showOptionalUpdate());
        EXPECT_TRUE(shell.update->optionalDismissed());
        EXPECT_EQ(sheet.count(), 1);

        // Showing the main interface anew does not bring it back in this process.
        test::await(shell.auth().logout());
        signIn(shell, QStringLiteral("u1"));
        EXPECT_EQ(shell.root->content(), Content::Main);
        EXPECT_FALSE(shell.root->showOptionalUpdate());
    }
}

// Takes the place of the system's URL handling: it records each address in its encoded form and
// reports success, so nothing really opens.
class RecordingUrlHandler final : public UrlHandler {
public:
    bool openUrl(const QUrl& url) override
    {
        opened.append(url.toString(QUrl::FullyEncoded));
        return true;
    }
    QStringList opened;
};

TEST(RootGate, UpdateOpensATrimmedWebAddressAndNothingElse)
{
    const struct {
        const char* name;
        QJsonValue downloadUrl; // undefined: absent
        const char* opened;     // null: nothing opened
    } cases[] = {
        { "plain", QStringLiteral("https://get.morvi.invalid/app"), "https://get.morvi.invalid/app" },
        { "surrounding_spaces_and_newline", QStringLiteral("  https://get.morvi.invalid/app\n"), "https://get.morvi.invalid/app" },
        { "absent", QJsonValue(QJsonValue::Undefined), nullptr },
        { "empty", QStringLiteral(""), nullptr },
        { "only_spaces", QStringLiteral("   "), nullptr },
        { "not_a_web_address", QStringLiteral("javascript:alert(1)"), nullptr },
        { "local_file", QStringLiteral("file:///etc/passwd"), nullptr },
        { "custom_scheme", QStringLiteral("morvi-comic://update"), nullptr },
    };
    RecordingUrlHandler handler;
    UrlOpener::instance()->setHandler(&handler);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        handler.opened.clear();
        QJsonObject extra;
        // An undefined value means the key is left out of the answer altogether, which keeps the
        // "absent" case apart from the "empty" one, where the key is there with no text.
        if (!c.downloadUrl.isUndefined())
            extra.insert(QStringLiteral("downloadUrl"), c.downloadUrl);
        SignedInShell shell(Answer::data(updateJson(true, QStringLiteral("force"), extra)));
        ASSERT_TRUE(settleUntil([&] { return shell.root->content() == Content::UpdateRequired; }));
        shell.root->openUpdate();
        // Comparing whole lists also catches an address opened twice. A null expectation becomes
        // an empty list, so the refused cases must reach the handler with nothing at all.
        EXPECT_EQ(handler.opened, c.opened ? QStringList { QString::fromLatin1(c.opened) } : QStringList());
        EXPECT_EQ(shell.root->content(), Content::UpdateRequired) << "the screen does not change";
    }
    UrlOpener::instance()->setHandler(nullptr);
}

// Every field but the id is fixed, so two events made here differ only by their ids.
EngagementEvent pageEvent(const QString& id)
{
    EngagementEvent event;
    event.eventId = id;
    event.sessionId = QStringLiteral("S1");
    event.comicId = QStringLiteral("c1");
    event.episodeId = QStringLiteral("e1");
    event.pageIndex = 0;
    event.clientTsMs = 1700000000000;
    return event;
}

TEST(RootGate, ScenePhaseRefreshesWhenActiveAndSendsQueuedEventsInTheBackground)
{
    // Signed out: becoming active asks nothing.
    Shell signedOut;
    signedOut.root->start();
    ASSERT_TRUE(settleUntil([&] { return signedOut.root->content() == Content::AccountFlow; }));
    signedOut.root->handleScenePhase(Phase::Active);
    signedOut.root->handleScenePhase(Phase::Inactive);
    // Gives a request that was wrongly started the chance to go out before the list is checked for
    // being empty.
    QCoreApplication::processEvents();
    EXPECT_TRUE(signedOut.api->sent.isEmpty());

    SignedInShell shell;
    // The restore and the update check have already been sent by now. Remembering the length lets
    // the later comparison look only at what the scene phases caused.
    const qsizetype before = shell.api->sent.size();
    shell.api->queue(kMePath, Answer::data(userJson(QStringLiteral("u1"))));
    shell.root->handleScenePhase(Phase::Active);
    // Two in all: one from restoring the session, one from becoming active.
    ASSERT_TRUE(settleUntil([&] { return shell.api->count(kMePath) == 2; }));

    // Two queued events go out at once, without waiting for the tracker's quiet period.
    shell.container->engagementTracker().enqueue(pageEvent(QStringLiteral("E1")));
    shell.container->engagementTracker().enqueue(pageEvent(QStringLiteral("E2")));
    // Held so that the send stays in flight, which the waiting part below needs.
    shell.api->queue(kEventsPath, Answer::held());
    shell.root->handleScenePhase(Phase::Inactive);
    // Inactive alone sends nothing; the queue is emptied only on the step to Background.
    EXPECT_EQ(shell.api->count(kEventsPath), 0);
    shell.root->handleScenePhase(Phase::Background);
    // Checked without settling: the request is out by the time the phase handler returns, and both
    // events share it.
    ASSERT_EQ(shell.api->count(kEventsPath), 1);
    EXPECT_EQ(shell.root->backgroundWorkInFlight(), 1);
    EXPECT_EQ(shell.api->sent.mid(before), (QStringList { kMePath, kEventsPath }));

    // Quitting waits for the send, but only so long.
    QElapsedTimer waited;
    waited.start();
    shell.root->finishBackgroundWork(std::chrono::milliseconds(50));
    // The answer is still held, so the wait can only end by its 50 ms limit. The lower bound of 40
    // leaves room for timer granularity.
    EXPECT_GE(waited.elapsed(), 40);
    // Giving up the wait does not abandon the send. It stays counted until its answer arrives, and
    // then the count falls to zero.
    EXPECT_GT(shell.root->backgroundWorkInFlight(), 0);
    ASSERT_TRUE(shell.api->release(Answer::data(QJsonObject { { "accepted", 2 } })));
    ASSERT_TRUE(settleUntil([&] { return shell.root->backgroundWorkInFlight() == 0; }));
}

TEST(RootGate, TheAccountFlowHoldsTheGateUntilItLetsGo)
{
    Shell shell;
    shell.root->start();
    ASSERT_TRUE(settleUntil([&] { return shell.root->content() == Content::AccountFlow; }));
    // The hold must be in place before the sign-in, or the gate would move to the main interface
    // as soon as the user is authenticated.
    shell.context->setAccountFlowHeld(true);
    signIn(shell, QStringLiteral("u9"));
    EXPECT_TRUE(shell.auth().isAuthenticated());
    EXPECT_EQ(shell.root->content(), Content::AccountFlow) << "recovery codes stay on screen";
    // The update check belongs to showing the main interface, not to signing in, so it waits for
    // the hold to end as well.
    EXPECT_EQ(shell.api->count(kUpdatePath), 0);
    shell.context->setAccountFlowHeld(false);
    // No settling here: letting go of the hold moves the gate, and sends the check, within the
    // call itself.
    EXPECT_EQ(shell.root->content(), Content::Main);
    EXPECT_EQ(shell.api->count(kUpdatePath), 1);
}

TEST(RootGate, AnUnreadableSecureStoreIsReportedAndCanBeRetried)
{
    Shell shell;
    // Set before start, which is when the store is first read. The account flow shows just as it
    // does with no stored session, so only the flag tells the two apart.
    shell.keychain->failOn(InMemoryKeychainService::Operation::Read, -25300);
    shell.root->start();
    ASSERT_TRUE(settleUntil([&] { return shell.root->secureStoreUnavailable(); }));
    EXPECT_EQ(shell.root->content(), Content::AccountFlow);

    shell.keychain->clearFailures();
    shell.root->retrySecureStore();
    ASSERT_TRUE(settleUntil([&] { return !shell.root->secureStoreUnavailable(); }));
    // The store can be read again but holds no session, so the retry clears the flag and leaves
    // the account flow where it is.
    EXPECT_EQ(shell.root->content(), Content::AccountFlow);
}

TEST(RootGate, AKeptSessionTheServiceCannotConfirmIsAskedAgainAfterBoundedPausesAndCanBeLeftForAnotherAccount)
{
    HeldSleeps sleeps; // outlives the shell
    Shell shell(true);
    shell.root->setRetrySleep(sleeps.function());
    // Standing answers serve every check in this test. Neither is a refusal of the tokens, so the
    // session is kept and the gate shows Unreachable instead of going to the account flow.
    shell.api->standing(kMePath, Answer::fail(APIError::serverError()));
    shell.api->standing(kRefreshPath, Answer::fail(APIError::networkError(QStringLiteral("down"))));
    shell.root->start();
    ASSERT_TRUE(settleUntil([&] { return shell.root->content() == Content::Unreachable; }));

    // Each pause ends in a check that fails again; the pauses grow, then stay at the bound.
    for (int check = 0; check < 7; ++check) {
        // Exactly one pause may be waiting at a time; two would mean that checks were being
        // scheduled side by side.
        ASSERT_TRUE(settleUntil([&] { return sleeps.waiting() == 1; })) << check;
        const qsizetype asked = shell.api->count(kMePath);
        ASSERT_TRUE(sleeps.pass());
        // Both halves matter: the count shows that the check was sent, and the flag that it has
        // ended, so the next round does not start in the middle of one.
        ASSERT_TRUE(settleUntil([&] { return shell.api->count(kMePath) == asked + 1 && !shell.root->checkingService(); }));
        EXPECT_EQ(shell.root->content(), Content::Unreachable);
    }
    // The first failure asks for one pause and each of the seven failed checks for another: 1 + 7
    // = 8. The eighth is still waiting.
    ASSERT_EQ(sleeps.asked.size(), 8);
    // Sorted order allows equal neighbours, which the pauses need once they reach the bound. The
    // next check rules out pauses that never grow.
    EXPECT_TRUE(std::is_sorted(sleeps.asked.begin(), sleeps.asked.end()));
    EXPECT_LT(sleeps.asked.first(), sleeps.asked.last());
    EXPECT_EQ(sleeps.asked.last(), RootViewModel::maxServiceRetryDelay);

    // The network coming back asks at once, without waiting out the pause.
    const qsizetype beforeNetwork = shell.api->count(kMePath);
    // The eighth pause has not been passed, so the extra request can only come from the network
    // change.
    shell.root->networkChanged();
    ASSERT_TRUE(settleUntil([&] { return shell.api->count(kMePath) == beforeNetwork + 1 && !shell.root->checkingService(); }));

    shell.root->signInWithAnotherAccount();
    EXPECT_EQ(shell.root->content(), Content::AccountFlow);
    EXPECT_TRUE(shell.keychain->item(AuthManager::accessTokenKey).has_value()) << "nothing is deleted";
    EXPECT_TRUE(shell.keychain->item(AuthManager::refreshTokenKey).has_value());
    const qsizetype left = shell.api->count(kMePath);
    // Ends every pause still waiting, so that a check left over from the abandoned session would
    // show itself in the count below.
    while (sleeps.pass()) { }
    QCoreApplication::processEvents();
    EXPECT_EQ(shell.api->count(kMePath), left) << "the account flow is not pulled away by a check";
}

// "Sign in with another account" while the kept session's check is slow: whatever the check's
// answer, when it comes while the reader's own sign-in is on its way, it neither ends that sign-in
// (the service accepted the password: no "Invalid username or password") nor opens the kept
// account; the reader's account is the one signed in, and the only one the main interface shows.
TEST(RootGate, ASlowCheckOfTheKeptSessionNeverDecidesASignInWithAnotherAccount)
{
    const struct {
        const char* check;
        Answer answer;
    } cases[] = {
        { "the check fails", Answer::fail(APIError::serverError()) },
        { "the check holds", Answer::data(userJson(QStringLiteral("kept"))) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.check);
        HeldSleeps sleeps; // outlives the shell
        QStringList mainShownFor; // whose account each showing of the main interface was
        Shell shell(true);
        shell.root->setRetrySleep(sleeps.function());
        // Queued rather than standing, so it is used up by the first check, and the retry below
        // meets the held answer instead.
        shell.api->queue(kMePath, Answer::fail(APIError::serverError()));
        shell.api->standing(kRefreshPath, Answer::fail(APIError::networkError(QStringLiteral("down"))));
        shell.root->start();
        ASSERT_TRUE(settleUntil([&] { return shell.root->content() == Content::Unreachable; }));
        // Retry: the check is on its way, and slow.
        shell.api->queue(kMePath, Answer::held());
        shell.root->retryService();
        ASSERT_TRUE(settleUntil([&] { return shell.api->heldCount() == 1; }));

        shell.root->signInWithAnotherAccount();
        ASSERT_EQ(shell.root->content(), Content::AccountFlow);
        // Records the account at the moment of each change to Main. A brief showing of the kept
        // account would leave its id here, even if the final state were right.
        QObject::connect(shell.root.get(), &RootViewModel::contentChanged, shell.root.get(), [&] {
            if (shell.root->content() == Content::Main)
                mainShownFor.append(shell.auth().currentUserId());
        });
        shell.api->queue(QStringLiteral("/auth/login"), Answer::held());
        shell.api->queue(kMePath, Answer::data(userJson(QStringLiteral("other"))));
        auto signingIn = shell.auth().login(QStringLiteral("other"), QStringLiteral("right-password"), true);
        // Two requests are now open together: the kept session's check, sent first, and the new
        // login.
        ASSERT_TRUE(settleUntil([&] { return shell.api->heldCount() == 2; }));

        // The check's answer comes first, then the sign-in's.
        ASSERT_TRUE(shell.api->release(c.answer));
        // Lets the check's answer take full effect while the login is still open, which is the
        // overlap this test is about.
        QCoreApplication::processEvents();
        ASSERT_TRUE(shell.api->release(
            Answer::data(QJsonObject { { "accessToken", "a-other" }, { "refreshToken", "r-other" } })));
        const User user = test::await(std::move(signingIn));
        EXPECT_EQ(user.id, QStringLiteral("other"));
        ASSERT_TRUE(settleUntil([&] { return shell.root->content() == Content::Main; }));
        EXPECT_EQ(shell.auth().currentUserId(), QStringLiteral("other"));
        // One entry means that the main interface was shown once, and for the new account only.
        EXPECT_EQ(mainShownFor, QStringList { QStringLiteral("other") });
        // A missing token becomes an empty value, so it fails the comparison instead of being read
        // from an empty optional.
        EXPECT_EQ(shell.keychain->item(AuthManager::accessTokenKey).value_or(QByteArray()), QByteArray("a-other"));
    }
}

} // namespace
