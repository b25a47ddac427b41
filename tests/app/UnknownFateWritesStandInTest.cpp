// Writes whose answer never came, in the app's window signed in to the stand-in, pressed as a
// reader presses them: the service holds the write past the request's time limit (kept short here
// through the client's own setting) and stores it only when the test lets it go.
//
// - A comment: the screen says it is not confirmed yet (no network fault the reader does not
//   have) and keeps the draft; Send asks first and, declined, posts nothing; once the service has
//   it, the list shows it once and the draft is done.
// - A like, and a bookmark saved while the like is held: both show as chosen, marked pending; the
//   bookmark goes out as soon as the like's time is up; both end as the service holds them, each
//   sent once.
// - A folder renamed or deleted: the library shows the new name, or no folder, dimmed, until the
//   service settles it.
// - Writes waiting in their lane or on their way when the app quits: at the next sign-in of their
//   account the service is read first, what it holds is not sent again, what it lacks is sent
//   once, and the comic page shows it as chosen, pending, until then.
// - A folder's bookmark moved or removed, a comment or a reply posted, a bio or an avatar saved,
//   each on its way when the app quits: at the next sign-in what the service stored meanwhile is
//   not sent again, what it lacks is sent once, and the screens show it as the reader made it
//   until then.
// - A reading position left unsent on the device: it goes when its account signs in, from the
//   sign-in screen, and Continue Reading shows it while the service does not have it yet.

#include "Morvi_Comic/App/AppScreens.h"
#include "Morvi_Comic/ComicDetail/ComicDetailPages.h"
#include "Morvi_Comic/ComicDetail/ComicDetailViewModel.h"
#include "Morvi_Comic/Comments/CommentListViewModel.h"
#include "Morvi_Comic/Common/ScreenFactory.h"
#include "Morvi_Comic/Library/FolderBookmarksViewModel.h"
#include "Morvi_Comic/Library/FolderOutbox.h"
#include "Morvi_Comic/Library/LibraryViewModel.h"
#include "Morvi_Comic/Library/ProfileViewModel.h"
#include "ShellTestSupport.h"
#include "support/AppOverStandIn.h"
#include "support/Await.h"
#include "support/HeldSleeps.h"
#include "support/QmlTestHarness.h"
#include "support/StandInService.h"

#include "MorviKit/Networking/APIClient.h"
#include "MorviKit/Services/BookmarkServiceProtocol.h"
#include "MorviKit/Services/ComicServiceProtocol.h"
#include "MorviKit/Services/CommentServiceProtocol.h"
#include "MorviKit/Services/EpisodeServiceProtocol.h"
#include "MorviKit/Services/ReadingHistoryServiceProtocol.h"
#include "MorviKit/Services/UserServiceProtocol.h"
#include "MorviKit/Stores/Outbox.h"
#include "MorviKit/Stores/ReadingProgressStore.h"

#include <QAccessible>
#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QStandardPaths>
#include <QDateTime>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace morvi;
using namespace morvi::test;

namespace {

const int kWait = 15000;
const QString kChecking = QStringLiteral("Not confirmed yet — checking");

class UnknownFateWrites : public ::testing::Test {
protected:
    void TearDown() override
    {
        qml.load(QStringLiteral("Item {}"));
        factory.reset();
        shell.reset();
    }

    /// The app's objects over the stand-in, not signed in yet.
    void build()
    {
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        shell = std::make_unique<Shell>(false, configurationFor(service), false);
        factory = std::make_unique<ScreenFactory>(screenServicesOf(*shell->container));
        registerAppScreens(*factory);
        ScreenFactory::provide(&qml.engine(), factory.get());
    }
    /// The app in a phone-sized window, signed in through its sign-in screen (built first unless
    /// it is already).
    void signIn()
    {
        if (!shell)
            build();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(signInThroughTheWindow(qml, *shell, { 390, 844 }, kWait)) << "Log In did not sign in";
    }

    /// Every shown item whose object name starts with the prefix and that `matches`.
    int countShown(const QString& prefix, const std::function<bool(QQuickItem*)>& matches) const
    {
        int found = 0;
        QList<QQuickItem*> queue { qml.window()->contentItem() };
        while (!queue.isEmpty()) {
            QQuickItem* item = queue.takeFirst();
            found += item->objectName().startsWith(prefix) && isShown(item) && item->height() > 0 && matches(item);
            queue.append(item->childItems());
        }
        return found;
    }

    /// Signs in, searches the catalogue's first comic by its title and opens its page from the
    /// results; the page's checks pause on the test's sleeps.
    void openComicPage()
    {
        signIn();
        if (HasFatalFailure())
            return;
        auto listing = shell->container->comicService()->listComics(1, std::nullopt, std::nullopt, std::nullopt);
        const ComicsListData comics = await(std::move(listing));
        ASSERT_FALSE(comics.comics.isEmpty());
        comic = comics.comics.first();
        ASSERT_TRUE(qml.waitFor([&] { return shown("tab_search") != nullptr; }, kWait));
        qml.click(shown("tab_search"));
        ASSERT_TRUE(qml.waitFor([&] { return shown("searchField") != nullptr; }, kWait));
        qml.typeText(shown("searchField"), comic.title);
        qml.keyClick(Qt::Key_Return);
        const QPointer<QQuickItem> result = restingItemStartingWith(qml, QStringLiteral("result_") + comic.id);
        ASSERT_TRUE(result) << "the comic is not among the results";
        qml.click(result);
        ASSERT_TRUE(qml.waitFor([&] {
            QQuickItem* view = shown("comicDetailView");
            page = view ? view->property("viewModel").value<ComicDetailViewModel*>() : nullptr;
            return page && page->hasComic() && !stackBusy() && shown("likeButton")
                && shown("bookmarkButton");
        }, kWait));
        qml.settle();
        page->unconfirmedWrites().setSleep(sleeps.function());
    }

