// The shell's screens in a real offscreen window with their view models: the gate showing each
// state in turn, the two update screens, and every screen loading without a QML warning.

#include "Morvi_Comic/App/AppRouter.h"
#include "MorviUI/MorviColors.h"
#include "ShellTestSupport.h"
#include "support/Await.h"
#include "support/QmlTestHarness.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

using namespace morvi;
using namespace morvi::test;
using Answer = ScriptedApi::Answer;

namespace {

// The QML files the engine reads imports for while it lives, from the engine's own import log
// (on the loader's thread too). Every other message goes on to the warning check.
class ImportLog {
public:
    ImportLog()
    {
        s_log = this;
        m_previous = qInstallMessageHandler(&ImportLog::handle);
        QLoggingCategory::setFilterRules(QStringLiteral("qt.qml.import.debug=true"));
    }
    ~ImportLog()
    {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(m_previous);
        s_log = nullptr;
    }
    bool read(const QString& file) const
    {
        const QMutexLocker lock(&m_mutex);
        return m_text.contains(QLatin1Char('/') + file);
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type == QtDebugMsg && context.category && qstrcmp(context.category, "qt.qml.import") == 0) {
            const QMutexLocker lock(&s_log->m_mutex);
            s_log->m_text += message;
            return;
        }
        s_log->m_previous(type, context, message);
    }

    static inline ImportLog* s_log = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QString m_text;
};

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

/// The routes the stand-in was asked, oldest first.
QStringList routesAsked(StandInService& service)
{
    QStringList routes;
    for (const StandInService::ReceivedRequest& request : service.lastRequests(200))
        routes.append(request.route);
    return routes;
}

/// A gate over the stand-in with a session kept by an earlier run, `accessToken`, confirmed only
/// after a delay, so that what the gate does meanwhile can be watched.
struct StoredSessionGate {
    StandInService service { { QStringLiteral("--comics"), QStringLiteral("4"), QStringLiteral("--demo-user"),
        QStringLiteral("demo:demo-password") } };
    std::unique_ptr<Shell> shell;
    EnglishCatalogue english;
    QmlTestHarness qml;

    /// Empty tokens: the ones the service issues for the demo reader.
    bool open(QByteArray accessToken = {}, QByteArray refreshToken = {})
    {
        if (!service.isRunning()) {
            ADD_FAILURE() << qPrintable(service.errorString());
            return false;
        }
        if (accessToken.isEmpty()) {
            const std::optional<StandInService::Tokens> tokens = service.issueTokens(QStringLiteral("demo"));
            if (!tokens)
                return false;
            accessToken = tokens->accessToken.toUtf8();
            refreshToken = tokens->refreshToken.toUtf8();
        }
        // The confirmation is held until the test lets it go (confirm()), so that what the app
        // does meanwhile is seen on a machine of any speed.
        StandInService::Fault slow;
        slow.delayMs = 110'000;
        if (!service.injectFault(QStringLiteral("currentUser"), slow))
            return false;
        shell = std::make_unique<Shell>(false, configurationFor(service), false);
        shell->defaults.setValue(AuthManager::persistKey, true); // as signing in leaves it
        shell->keychain->setItem(AuthManager::accessTokenKey, accessToken);
        shell->keychain->setItem(AuthManager::refreshTokenKey, refreshToken);
        return qml.loadUrl(kRootView, { 390, 844 }, withViewModel(shell->root.get())) != nullptr;
    }

    QQuickItem* mainInterface() { return findInWindow(qml.window(), QStringLiteral("mainInterface")); }

    /// The service answers the held confirmation of the stored session.
    bool confirm() { return service.releaseDelayed(); }

    bool signIn()
    {
        test::await(shell->auth().login(QStringLiteral("demo"), QStringLiteral("demo-password"), true));
        return qml.waitFor([&] { return shows(qml, "mainInterface") && shows(qml, "tabBar"); });
    }
};

