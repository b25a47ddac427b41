// The library's lists against the stand-in with a peer in front that can break a connection: the
// folders, a folder's bookmarks and the reading history, each reloaded by its shortcut while the
// service fails the list's route (500) or the connection drops after the service answered. The
// rows on screen stay, no error state covers them, and the shared notice says what failed.

#include "Morvi_Comic/App/AppScreens.h"
#include "Morvi_Comic/App/DependencyContainer.h"
#include "Morvi_Comic/Common/ScreenFactory.h"
#include "Morvi_Comic/Library/LibraryScreens.h"
#include "Morvi_Comic/Library/LibraryViewModel.h"
#include "Morvi_Comic/Library/ReadingHistoryListViewModel.h"
#include "support/AppOverStandIn.h"
#include "support/Await.h"
#include "support/DroppingProxy.h"
#include "support/QmlTestHarness.h"
#include "support/StandInService.h"

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Services/BookmarkServiceProtocol.h"
#include "MorviKit/Services/ComicServiceProtocol.h"
#include "MorviKit/Services/EpisodeServiceProtocol.h"
#include "MorviKit/Services/ReadingHistoryServiceProtocol.h"
#include "MorviKit/Session/AuthManager.h"
#include "MorviKit/Stores/ReadingProgressStore.h"

#include <QQuickItem>

#include <gtest/gtest.h>

#include <functional>

using namespace morvi;
using namespace morvi::test;

namespace {

// The upper bound given to every qml.waitFor in this file; a condition that never comes true fails
// the surrounding assertion instead of hanging the run.
const int kWait = 10000;
// Both messages are compared with the notice's text character for character, so a change of
// wording in the app has to be made here too.
const QString kServiceFailed = QStringLiteral("Something went wrong. Please try again.");
const QString kConnectionFailed = QStringLiteral("Network error. Please check your connection.");

// A stack with the library as its first page. Both required properties must be passed when the
// scene is loaded, and because the view is handed this same stack, the test can follow navigation
// through currentItem.
const char* kLibraryTab = R"(
import QtQuick
import QtQuick.Controls
import MorviComic.Common
import MorviComic.Library
StackView {
    id: pageStack
    required property LibraryScreens screens
    required property LibraryViewModel libraryModel
    initialItem: Component {
        LibraryView { screens: pageStack.screens; viewModel: pageStack.libraryModel; opensProfile: false; stack: pageStack }
    }
}
)";

// Members are destroyed in reverse order of declaration, so the order here is part of the design:
// the QML harness goes first, then the factory, the models and the screens it was given as raw
// pointers, then the container, and the proxy and service last.
class ListReloadFaults : public ::testing::Test {
protected:
    StandInService service { { QStringLiteral("--demo-user"), QStringLiteral("demo:demo-password") } };
    // Built from the service's address, so the service has to be declared above it.
    DroppingProxy proxy { service.baseUrl() };
    InMemoryUserDefaults defaults;
    std::unique_ptr<DependencyContainer> container;
    QList<QString> comicIds;
    // What the screens show outlives them.
    std::unique_ptr<LibraryScreens> screens;
    std::unique_ptr<LibraryViewModel> library;
    std::unique_ptr<ReadingHistoryListViewModel> history;
    std::unique_ptr<ScreenFactory> factory;
    // Must stay the last member: the loaded scene holds plain pointers to the models above, and
    // they must still exist while it is torn down.
    QmlTestHarness qml;

    void SetUp() override
    {
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        ASSERT_TRUE(proxy.isListening());
        // The container is configured with the proxy's address, not the service's. That is what
        // lets a test break a connection on the way, while faults of the service itself are still
        // injected on the service directly.
        container = signedInContainer(standInConfiguration(service, QStringLiteral("morvi.library-tests"), proxy.baseUrl()), defaults);
        auto listing = container->comicService()->listComics(2, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt);
        const ComicsListData comics = await(std::move(listing));
        for (const Comic& comic : comics.comics)
            comicIds.append(comic.id);
        // Two comics are needed because the row checks look for a second row or a count of at
        // least 2.
        ASSERT_EQ(comicIds.size(), 2);
    }