    /// The search tab's pages are moving.
    bool stackBusy() const
    {
        QQuickItem* stack = shown("tabStack_search");
        return !stack || stack->property("busy").toBool();
    }
    QQuickItem* shown(const char* name) const { return shownInWindow(qml.window(), QString::fromLatin1(name)); }
    /// What the screen's notice says; empty while none shows.
    QString notice() const
    {
        QQuickItem* item = shown("actionNotice");
        return item ? item->property("text").toString() : QString();
    }

    /// The service takes the route's next request and answers it only when released.
    bool hold(const QString& route)
    {
        StandInService::Fault held;
        held.delayMs = 120000; // then served as usual
        return service.injectFault(route, held);
    }
    /// The service has carried out (and answered) `count` requests of the route.
    bool carriedOut(const QString& route, int count = 1)
    {
        return qml.waitFor([&] { return service.lastRequests(200, route).size() >= count; }, kWait);
    }
    /// The request's time limit, through the client's own setting.
    void limitRequests(std::chrono::milliseconds limit) { shell->container->realApiClient()->setTransferTimeout(limit); }

    HeldSleeps sleeps; // outlives the screens that pause on it
    StandInService service { { QStringLiteral("--comics"), QStringLiteral("12"), QStringLiteral("--demo-user"),
        QStringLiteral("demo:demo-password") } };
    std::unique_ptr<Shell> shell;
    std::unique_ptr<ScreenFactory> factory;
    QmlTestHarness qml;
    Comic comic;
    QPointer<ComicDetailViewModel> page;
};

TEST_F(UnknownFateWrites, ACommentHeldPastTheTimeLimitThenStoredIsPostedOnceWhateverIsPressed)
{
    openComicPage();
    if (HasFatalFailure())
        return;
    const QPointer<QQuickItem> header = restingItemStartingWith(qml, QStringLiteral("commentsHeader"));
    ASSERT_TRUE(header);
    qml.click(header);
    QPointer<CommentListViewModel> comments;
    ASSERT_TRUE(qml.waitFor([&] {
        QQuickItem* view = shown("commentListView");
        comments = view ? view->property("viewModel").value<CommentListViewModel*>() : nullptr;
        return comments && !comments->isLoading() && !stackBusy() && shown("commentField") && shown("sendButton");
    }, kWait));
    qml.settle();
    comments->unconfirmedWrites().setSleep(sleeps.function());
    const auto shownWith = [&](const QString& words) {
        return countShown(QStringLiteral("commentCell_"),
            [&](QQuickItem* cell) { return cell->property("content").toString() == words; });
    };

    const QString words = QStringLiteral("held past the limit, then stored");
    ASSERT_TRUE(hold(QStringLiteral("createComment")));
    limitRequests(std::chrono::milliseconds(500));
    qml.click(shown("commentField"));
    qml.typeText(shown("commentField"), words);
    qml.click(shown("sendButton"));
    // The time is up and the first look at the list did not find it.
    ASSERT_TRUE(qml.waitFor([&] { return sleeps.waiting() > 0; }, kWait))
        << service.requestCount(QStringLiteral("createComment")) << " sent; the notice says " << qPrintable(notice());
    limitRequests(std::chrono::seconds(60));
    EXPECT_EQ(notice(), kChecking);
    EXPECT_EQ(shown("commentField")->property("text").toString(), words) << "the draft is kept";
    EXPECT_EQ(shownWith(words), 0);

    // Send, by the pointer and by the keyboard, asks first; declined either way, nothing is posted.
    const struct {
        const char* name;
        bool byKey;
        bool declineByEscape;
    } presses[] = {
        { "clicked, Keep Waiting", false, false },
        { "Return, Escape", true, true },
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(press.name);
        QQuickItem* send = shown("sendButton");
        ASSERT_TRUE(send);
        if (press.byKey) {
            send->forceActiveFocus();
            qml.keyClick(Qt::Key_Return);
        } else {
            qml.click(send);
        }
        QQuickItem* keepWaiting = nullptr;
        ASSERT_TRUE(qml.waitFor([&] { return isOnScreen(keepWaiting = shown("resendKeepWaiting")); }, kWait))
            << "Send did not ask first";
        if (press.declineByEscape)
            qml.keyClick(Qt::Key_Escape);
        else
            qml.click(keepWaiting);
        ASSERT_TRUE(qml.waitFor([&] { return !comments->askingToResend() && !shown("resendKeepWaiting"); }, kWait));
    }
    EXPECT_EQ(service.requestCount(QStringLiteral("createComment")), 1);
    EXPECT_EQ(notice(), kChecking);

    // The service stores it; the next check shows it once, and the draft is done.
    ASSERT_TRUE(service.releaseDelayed());
    ASSERT_TRUE(carriedOut(QStringLiteral("createComment")));
    ASSERT_TRUE(sleeps.pass());
    ASSERT_TRUE(qml.waitFor([&] { return shownWith(words) > 0 && !comments->postFateUnknown(); }, kWait));
    qml.settle();
    EXPECT_EQ(shownWith(words), 1);
    EXPECT_EQ(shown("commentField")->property("text").toString(), QString());
    EXPECT_EQ(notice(), QString());
    EXPECT_EQ(service.requestCount(QStringLiteral("createComment")), 1);
}

TEST_F(UnknownFateWrites, ALikeAndABookmarkHeldShowTheChoicePendingAndEndAsTheServiceHoldsThem)
{
    openComicPage();
    if (HasFatalFailure())
        return;
    ASSERT_FALSE(page->isLiked());
    ASSERT_FALSE(page->isBookmarked());
    const auto liked = [&] { return shown("likeButton")->property("active").toBool(); };
    const auto bookmarked = [&] { return shown("bookmarkButton")->property("symbol").toString() == QLatin1String("bookmark.fill"); };
    const auto markedPending = [&](const char* button) {
        QQuickItem* item = shown(button);
        return item->opacity() < 1 && item->property("accessibleName").toString().contains(QLatin1String("not confirmed yet"));
    };

    ASSERT_TRUE(hold(QStringLiteral("likeComic")));
    ASSERT_TRUE(hold(QStringLiteral("createBookmark")));
    limitRequests(std::chrono::milliseconds(500));
    qml.click(shown("likeButton"));
    // A bookmark saved while the like is on its way, in the comic's first folder.
    qml.click(shown("bookmarkButton"));
    QQuickItem* folder = nullptr;
    ASSERT_TRUE(qml.waitFor([&] {
        folder = shownStartingWithInWindow(qml.window(), QStringLiteral("folderRow_"));
        return isOnScreen(folder) && isOnScreen(shown("confirmButton"));
    }, kWait)) << "the bookmark sheet did not open";
    qml.click(folder);
    ASSERT_TRUE(qml.waitFor([&] { return shown("confirmButton")->isEnabled(); }, kWait));
    qml.click(shown("confirmButton"));

    // The like's time ran out and freed the lane: the bookmark reached the service while the like
    // is still held there, and its own time ran out too. Both show as chosen, marked pending.
    ASSERT_TRUE(qml.waitFor([&] {
        return service.requestCount(QStringLiteral("createBookmark")) == 1 && page->reactionPending() && page->bookmarkPending()
            && sleeps.waiting() > 0;
    }, kWait)) << "the bookmark waited behind the like";
    limitRequests(std::chrono::seconds(60));
    EXPECT_TRUE(service.lastRequests(200, QStringLiteral("likeComic")).isEmpty()) << "the like was no longer held";
    EXPECT_TRUE(liked()) << "taken back while it may be stored";
    EXPECT_TRUE(bookmarked()) << "taken back while it may be stored";
    EXPECT_TRUE(markedPending("likeButton"));
    EXPECT_TRUE(markedPending("bookmarkButton"));
    EXPECT_EQ(notice(), kChecking);

    // The service stores both; the next check settles them as it holds them.
    ASSERT_TRUE(service.releaseDelayed());
    ASSERT_TRUE(carriedOut(QStringLiteral("likeComic")));
    ASSERT_TRUE(carriedOut(QStringLiteral("createBookmark")));
    ASSERT_TRUE(sleeps.pass());
    ASSERT_TRUE(qml.waitFor([&] { return !page->changeFateUnknown(); }, kWait));
    qml.settle();
    EXPECT_TRUE(liked());
    EXPECT_TRUE(bookmarked());
    EXPECT_FALSE(markedPending("likeButton"));
    EXPECT_FALSE(markedPending("bookmarkButton"));
    EXPECT_EQ(notice(), QString());
    auto asking = shell->container->comicService()->getComic(comic.id);
    const UserState held = await(std::move(asking)).userState;
    EXPECT_TRUE(held.isLiked);
    EXPECT_TRUE(held.isBookmarked);
    EXPECT_EQ(service.requestCount(QStringLiteral("likeComic")), 1);
    EXPECT_EQ(service.requestCount(QStringLiteral("createBookmark")), 1);
}

TEST_F(UnknownFateWrites, ATolimoHeldIsMarkedPendingOnItsOwnButtonNotOnTheLike)
{
    openComicPage();
    if (HasFatalFailure())
        return;
    ASSERT_FALSE(page->isLiked());
    ASSERT_FALSE(page->isTolimo());
    const auto markedPending = [&](const char* button) {
        QQuickItem* item = shown(button);
        return item->opacity() < 1 && item->property("accessibleName").toString().contains(QLatin1String("not confirmed yet"));
    };

    ASSERT_TRUE(hold(QStringLiteral("tolimoComic")));
    limitRequests(std::chrono::milliseconds(500));
    qml.click(shown("tolimoButton"));
    ASSERT_TRUE(qml.waitFor([&] { return page->tolimoPending() && sleeps.waiting() > 0; }, kWait));
    limitRequests(std::chrono::seconds(60));
    qml.settle();
    EXPECT_TRUE(shown("tolimoButton")->property("active").toBool());
    EXPECT_TRUE(markedPending("tolimoButton"));
    EXPECT_FALSE(markedPending("likeButton")) << "the like was never touched";

    ASSERT_TRUE(service.releaseDelayed());
    ASSERT_TRUE(carriedOut(QStringLiteral("tolimoComic")));
    ASSERT_TRUE(sleeps.pass());
    ASSERT_TRUE(qml.waitFor([&] { return !page->changeFateUnknown(); }, kWait));
    qml.settle();
    EXPECT_TRUE(shown("tolimoButton")->property("active").toBool());
    EXPECT_FALSE(markedPending("tolimoButton"));
    EXPECT_EQ(service.requestCount(QStringLiteral("tolimoComic")), 1);
}

TEST_F(UnknownFateWrites, AFolderRenamedOrDeletedShowsAsChosenUntilTheServiceSettlesIt)
{
    signIn();
    if (HasFatalFailure())
        return;
    for (const QString& name : { QStringLiteral("Old name"), QStringLiteral("Going") }) {
        auto creating = shell->container->bookmarkService()->createFolder(name);
        await(std::move(creating));
    }
    qml.click(shown("tab_library"));
    QPointer<LibraryViewModel> library;
    // The shown row of the folder titled `name`, or null.
    const auto row = [&](const QString& name) -> QQuickItem* {
        QQuickItem* found = nullptr;
        countShown(QStringLiteral("folderRow_"), [&](QQuickItem* item) {
            if (item->property("title").toString() != name)
                return false;
            found = item;
            return true;
        });
        return found;
    };
    ASSERT_TRUE(qml.waitFor([&] {
        QQuickItem* view = shown("libraryView");
        library = view ? view->property("viewModel").value<LibraryViewModel*>() : nullptr;
        return library && row(QStringLiteral("Old name")) && row(QStringLiteral("Going"));
    }, kWait));
    library->unconfirmedWrites().setSleep(sleeps.function());
    // Dimmed, and a screen reader hears it after the name.
    const auto markedPending = [](QQuickItem* folder) {
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(folder);
        return folder->opacity() < 1 && element && element->text(QAccessible::Name).endsWith(QLatin1String(", not confirmed yet"));
    };
    /// Opens the folder's menu and picks the item.
    const auto fromMenu = [&](const QString& folder, const char* item) {
        QQuickItem* more = nullptr;
        for (QQuickItem* child : row(folder)->findChildren<QQuickItem*>(QStringLiteral("folderMore")))
            more = child;
        ASSERT_TRUE(more);
        qml.click(more);
        QQuickItem* entry = nullptr;
        ASSERT_TRUE(qml.waitFor([&] { return isOnScreen(entry = shown(item)); }, kWait));
        qml.click(entry);
    };
    const auto confirm = [&](const char* button) {
        QQuickItem* action = nullptr;
        ASSERT_TRUE(qml.waitFor([&] { return isOnScreen(action = shown(button)) && action->isEnabled(); }, kWait));
        qml.click(action);
    };

    const struct {
        const char* change;
        const char* route;
        std::function<void()> act;
        std::function<bool()> chosen;
        std::function<bool()> held;
    } cases[] = {
        { "rename", "renameFolder",
            [&] {
                fromMenu(QStringLiteral("Old name"), "folderRename");
                QQuickItem* field = nullptr;
                ASSERT_TRUE(qml.waitFor([&] { return isOnScreen(field = shown("folderNameField")); }, kWait));
                qml.keyClick(Qt::Key_A, Qt::ControlModifier);
                qml.typeText(field, QStringLiteral("New name"));
                confirm("nameSubmit");
            },
            [&] { return row(QStringLiteral("New name")) && !row(QStringLiteral("Old name")) && markedPending(row(QStringLiteral("New name"))); },
            [&] { return row(QStringLiteral("New name")) && !row(QStringLiteral("Old name")) && !markedPending(row(QStringLiteral("New name"))); } },
        { "delete", "deleteFolder",
            [&] {
                fromMenu(QStringLiteral("Going"), "folderDelete");
                confirm("alertAction");
            },
            [&] { return !row(QStringLiteral("Going")); }, [&] { return !row(QStringLiteral("Going")); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        const QString route = QString::fromLatin1(c.route);
        ASSERT_TRUE(hold(route));
        const qsizetype pauses = sleeps.asked.size();
        limitRequests(std::chrono::milliseconds(500));
        c.act();
        if (HasFatalFailure())
            return;
        // The time is up and the service's folders do not show the change yet.
        ASSERT_TRUE(qml.waitFor([&] { return sleeps.asked.size() > pauses && sleeps.waiting() > 0; }, kWait));
        limitRequests(std::chrono::seconds(60));
        qml.settle();
        EXPECT_TRUE(library->changeFateUnknown());
        EXPECT_TRUE(c.chosen()) << "the screen shows the service's folders, not the reader's choice";
        EXPECT_EQ(notice(), kChecking);

        ASSERT_TRUE(service.releaseDelayed());
        ASSERT_TRUE(carriedOut(route));
        ASSERT_TRUE(sleeps.pass());
        ASSERT_TRUE(qml.waitFor([&] { return !library->changeFateUnknown(); }, kWait));
        qml.settle();
        EXPECT_TRUE(c.held());
        EXPECT_EQ(service.requestCount(route), 1);
    }
}

TEST_F(UnknownFateWrites, AnUnsentPositionGoesWhenItsAccountSignsInAndContinueReadingShowsItMeanwhile)
{
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    // Before this run: the service has the reader on page 3 of an episode; the device kept page 9,
    // read later, that the service never got.
    QString account;
    Episode episode;
    {
        InMemoryUserDefaults elsewhere;
        auto earlier = signedInContainer(standInConfiguration(service, QStringLiteral("morvi.unknown-fate-tests")), elsewhere);
        account = earlier->authManager().currentUserId();
        auto listing = earlier->comicService()->listComics(12, std::nullopt, std::nullopt, std::nullopt);
        for (const Comic& each : await(std::move(listing)).comics) {
            auto episodes = earlier->episodeService()->listEpisodes(each.id, 20, std::nullopt, std::nullopt);
            for (const Episode& e : await(std::move(episodes)).episodes) {
                if (e.pagesCount >= 12 && episode.id.isEmpty())
                    episode = e;
            }
        }
        ASSERT_FALSE(episode.id.isEmpty());
        UpsertReadingHistoryPayload atService;
        atService.episodeId = episode.id;
        atService.episodeOrder = episode.order;
        atService.episodeTitle = episode.title;
        atService.pageIndex = 2;
        atService.totalPages = episode.pagesCount;
        atService.clientTsMs = QDateTime::currentDateTimeUtc().addSecs(-600).toMSecsSinceEpoch();
        auto upsert = earlier->readingHistoryService()->upsertReadingHistory(episode.comicId, atService);
        await(std::move(upsert));
    }
    build();
    if (HasFatalFailure())
        return;
    ReadingProgressStore device(shell->defaults, account);
    device.save({ episode.comicId, episode.id, episode.order, episode.title, 8, episode.pagesCount,
        ReadingProgressStore::timestampFrom(QDateTime::currentDateTimeUtc().addSecs(-60)), true });
    ASSERT_TRUE(service.resetCounters());
    ASSERT_TRUE(hold(QStringLiteral("upsertReadingHistory")));

    signIn();
    if (HasFatalFailure())
        return;
    // Sent on signing in, with no comic opened.
    ASSERT_TRUE(qml.waitFor([&] { return service.requestCount(QStringLiteral("upsertReadingHistory")) == 1; }, kWait))
        << "the unsent position was not sent at sign-in";
    // Meanwhile, with the service still holding page 3, Continue Reading shows page 9.
    const QString card = QStringLiteral("continueReadingCard_") + episode.comicId + QLatin1Char(':') + episode.id;
    QQuickItem* pageText = nullptr;
    ASSERT_TRUE(qml.waitFor([&] {
        QQuickItem* shownCard = shownInWindow(qml.window(), card);
        pageText = shownCard ? shownCard->findChild<QQuickItem*>(QStringLiteral("pageText")) : nullptr;
        return pageText != nullptr;
    }, kWait)) << "no Continue Reading card for the comic";
    EXPECT_TRUE(pageText->property("text").toString().startsWith(QStringLiteral("Page 9 of")))
        << qPrintable(pageText->property("text").toString());

    ASSERT_TRUE(service.releaseDelayed());
    ASSERT_TRUE(qml.waitFor([&] { return !device.get(episode.comicId)->pendingUpload; }, kWait));
    auto asking = shell->container->readingHistoryService()->getReadingHistory(episode.comicId);
    EXPECT_EQ(await(std::move(asking)).pageIndex, 8);
    EXPECT_EQ(service.requestCount(QStringLiteral("upsertReadingHistory")), 1);
}

TEST_F(UnknownFateWrites, WritesUnconfirmedAtQuitGoOnceAtTheNextSignInAfterReadingTheService)
{
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    // The last run quit while a like waited in the comic's lane behind an earlier request that
    // never ended, and a bookmark was on its way. What it kept is on its "disk".
    InMemoryUserDefaults disk;
    HeldSleeps earlierRequest; // the request the like waited behind; ends before the disk goes
    {
        auto earlier = signedInContainer(standInConfiguration(service, QStringLiteral("morvi.unknown-fate-tests")), disk);
        auto listing = earlier->comicService()->listComics(1, std::nullopt, std::nullopt, std::nullopt);
        comic = await(std::move(listing)).comics.value(0);
        ASSERT_FALSE(comic.id.isEmpty());
        auto folders = earlier->bookmarkService()->listFolders(25, std::nullopt);
        const QString folder = await(std::move(folders)).folders.value(0).id;
        ASSERT_FALSE(folder.isEmpty());
        auto dependencies = ComicDetailPages::dependenciesOf(screenServicesOf(*earlier));
        ASSERT_TRUE(dependencies);
        dependencies->requestLanes = std::make_shared<ComicRequestLanes>();
        (void)dependencies->requestLanes->run(comicoutbox::laneOf(comic.id, comicoutbox::likeComic),
            [hold = earlierRequest.function()] { return hold(std::chrono::hours(1)); });
        auto lastRun = std::make_unique<ComicDetailViewModel>(comic.id, *dependencies);
        await(lastRun->load());
        ASSERT_TRUE(hold(QStringLiteral("createBookmark")));
        lastRun->startToggleLike();
        lastRun->startAddBookmark(folder);
        ASSERT_TRUE(qml.waitFor([&] { return service.requestCount(QStringLiteral("createBookmark")) == 1; }, kWait));
        EXPECT_TRUE(lastRun->isLiked());
        EXPECT_EQ(earlier->outbox()->writes().size(), 2);
        lastRun.reset();
        earlier.reset(); // quits: what is on its way is cancelled
    }
    EXPECT_EQ(service.requestCount(QStringLiteral("likeComic")), 0) << "the like left before the quit";
    // The service stores the bookmark after the app has gone.
    ASSERT_TRUE(service.releaseDelayed());
    ASSERT_TRUE(carriedOut(QStringLiteral("createBookmark")));

    // This run, on the same disk; the like the service lacks is held when it comes.
    build();
    if (HasFatalFailure())
        return;
    for (auto it = disk.values().cbegin(); it != disk.values().cend(); ++it)
        shell->defaults.setValue(it.key(), it.value());
    ASSERT_TRUE(hold(QStringLiteral("likeComic")));
    openComicPage();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(qml.waitFor([&] { return service.requestCount(QStringLiteral("likeComic")) == 1; }, kWait))
        << "the like was not sent at sign-in";
    // The page shows the like as chosen, marked pending while it is on its way; the bookmark the
    // service has is no longer pending.
    ASSERT_TRUE(qml.waitFor([&] { return !page->bookmarkPending(); }, kWait));
    EXPECT_TRUE(page->isLiked());
    EXPECT_TRUE(page->likePending());
    EXPECT_TRUE(page->isBookmarked());

    ASSERT_TRUE(service.releaseDelayed());
    ASSERT_TRUE(qml.waitFor([&] { return shell->container->outbox()->writes().isEmpty() && !page->likePending(); }, kWait));
    EXPECT_TRUE(page->isLiked());
    auto asking = shell->container->comicService()->getComic(comic.id);
    const UserState held = await(std::move(asking)).userState;
    EXPECT_TRUE(held.isLiked);
    EXPECT_TRUE(held.isBookmarked);
    EXPECT_EQ(service.requestCount(QStringLiteral("likeComic")), 1);
    EXPECT_EQ(service.requestCount(QStringLiteral("createBookmark")), 1) << "the stored bookmark was sent again";
}

// Folder changes an earlier run kept unsent: at the next sign-in the service's folders are read
// first; a change they show already is not sent, a rename of a folder gone is moot, the rest go
// once, in the order made.
TEST_F(UnknownFateWrites, FolderChangesKeptByAnEarlierRunGoOnceAtTheNextSignIn)
{
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    const AppConfiguration configuration = standInConfiguration(service, QStringLiteral("morvi.unknown-fate-tests"));
    InMemoryUserDefaults disk;
    QString renamed;
    QString deleted;
    QString heldAlready;
    QString gone;
    QString account;
    {
        InMemoryUserDefaults elsewhere;
        auto earlier = signedInContainer(configuration, elsewhere);
        account = earlier->authManager().currentUserId();
        const auto make = [&](const QString& name) {
            auto making = earlier->bookmarkService()->createFolder(name);
            return await(std::move(making)).id;
        };
        renamed = make(QStringLiteral("Old name"));
        deleted = make(QStringLiteral("Going"));
        heldAlready = make(QStringLiteral("Already so"));
        gone = make(QStringLiteral("Gone since"));
        auto removing = earlier->bookmarkService()->deleteFolder(gone);
        await(std::move(removing));
    }
    Outbox lastRun(disk, account);
    const auto keep = [&](const QString& operation, const QString& folder, const QString& name) {
        lastRun.add({ operation, folderoutbox::subject, folder, name, {} });
    };
    keep(folderoutbox::renameFolder, renamed, QStringLiteral("New name"));
    keep(folderoutbox::createFolder, {}, QStringLiteral("Made later"));
    keep(folderoutbox::renameFolder, heldAlready, QStringLiteral("Already so"));
    keep(folderoutbox::renameFolder, gone, QStringLiteral("Nowhere"));
    keep(folderoutbox::deleteFolder, deleted, {});
    ASSERT_TRUE(service.resetCounters());

    auto container = signedInContainer(configuration, disk);
    ASSERT_TRUE(qml.waitFor([&] { return container->outbox()->writes().isEmpty(); }, kWait))
        << container->outbox()->writes().size() << " changes left";
    auto listing = container->bookmarkService()->listFolders(50, std::nullopt);
    QStringList names;
    for (const BookmarkFolder& folder : await(std::move(listing)).folders)
        names.append(folder.name);
    EXPECT_TRUE(names.contains(QStringLiteral("New name"))) << qPrintable(names.join(u','));
    EXPECT_TRUE(names.contains(QStringLiteral("Made later")));
    EXPECT_TRUE(names.contains(QStringLiteral("Already so")));
    EXPECT_FALSE(names.contains(QStringLiteral("Going")));
    EXPECT_FALSE(names.contains(QStringLiteral("Nowhere")));
    EXPECT_EQ(service.requestCount(QStringLiteral("renameFolder")), 1) << "only the rename the service lacked";
    EXPECT_EQ(service.requestCount(QStringLiteral("createFolder")), 1);
    EXPECT_EQ(service.requestCount(QStringLiteral("deleteFolder")), 1);
}

// The library's and the comments' writes on their way when the app quits, each kind once: the
// service either stores it after the app has gone (the next sign-in reads that and sends nothing)
// or never does (it goes once at the next sign-in, and the screens show it as made until the
// service has it).
TEST_F(UnknownFateWrites, FolderAndCommentWritesOnTheirWayAtQuitLandOnceAfterTheNextSignIn)
{
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    const AppConfiguration configuration = standInConfiguration(service, QStringLiteral("morvi.unknown-fate-tests"));
    InMemoryUserDefaults disk;
    const auto countWords = [](const QList<Comment>& comments, const QString& words) {
        int found = 0;
        for (const Comment& comment : comments) {
            found += comment.content == words;
            for (const Comment& reply : comment.latestReplies.value_or(QList<Comment>()))
                found += reply.content == words;
        }
        return found;
    };
    QString from;
    QString to;
    QString moved;
    QString removed;
    QString commented;
    QString parent;
    const QString commentWords = QStringLiteral("posted as the app quit, stored after");
    const QString replyWords = QStringLiteral("replied as the app quit, never stored");
    const QString bioWords = QStringLiteral("saved as the app quit, never stored");
    QByteArray picture;
    {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QBuffer buffer(&picture);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    QString avatarBefore;
    // The files the outbox keeps pictures in, under the app's data folder.
    const auto keptFiles = [] {
        QStringList files;
        QDirIterator it(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/accounts"),
            QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        return files;
    };
    {
        auto earlier = signedInContainer(configuration, disk);
        const auto account = [&] { return earlier->authManager().currentUserId(); };
        BookmarkServiceProtocol& bookmarks = *earlier->bookmarkService();
        auto makingFrom = bookmarks.createFolder(QStringLiteral("From"));
        from = await(std::move(makingFrom)).id;
        auto makingTo = bookmarks.createFolder(QStringLiteral("To"));
        to = await(std::move(makingTo)).id;
        auto listing = earlier->comicService()->listComics(3, std::nullopt, std::nullopt, std::nullopt);
        const QList<Comic> comics = await(std::move(listing)).comics;
        ASSERT_EQ(comics.size(), 3);
        moved = comics.at(0).id;
        removed = comics.at(1).id;
        commented = comics.at(2).id;
        for (const QString& comicId : { moved, removed }) {
            const std::optional<QString> folder = from;
            auto bookmarking = bookmarks.createBookmark(comicId, folder);
            await(std::move(bookmarking));
        }
        auto posting = earlier->commentService()->createComment(
            QStringLiteral("comic"), commented, QStringLiteral("the comment replied to"), std::nullopt);
        parent = await(std::move(posting)).id;

        FolderBookmarksViewModel folder(earlier->bookmarkService(), from);
        folder.setOutbox(earlier->outbox());
        await(folder.load());
        // The comment and the reply from two screens of the comic: one screen posts one at a time.
        CommentListViewModel comments(commented, earlier->commentService(), account);
        CommentListViewModel replies(commented, earlier->commentService(), account);
        for (CommentListViewModel* screen : { &comments, &replies }) {
            screen->setOutbox(earlier->outbox());
            await(screen->load());
        }
        ASSERT_EQ(replies.rowShowing(parent), 0);
        ProfileViewModel profile(earlier->authManager(), earlier->userService(), disk, earlier->avatarProbe());
        profile.setOutbox(earlier->outbox());
        ASSERT_TRUE(service.resetCounters());

        // Stored by the service only after the app has gone; or answered with an error then.
        const auto held = [&](const QString& route, bool stored) {
            StandInService::Fault fault;
            fault.delayMs = 120000;
            fault.status = stored ? 0 : 503;
            return service.injectFault(route, fault);
        };
        const struct {
            const char* write;
            const char* route;
            bool stored;
            std::function<void()> act;
        } cases[] = {
            { "a bookmark moved", "moveBookmark", true, [&] { folder.submitMove(moved, to); } },
            { "a bookmark removed", "deleteBookmark", false, [&] { folder.submitRemove(removed); } },
            { "a comment", "createComment", true,
                [&] {
                    comments.setCommentText(commentWords);
                    comments.sendDraft();
                } },
            { "a reply", "createComment", false,
                [&] {
                    replies.replyTo(0);
                    replies.setCommentText(replyWords);
                    replies.sendDraft();
                } },
            { "a bio", "updateBio", false,
                [&] {
                    profile.startEditing();
                    profile.setEditBio(bioWords);
                    profile.saveBio();
                } },
            { "an avatar", "uploadAvatar", false,
                [&] {
                    avatarBefore = earlier->authManager().currentUserAvatarUrl();
                    profile.uploadAvatar(picture, QStringLiteral("avatar.png"), QStringLiteral("image/png"), picture);
                } },
        };
        int sent = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.write);
            const QString route = QString::fromLatin1(c.route);
            const qint64 before = service.requestCount(route);
            ASSERT_TRUE(held(route, c.stored));
            c.act();
            ASSERT_TRUE(qml.waitFor([&] { return service.requestCount(route) == before + 1; }, kWait));
            EXPECT_EQ(earlier->outbox()->writes().size(), ++sent) << "not kept before it went";
        }
    } // quits: what is on its way is cancelled
    ASSERT_TRUE(service.releaseDelayed());
    ASSERT_TRUE(carriedOut(QStringLiteral("moveBookmark")));
    ASSERT_TRUE(carriedOut(QStringLiteral("createComment")));

    // This run, on the same disk; what goes again is held when it comes.
    ASSERT_TRUE(hold(QStringLiteral("deleteBookmark")));
    ASSERT_TRUE(hold(QStringLiteral("createComment")));
    ASSERT_TRUE(hold(QStringLiteral("updateBio")));
    ASSERT_TRUE(hold(QStringLiteral("uploadAvatar")));
    EXPECT_EQ(keptFiles().size(), 1) << "the picture is not kept on the device";
    auto container = signedInContainer(configuration, disk);
    ASSERT_TRUE(qml.waitFor([&] {
        return service.requestCount(QStringLiteral("deleteBookmark")) == 2
            && service.requestCount(QStringLiteral("createComment")) == 3
            && service.requestCount(QStringLiteral("updateBio")) == 2
            && service.requestCount(QStringLiteral("uploadAvatar")) == 2;
    }, kWait)) << "what the service lacks was not sent at sign-in";
    // Meanwhile the screens show them as the reader made them.
    FolderBookmarksViewModel folder(container->bookmarkService(), from);
    folder.setOutbox(container->outbox());
    await(folder.load());
    const auto listed = [&](const QString& comicId) {
        return std::any_of(folder.bookmarks().cbegin(), folder.bookmarks().cend(),
            [&](const Bookmark& bookmark) { return bookmark.comicId == comicId; });
    };
    EXPECT_FALSE(listed(removed)) << "the removal not sent yet is not shown";
    EXPECT_FALSE(listed(moved));
    CommentListViewModel comments(commented, container->commentService(),
        [&] { return container->authManager().currentUserId(); });
    comments.setOutbox(container->outbox());
    await(comments.load());
    ASSERT_EQ(comments.keptPosts().size(), 1);
    EXPECT_EQ(comments.keptPosts().at(0).toMap().value(QStringLiteral("content")).toString(), replyWords);
    EXPECT_EQ(countWords(comments.comments(), commentWords), 1);
    EXPECT_EQ(countWords(comments.comments(), replyWords), 0);
    ProfileViewModel profile(container->authManager(), container->userService(), disk, container->avatarProbe());
    profile.setOutbox(container->outbox());
    EXPECT_EQ(profile.bio(), bioWords);
    EXPECT_TRUE(profile.bioPending());
    EXPECT_EQ(profile.avatarPreviewData(), picture);
    EXPECT_TRUE(profile.avatarPending());

    ASSERT_TRUE(service.releaseDelayed());
    ASSERT_TRUE(qml.waitFor([&] {
        return container->outbox()->writes().isEmpty() && comments.keptPosts().isEmpty()
            && countWords(comments.comments(), replyWords) == 1 && !comments.isLoading();
    }, kWait)) << container->outbox()->writes().size() << " writes left";
    EXPECT_FALSE(profile.bioPending());
    EXPECT_EQ(profile.bio(), bioWords) << "the signed-in user does not show the bio saved";
    auto fetching = container->userService()->getCurrentUser();
    const User atService = await(std::move(fetching));
    EXPECT_EQ(atService.bio, bioWords);
    EXPECT_EQ(service.requestCount(QStringLiteral("updateBio")), 2) << "refused once, then sent once";
    EXPECT_FALSE(profile.avatarPending());
    EXPECT_NE(profile.avatarUrl(), avatarBefore);
    EXPECT_EQ(atService.avatarUrl, profile.avatarUrl());
    EXPECT_EQ(service.requestCount(QStringLiteral("uploadAvatar")), 2) << "refused once, then sent once";
    EXPECT_TRUE(keptFiles().isEmpty()) << "the picture stays on the device";
    EXPECT_FALSE(listed(removed));
    auto inTo = container->bookmarkService()->listBookmarks(to, 50, std::nullopt);
    const QList<Bookmark> there = await(std::move(inTo)).bookmarks;
    EXPECT_TRUE(std::any_of(there.cbegin(), there.cend(), [&](const Bookmark& b) { return b.comicId == moved; }));
    auto asking = container->comicService()->getComic(removed);
    EXPECT_FALSE(await(std::move(asking)).userState.isBookmarked);
    auto reading = container->commentService()->listComments(
        QStringLiteral("comic"), commented, 20, std::nullopt, CommentSort::mostUpdated);
    const QList<Comment> held = await(std::move(reading)).comments;
    EXPECT_EQ(countWords(held, commentWords), 1);
    EXPECT_EQ(countWords(held, replyWords), 1);
    EXPECT_EQ(service.requestCount(QStringLiteral("moveBookmark")), 1) << "stored after the quit, sent again";
    EXPECT_EQ(service.requestCount(QStringLiteral("deleteBookmark")), 2) << "refused once, then sent once";
    EXPECT_EQ(service.requestCount(QStringLiteral("createComment")), 3);
}

} // namespace