// While a stored session is confirmed, the main interface is built ahead, hidden, and none of its
// screens asks the service anything; once the session holds, that same interface is what shows,
// on home with the profile closed, and its screens load.
TEST(ShellScreens, TheMainInterfaceIsBuiltAheadWhileAStoredSessionIsConfirmed)
{
    StoredSessionGate gate;
    ASSERT_TRUE(gate.open());
    ASSERT_TRUE(gate.qml.waitFor([&] { return gate.mainInterface() != nullptr; }));
    const QPointer<QQuickItem> ahead = gate.mainInterface();
    EXPECT_EQ(gate.shell->root->content(), RootViewModel::Content::Loading);
    EXPECT_TRUE(shows(gate.qml, "loadingView"));
    EXPECT_FALSE(isShown(ahead));
    // Home's placeholders are made with it, hidden, so that showing it has nothing left to make.
    const auto placeholdersMade = [&] {
        for (QQuickItem* list : findAllInWindow(gate.qml.window(), QStringLiteral("railPlaceholders"))) {
            auto* made = list->property("contentItem").value<QQuickItem*>();
            if (ahead && ahead->isAncestorOf(list) && made && !made->childItems().isEmpty())
                return true;
        }
        return false;
    };
    ASSERT_TRUE(gate.qml.waitFor(placeholdersMade));
    EXPECT_FALSE(isShown(ahead)) << "made before it was shown";
    // Built: whatever its screens asked has been answered by now, and only the held confirmation
    // is still on its way.
    ASSERT_TRUE(gate.qml.waitFor([&] { return gate.shell->container->requestsInFlight() == 1; }));
    QStringList early = routesAsked(gate.service);
    early.removeAll(QStringLiteral("currentUser"));
    EXPECT_TRUE(early.isEmpty()) << "asked before the session held: " << early.join(u' ').toStdString();

    ASSERT_TRUE(gate.confirm());
    ASSERT_TRUE(gate.qml.waitFor([&] { return shows(gate.qml, "mainInterface"); }));
    EXPECT_EQ(gate.mainInterface(), ahead.data()) << "the interface built ahead is the one shown";
    EXPECT_FALSE(shows(gate.qml, "loadingView"));
    EXPECT_TRUE(shows(gate.qml, "tabBar"));
    ASSERT_NE(gate.shell->root->router(), nullptr);
    EXPECT_EQ(gate.shell->root->router()->selectedTab(), AppTab::Home);
    EXPECT_FALSE(gate.shell->root->router()->showProfile());
    QQuickItem* focused = gate.qml.window()->activeFocusItem();
    EXPECT_TRUE(focused && ahead->isAncestorOf(focused)) << "keys go to the interface shown";
    EXPECT_TRUE(gate.qml.waitFor([&] {
        const QStringList routes = routesAsked(gate.service);
        return std::any_of(routes.begin(), routes.end(), [](const QString& route) {
            return route != QStringLiteral("currentUser") && route != QStringLiteral("checkAppUpdate");
        });
    })) << "home loads once shown";
}

// A stored session the service refuses: the interface built ahead goes with its router and
// leaves no warning; signing in builds it anew, and so does signing in again after signing out.
TEST(ShellScreens, AnInterfaceBuiltAheadForARefusedSessionGoesAndSigningInBuildsItAnew)
{
    StoredSessionGate gate;
    ASSERT_TRUE(gate.open("not-a-token", "not-a-refresh-token"));
    ASSERT_TRUE(gate.qml.waitFor([&] { return gate.mainInterface() != nullptr; }));
    const QPointer<QQuickItem> ahead = gate.mainInterface();
    const QPointer<AppRouter> aheadRouter = gate.shell->root->router();
    ASSERT_TRUE(gate.confirm());
    ASSERT_TRUE(gate.qml.waitFor([&] { return shows(gate.qml, "accountFlow"); }));
    EXPECT_TRUE(gate.qml.waitFor([&] { return !ahead && !aheadRouter && !gate.mainInterface(); }))
        << "nothing of the interface built ahead is left";
    EXPECT_EQ(gate.shell->root->router(), nullptr);
    EXPECT_FALSE(gate.shell->root->mainAhead());

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(gate.signIn());
        EXPECT_EQ(findAllInWindow(gate.qml.window(), QStringLiteral("mainInterface")).size(), 1);
        EXPECT_FALSE(shows(gate.qml, "accountFlow"));
        EXPECT_EQ(gate.shell->root->router()->selectedTab(), AppTab::Home);
        test::await(gate.shell->auth().logout());
        ASSERT_TRUE(gate.qml.waitFor([&] { return shows(gate.qml, "accountFlow") && !gate.mainInterface(); }));
    }
}