    /// The item named so under `start`, in the visual tree first (where delegates are).
    static QQuickItem* findIn(QQuickItem* start, const char* name)
    {
        const QString wanted = QString::fromLatin1(name);
        QList<QQuickItem*> queue { start };
        // Breadth first: items are taken from the front and their children added at the back, so
        // the match nearest to the start wins. With a null start the loop is skipped and the
        // result is null.
        while (start && !queue.isEmpty()) {
            QQuickItem* item = queue.takeFirst();
            if (item->objectName() == wanted)
                return item;
            queue.append(item->childItems());
        }
        // The fallback searches the QObject tree, which can reach items that are owned under the
        // start but drawn under another parent.
        return start ? start->findChild<QQuickItem*>(wanted) : nullptr;
    }

    /// Visible, and every item it lies in too.
    static bool shown(const QQuickItem* item)
    {
        // A null item skips the loop and counts as shown, so callers check the pointer before
        // asking.
        for (; item; item = item->parentItem()) {
            if (!item->isVisible())
                return false;
        }
        return true;
    }

    /// Reloads the list on screen by its shortcut, first under a 500 on `route`, then with the
    /// connection dropped after the service answered `path`: each time `rowsShown` must hold
    /// afterwards, the error state must stay hidden and the notice must say what failed.
    void reloadUnderFaults(const QString& route, const QByteArray& path, const std::function<QQuickItem*()>& page,
        const std::function<bool()>& rowsShown, const char* errorState)
    {
        const struct {
            const char* name;
            bool dropped;
            QString message;
        } cases[] = {
            { "500", false, kServiceFailed },
            { "dropped connection", true, kConnectionFailed },
        };
        // The cases share one scene, so each must leave the notice hidden and the faults cleared
        // for the next.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_TRUE(qml.waitFor(rowsShown, kWait)) << "no rows to keep";
            // Looked up through page() in each round, since the page on screen depends on where
            // the test has navigated.
            QQuickItem* notice = findIn(page(), "actionNotice");
            ASSERT_TRUE(notice);
            // If the notice were already up, the wait after the reload would succeed at once
            // without proving anything about this failure.
            ASSERT_FALSE(notice->isVisible());
            // The two faults act at different places: the drop is armed on the proxy by method and
            // path, the 500 on the service by route name.
            if (c.dropped)
                proxy.dropAfterForwarding("GET", path, 4); // a lost GET may be sent once more by the network stack
            else
                ASSERT_TRUE(service.injectFault(route, 500, 4));

            qml.keyClick(Qt::Key_R, Qt::ControlModifier);
            ASSERT_TRUE(qml.waitFor([&] { return shown(notice); }, kWait)) << "a failed reload says nothing";
            EXPECT_EQ(notice->property("text").toString(), c.message);
            // Checked only once the notice is up, when the failure has already reached the screen;
            // any earlier, the rows might merely not have been touched yet.
            EXPECT_TRUE(rowsShown()) << "a failed reload took the rows away";
            // A missing item fails the check as well, so a renamed error state cannot pass for a
            // hidden one.
            QQuickItem* error = findIn(page(), errorState);
            EXPECT_TRUE(error && !shown(error)) << "the error state covers the rows";

            // Faults left unused by this reload would otherwise hit a later one. Both kinds are
            // cleared whichever case ran.
            proxy.clearDrops();
            ASSERT_TRUE(service.clearFaults());
            // Escape dismisses the notice, as a keyboard user would.
            qml.keyClick(Qt::Key_Escape);
            ASSERT_TRUE(qml.waitFor([&] { return !notice->isVisible(); }, kWait));
        }
    }
};