// The main interface's first frame holds what it shows: the profile and the optional-update
// sheets are made when first opened, and open then as before; a destination's plain bar only
// where the destination has no header of its own.
TEST(ShellScreens, TheMainInterfaceMakesItsSheetsWhenFirstOpened)
{
    Shell shell(true);
    shell.api->queue(kMePath, Answer::data(userJson(QStringLiteral("u1"))));
    shell.api->queue(kUpdatePath, Answer::held());
    const EnglishCatalogue english;
    const ImportLog imports;
    QmlTestHarness qml;
    ASSERT_TRUE(qml.loadUrl(kRootView, { 390, 844 }, withViewModel(shell.root.get())));
    ASSERT_TRUE(qml.waitFor([&] { return shows(qml, "mainInterface") && shell.api->heldCount() == 1; }));
    for (const char* name : { "profileSheet", "optionalUpdateSheet" })
        EXPECT_EQ(qml.rootObject()->findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
    // The profile's files are not even read with the interface: its screen brings the photo
    // picker's dialogs and the account forms.
    ASSERT_TRUE(imports.read(QStringLiteral("MainInterface.qml"))) << "the import log is heard";
    for (const char* file : { "ProfileSheet.qml", "ProfileView.qml" })
        EXPECT_FALSE(imports.read(QString::fromLatin1(file))) << file;
    // Home draws its own header: no plain bar with a second shortcut lies hidden under it.
    EXPECT_EQ(findAllInWindow(qml.window(), QStringLiteral("rankingsShortcut")).size(), 1);

    shell.root->router()->openProfile();
    ASSERT_TRUE(qml.waitFor([&] { return shows(qml, "profileDoneButton"); }));
    EXPECT_TRUE(imports.read(QStringLiteral("ProfileView.qml")));
    qml.click(findInWindow(qml.window(), QStringLiteral("profileDoneButton")));
    ASSERT_TRUE(qml.waitFor([&] { return !shows(qml, "profileDoneButton"); }));

    ASSERT_TRUE(shell.api->release(Answer::data(updateJson(true, QStringLiteral("optional"), { { "versionName", "2.2" } }))));
    ASSERT_TRUE(qml.waitFor([&] { return shows(qml, "optionalUpdateTitle"); }));
    EXPECT_TRUE(shows(qml, "mainInterface"));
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
    const ImportLog imports;
    QmlTestHarness qml;
    ASSERT_TRUE(qml.loadUrl(kRootView, { 390, 844 }, withViewModel(shell.root.get())));
    ASSERT_TRUE(qml.waitFor([&] { return shows(qml, "accountFlow"); }));
    EXPECT_FALSE(shows(qml, "secureStoreBanner"));
    // What most starts never show is not even read with the gate's first frame.
    ASSERT_TRUE(imports.read(QStringLiteral("RootView.qml"))) << "the import log is heard";
    for (const char* file : { "SecureStoreBanner.qml", "AppUpdateRequiredView.qml", "RequiredUpdateContent.qml" })
        EXPECT_FALSE(imports.read(QString::fromLatin1(file))) << file;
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
    // Escape closes a sheet the way a swipe does: without its Later button. The update is put off
    // once the sheet has closed, at the end of its slide, which on a slow build comes well after
    // its title has left the screen.
    qml.keyClick(Qt::Key_Escape);
    ASSERT_TRUE(qml.waitFor([&] { return !shows(qml, "optionalUpdateTitle") && shell.update->optionalDismissed(); }));
    EXPECT_FALSE(shell.root->showOptionalUpdate());
}

// Short notes fit whole: the notes card is not clipped at its foot, and no scroll bar shows while
// nothing scrolls.
TEST(ShellScreens, ShortReleaseNotesFitWithoutAScrollBar)
{
    Shell shell(true);
    shell.api->queue(kMePath, Answer::data(userJson(QStringLiteral("u1"))));
    shell.api->queue(kUpdatePath, Answer::data(updateJson(true, QStringLiteral("optional"),
        { { "versionName", "2.2" },
            { "localization", QJsonObject { { "locale", "en" }, { "title", "" }, { "content", "• Faster pages\n• Fixes" } } } })));
    const EnglishCatalogue english;
    QmlTestHarness qml;
    ASSERT_TRUE(qml.loadUrl(kRootView, { 390, 844 }, withViewModel(shell.root.get())));
    ASSERT_TRUE(qml.waitFor([&] { return shows(qml, "optionalUpdateTitle"); }));
    auto* scroller = findInWindow(qml.window(), QStringLiteral("optionalUpdateContent"));
    ASSERT_TRUE(scroller);
    ASSERT_TRUE(qml.waitFor([&] { return isOnScreen(findInWindow(qml.window(), QStringLiteral("laterButton"))); }));
    qml.settle();
    EXPECT_LE(QmlTestHarness::sceneRect(findInWindow(qml.window(), QStringLiteral("releaseNotes"))).bottom(),
        QmlTestHarness::sceneRect(scroller).bottom())
        << "the notes card ends inside its room";
    auto* bar = findInWindow(qml.window(), QStringLiteral("optionalUpdateScrollBar"));
    ASSERT_TRUE(bar);
    auto* handle = bar->property("contentItem").value<QQuickItem*>();
    EXPECT_FALSE(handle && handle->isVisible() && handle->opacity() > 0) << "no scroll bar at rest";
}

// Long release notes once pushed the forced screen's header out of the window and ran under its
// button, and hid the sheet's buttons below the fold. Now the notes scroll between the header and
// the buttons, which stay inside the window, on a short phone window and a tall one.
struct LongNotesCase {
    const char* name;
    const char* type;
    QSize size;
};
void PrintTo(const LongNotesCase& c, std::ostream* os) { *os << c.name; }

class LongReleaseNotesTest : public ::testing::TestWithParam<LongNotesCase> {};

TEST_P(LongReleaseNotesTest, TheNotesScrollAndTheButtonsStayInTheWindow)
{
    const LongNotesCase& c = GetParam();
    const bool forced = QLatin1String(c.type) == QLatin1String("force");
    QStringList lines;
    for (int i = 1; i <= 60; ++i)
        lines << QStringLiteral("• Change number %1 in this release, described at some length.").arg(i);
    Shell shell(true);
    shell.api->queue(kMePath, Answer::data(userJson(QStringLiteral("u1"))));
    shell.api->queue(kUpdatePath, Answer::data(updateJson(true, QString::fromLatin1(c.type),
        { { "versionName", "3.0" }, { "downloadUrl", "https://get.morvi.invalid/app" },
            { "localization", QJsonObject { { "locale", "en" }, { "title", "" }, { "content", lines.join(u'\n') } } } })));
    const EnglishCatalogue english;
    QmlTestHarness qml;
    ASSERT_TRUE(qml.loadUrl(kRootView, c.size, withViewModel(shell.root.get())));
    ASSERT_TRUE(qml.waitFor([&] { return shows(qml, forced ? "updateRequired" : "laterButton"); }));
    qml.settle();

    const QRectF window(QPointF(0, 0), QSizeF(c.size));
    auto rectOf = [&](const char* name) {
        QQuickItem* item = findInWindow(qml.window(), QString::fromLatin1(name));
        EXPECT_TRUE(item) << name;
        return item ? QmlTestHarness::sceneRect(item) : QRectF();
    };
    const QRectF update = rectOf("updateButton");
    EXPECT_TRUE(window.contains(update)) << "the Update button is inside the window";
    if (!forced) {
        EXPECT_TRUE(window.contains(rectOf("laterButton"))) << "the Later button is inside the window";
    }
    const QRectF title = rectOf(forced ? "requiredUpdateTitle" : "optionalUpdateTitle");
    EXPECT_TRUE(window.contains(title)) << "the header starts inside the window";

    auto* scroller = qobject_cast<QQuickItem*>(findInWindow(qml.window(),
        QString::fromLatin1(forced ? "requiredUpdateContent" : "optionalUpdateContent")));
    ASSERT_TRUE(scroller);
    EXPECT_LE(QmlTestHarness::sceneRect(scroller).bottom(), update.top()) << "nothing scrolls under the buttons";
    const qreal overflow = scroller->property("contentHeight").toReal() - scroller->height();
    ASSERT_GT(overflow, 0) << "the notes are longer than the room they have";
    EXPECT_TRUE(isOnScreen(findInWindow(qml.window(),
        QString::fromLatin1(forced ? "requiredUpdateScrollBar" : "optionalUpdateScrollBar"))))
        << "a scroll bar says there is more";

    scroller->setProperty("contentY", overflow);
    qml.settle();
    const QRectF notes = rectOf("releaseNotes");
    EXPECT_LE(notes.bottom(), update.top()) << "scrolled to the end, the last line is above the buttons";
    EXPECT_GE(notes.bottom(), QmlTestHarness::sceneRect(scroller).bottom() - 40) << "and in view";
}

INSTANTIATE_TEST_SUITE_P(ShellScreens, LongReleaseNotesTest,
    ::testing::Values(LongNotesCase { "Forced390x600", "force", { 390, 600 } },
        LongNotesCase { "Forced390x844", "force", { 390, 844 } },
        LongNotesCase { "Optional390x600", "optional", { 390, 600 } },
        LongNotesCase { "Optional390x844", "optional", { 390, 844 } },
        LongNotesCase { "Forced1920x1080", "force", { 1920, 1080 } }),
    [](const auto& info) { return std::string(info.param.name); });

// On a phone the forced screen's button sits at the foot, under the thumb; on a window wider than
// its column it was left at the foot too, hundreds of pixels below the text it answers. There the
// header, the notes and the button stay together in the middle of the window.
TEST(ShellScreens, TheRequiredUpdateButtonStaysWithItsTextOnAWideWindow)
{
    for (const QSize size : { QSize(390, 844), QSize(1180, 820), QSize(1920, 1080) }) {
        SCOPED_TRACE(size.width());
        Shell shell(true);
        shell.api->queue(kMePath, Answer::data(userJson(QStringLiteral("u1"))));
        shell.api->queue(kUpdatePath, Answer::data(updateJson(true, QStringLiteral("force"),
            { { "versionName", "3.0" }, { "downloadUrl", "https://get.morvi.invalid/app" },
                { "localization", QJsonObject { { "locale", "en" }, { "title", "" }, { "content", "Faster pages." } } } })));
        const EnglishCatalogue english;
        QmlTestHarness qml;
        ASSERT_TRUE(qml.loadUrl(kRootView, size, withViewModel(shell.root.get())));
        ASSERT_TRUE(qml.waitFor([&] { return shows(qml, "updateRequired"); }));
        qml.settle();
        const QRectF update = QmlTestHarness::sceneRect(findInWindow(qml.window(), QStringLiteral("updateButton")));
        const QRectF title = QmlTestHarness::sceneRect(findInWindow(qml.window(), QStringLiteral("requiredUpdateTitle")));
        const QRectF notes = QmlTestHarness::sceneRect(findInWindow(qml.window(), QStringLiteral("releaseNotes")));
        EXPECT_LE(update.width(), 480) << "a button a window long";
        if (size.width() <= 480) {
            EXPECT_NEAR(update.bottom(), size.height() - 16, 1) << "on a phone the button sits at the foot";
        } else {
            EXPECT_LE(update.top() - notes.bottom(), 64) << "the button is far below the text it answers";
            EXPECT_NEAR((title.top() + update.bottom()) / 2, size.height() / 2.0, size.height() / 10.0)
                << "the screen's content is not held in the middle of the window";
        }
    }
}

// Sheets were black on black in dark mode and spanned the whole of a wide (split) window.
TEST(ShellScreens, SheetsAreRaisedInDarkModeAndBoundedOnWideWindows)
{
    for (const QSize size : { QSize(390, 844), QSize(1180, 820) }) {
        SCOPED_TRACE(size.width());
        Shell shell(true);
        shell.api->queue(kMePath, Answer::data(userJson(QStringLiteral("u1"))));
        const EnglishCatalogue english;
        QmlTestHarness qml;
        ASSERT_TRUE(qml.loadUrl(kRootView, size, withViewModel(shell.root.get())));
        ASSERT_TRUE(qml.waitFor([&] { return shows(qml, "mainInterface"); }));
        MorviColors::instance()->setThemeMode(MorviColors::ThemeMode::Dark);
        const auto light = qScopeGuard([] { MorviColors::instance()->setThemeMode(MorviColors::ThemeMode::Light); });
        shell.root->router()->openProfile();
        // Measured once it has slid all the way in: its top is on screen long before its foot.
        QObject* drawer = qml.rootObject()->findChild<QObject*>(QStringLiteral("profileSheet"));
        ASSERT_TRUE(drawer);
        ASSERT_TRUE(qml.waitFor([&] { return drawer->property("position").toReal() == 1.0; }));
        qml.settle();

        // The frame a reader sees: the sheet's own background, the one under its content.
        auto* content = drawer->property("contentItem").value<QQuickItem*>();
        ASSERT_TRUE(content);
        QQuickItem* background = drawer->property("background").value<QQuickItem*>();
        ASSERT_TRUE(background);
        ASSERT_EQ(background->objectName(), QStringLiteral("sheetBackground"));
        const QRectF sheet = QmlTestHarness::sceneRect(background);
        EXPECT_DOUBLE_EQ(sheet.width(), std::min(size.width(), 640));
        EXPECT_NEAR(sheet.center().x(), size.width() / 2.0, 1.0) << "centred";
        EXPECT_GT(sheet.top(), 0) << "below the window's top";
        EXPECT_TRUE(sheet.contains(QmlTestHarness::sceneRect(content))) << "its content within its frame";
        if (size.width() > 640) {
            EXPECT_GE(size.height() - sheet.bottom(), 16) << "a sheet floating on a wide window stops short of its foot";
            // Its lower corners are round: what is beside the card shows in them, not the content.
            const QImage shot = qml.grab();
            const QPoint corner = QPointF(sheet.left() + 3, sheet.bottom() - 3).toPoint();
            const QPoint beside = QPointF(sheet.left() - 3, sheet.bottom() - 3).toPoint();
            EXPECT_EQ(shot.pixelColor(corner).rgb(), shot.pixelColor(beside).rgb()) << "the lower corner is cut round";
        } else
            EXPECT_NEAR(sheet.bottom(), size.height(), 1.0) << "a phone's sheet rests on the window's foot";
        EXPECT_NE(background->property("color").value<QColor>(), MorviColors::instance()->background())
            << "raised above the black window";
        EXPECT_GT(background->property("border").value<QObject*>()->property("width").toReal(), 0) << "with an edge";
    }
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
    // Across the window's top, with the account screens below it, not under it.
    const QRectF banner = QmlTestHarness::sceneRect(findInWindow(qml.window(), QStringLiteral("secureStoreBanner")));
    EXPECT_EQ(banner.width(), 390);
    EXPECT_GT(banner.height(), 40);
    EXPECT_GE(QmlTestHarness::sceneRect(findInWindow(qml.window(), QStringLiteral("accountFlow"))).top(), banner.bottom());
    shell.keychain->clearFailures();
    qml.click(findInWindow(qml.window(), QStringLiteral("secureStoreRetryButton")));
    EXPECT_TRUE(qml.waitFor([&] { return !shows(qml, "secureStoreBanner"); }));
}

} // namespace