TEST_F(ListReloadFaults, TheFoldersAndAFoldersBookmarksStayWhenAReloadFails)
{
    // Bookmarked with no folder given; these two are the rows expected later under "All
    // Bookmarks".
    for (const QString& comicId : comicIds) {
        auto bookmarking = container->bookmarkService()->createBookmark(comicId, std::nullopt);
        await(std::move(bookmarking));
    }
    auto creating = container->bookmarkService()->createFolder(QStringLiteral("Later"));
    await(std::move(creating));

    screens = std::make_unique<LibraryScreens>(libraryServicesOf(*container));
    library = std::make_unique<LibraryViewModel>(container->bookmarkService());
    factory = std::make_unique<ScreenFactory>(screenServicesOf(*container));
    registerAppScreens(*factory);
    // Provided to the engine before the scene is loaded, so it is in place for pages created
    // during or after loading.
    ScreenFactory::provide(&qml.engine(), factory.get());
    QQuickItem* stack = qml.load(QString::fromUtf8(kLibraryTab), { 390, 844 },
        { { "screens", QVariant::fromValue<QObject*>(screens.get()) },
            { "libraryModel", QVariant::fromValue<QObject*>(library.get()) } });
    ASSERT_TRUE(stack);
    // Reads currentItem on every call, so the same lambda means the folders page now and the
    // bookmarks page after the click.
    const auto page = [&] { return stack->property("currentItem").value<QQuickItem*>(); };
    const auto inPage = [&](const char* name) { return findIn(page(), name); };

    {
        SCOPED_TRACE("folders");
        reloadUnderFaults(QStringLiteral("listFolders"), "/bookmark-folders", page, [&] {
            QQuickItem* all = inPage("allBookmarksRow");
            QQuickItem* second = inPage("folderRow_1");
            return all && second && shown(all) && shown(second) && library->count() >= 2;
        }, "libraryError");
    }

    // Into "All Bookmarks" by a click, as the reader goes.
    QQuickItem* all = inPage("allBookmarksRow");
    ASSERT_TRUE(all);
    qml.click(all);
    // The list can exist while the stack is still sliding it in; busy turns false when the
    // transition ends, and only then is the shortcut sent.
    ASSERT_TRUE(qml.waitFor([&] { return inPage("bookmarksList") && !stack->property("busy").toBool(); }, kWait));
    {
        SCOPED_TRACE("bookmarks");
        reloadUnderFaults(QStringLiteral("listBookmarks"), "/bookmarks", page, [&] {
            QQuickItem* list = inPage("bookmarksList");
            return list && shown(list) && list->property("count").toInt() >= 2;
        }, "bookmarksError");
    }
}

TEST_F(ListReloadFaults, TheReadingHistoryStaysWhenAReloadFails)
{
    // One history entry per comic, so two comics give the list its second row, historyRow_1.
    for (const QString& comicId : comicIds) {
        auto listing = container->episodeService()->listEpisodes(comicId, 1, std::nullopt, std::nullopt);
        const EpisodesListData episodes = await(std::move(listing));
        // Taking first() of an empty list is not allowed, so this guards the lines below.
        ASSERT_FALSE(episodes.episodes.isEmpty());
        UpsertReadingHistoryPayload payload;
        payload.episodeId = episodes.episodes.first().id;
        payload.episodeOrder = 1;
        payload.episodeTitle = episodes.episodes.first().title;
        payload.pageIndex = 1;
        payload.totalPages = 8;
        auto upsert = container->readingHistoryService()->upsertReadingHistory(comicId, payload);
        await(std::move(upsert));
    }

    // The model gets only a pointer to the progress store, obtained from the container, which is
    // declared earlier and therefore outlives the model.
    history = std::make_unique<ReadingHistoryListViewModel>(container->readingHistoryService(), &container->readingProgressStore());
    QQuickItem* root = qml.load(QStringLiteral("import MorviComic.Library\nReadingHistoryListView {}"), { 390, 844 },
        { { "viewModel", QVariant::fromValue<QObject*>(history.get()) } });
    ASSERT_TRUE(root);
    // Nothing is navigated here, so the page is the loaded root in both rounds.
    reloadUnderFaults(QStringLiteral("readingHistories"), "/reading-history", [&] { return root; }, [&] {
        QQuickItem* list = findIn(root, "historyList");
        QQuickItem* second = findIn(root, "historyRow_1");
        return list && second && shown(list) && shown(second);
    }, "historyError");
}

} // namespace
