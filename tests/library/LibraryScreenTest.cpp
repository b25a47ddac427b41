// The library screens with their models (fake bookmark service), and end to end against the
// stand-in: create a folder, bookmark a comic into it, move it, remove it.

#include "Morvi_Comic/App/AppScreens.h"
#include "Morvi_Comic/App/DependencyContainer.h"
#include "Morvi_Comic/Common/ScreenFactory.h"
#include "Morvi_Comic/Library/AvatarProbe.h"
#include "Morvi_Comic/Library/FolderBookmarksViewModel.h"
#include "Morvi_Comic/Library/LibraryScreens.h"
#include "Morvi_Comic/Library/LibraryViewModel.h"
#include "LibraryTestSupport.h"
#include "fakes/FakeServices.h"
#include "support/Await.h"
#include "support/HeldSleeps.h"
#include "support/QmlTestHarness.h"
#include "support/StandInService.h"

#include "MorviKit/Services/BookmarkServiceProtocol.h"
#include "MorviKit/Services/ComicServiceProtocol.h"
#include "MorviUI/MorviColors.h"

#include <QNetworkAccessManager>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::test;

// Drives the real view over a scripted bookmark service in two steps: the folder list as it is
// shown, then the New Folder sheet. The test never calls the model's load itself, so loading the
// view has to lead to the list request.
TEST(LibraryScreen, ListsFoldersVerbatimAndCreatesOnlyNonBlankNames)
{
    Session session;
    QNetworkAccessManager network;
    AvatarProbe probe(session.auth, &network);
    auto bookmarks = std::make_shared<FakeBookmarkService>();
    LibraryScreens::Services services;
    // These three are plain pointers to locals, so session and probe must be declared above
    // screens and thus be destroyed after it. The bookmark service is shared instead, as the
    // screens, the model and the test all use the same fake.
    services.authManager = &session.auth;
    services.defaults = &session.defaults;
    services.avatarProbe = &probe;
    services.bookmarkService = bookmarks;
    LibraryScreens screens(services);
    LibraryViewModel vm(bookmarks);
    // Queued before the view is loaded, so the answer is there whenever the list is first asked
    // for. The default folder carries the name "x" on purpose, to show that its title does not
    // come from the service.
    bookmarks->listFoldersCalls.answer({ { { QStringLiteral("d"), QStringLiteral("x"), true, {}, {} },
                                             { QStringLiteral("f"), QStringLiteral("Save"), false, {}, {} } },
        std::nullopt, 2 });

    QmlTestHarness qml;
    ASSERT_TRUE(qml.load(QStringLiteral("import MorviComic.Library\nLibraryView {}"), { 390, 844 },
        { { "viewModel", QVariant::fromValue<QObject*>(&vm) }, { "screens", QVariant::fromValue<QObject*>(&screens) } }));
    // Row 1 is the last of the two, so once it exists row 0 is read without a wait of its own.
    ASSERT_TRUE(qml.waitFor([&] { return qml.find(QStringLiteral("folderRow_1")) != nullptr; }));
    // The service said "x"; the row's title follows the default flag instead. The ordinary folder
    // below keeps the service's "Save" as it is.
    EXPECT_EQ(qml.find(QStringLiteral("folderRow_0"))->property("title").toString(), QStringLiteral("Default Folder"));
    EXPECT_FALSE(qml.find(QStringLiteral("folderRow_0"))->property("hasMenu").toBool());
    EXPECT_EQ(qml.find(QStringLiteral("folderRow_1"))->property("title").toString(), QStringLiteral("Save"));
    EXPECT_TRUE(qml.find(QStringLiteral("folderRow_1"))->property("hasMenu").toBool());

    qml.click(qml.find(QStringLiteral("newFolderButton")));
    qml.settle();
    auto* field = qml.find(QStringLiteral("folderNameField"));
    auto* create = qml.find(QStringLiteral("nameSubmit"));
    ASSERT_TRUE(field && create);
    // A space and a tab make the field non-empty but still blank, so an emptiness check alone
    // would enable the button here.
    qml.typeText(field, QStringLiteral(" \t"));
    EXPECT_FALSE(create->isEnabled());
    // The answer has to be queued before the click, because the call count is checked right after
    // it with no wait in between.
    bookmarks->createFolderCalls.answer({ QStringLiteral("n"), QStringLiteral("Manga"), false, {}, {} });
    qml.typeText(field, QStringLiteral("Manga "));
    EXPECT_TRUE(create->isEnabled());
    qml.click(create);
    ASSERT_EQ(bookmarks->createFolderCalls.count(), 1);
    // The space typed after "Manga" is gone by the time the name reaches the service, so the
    // trimming happens on this side.
    EXPECT_EQ(std::get<0>(bookmarks->createFolderCalls.lastArguments()), QStringLiteral("Manga"));
    // Two folders were listed as rows 0 and 1, so row 2 is the new one. No second folder list is
    // queued for it.
    EXPECT_TRUE(qml.waitFor([&] { return qml.find(QStringLiteral("folderRow_2")) != nullptr; }));
}

// A folder's "More" button shows the keyboard's focus as every other button does: the accent ring,
// not a grey fill of its own.
TEST(LibraryScreen, TheFolderMoreButtonShowsTheAccentRingWhileItHasTheKeyboard)
{
    QmlTestHarness qml;
    ASSERT_TRUE(qml.load(QStringLiteral("import MorviComic.Library\nFolderRow { title: \"Save\"; hasMenu: true }"),
        { 390, 48 }));
    QQuickItem* more = qml.find(QStringLiteral("folderMore"));
    ASSERT_TRUE(more);
    auto* ground = more->property("background").value<QQuickItem*>();
    ASSERT_TRUE(ground);
    // Reads the border again on each call. It is a grouped property of the background, reached as
    // an object of its own whose width and color are then read by name.
    const auto ring = [&] { return qvariant_cast<QObject*>(ground->property("border")); };
    ASSERT_TRUE(ring());
    // The starting point: without it, a ring that is drawn all the time would pass the check for
    // width 2 below.
    EXPECT_EQ(ring()->property("width").toReal(), 0);
    // The reason matters: Qt Quick Controls counts focus as visual focus only when it came by
    // keyboard, such as Tab, so focus given for another reason would not stand for this case.
    more->forceActiveFocus(Qt::TabFocusReason);
    qml.settle();
    EXPECT_EQ(ring()->property("width").toReal(), 2);
    EXPECT_EQ(ring()->property("color").value<QColor>(), MorviColors::instance()->accentInk());
    // Alpha 0 means the background is fully transparent, so the ring is the only thing that marks
    // the focus.
    EXPECT_EQ(ground->property("color").value<QColor>().alpha(), 0) << "a fill of its own";
}

// A bookmark's texts stay within its row whatever its tags: a long title with many tags grew
// the chips onto line after line, over the row below.
TEST(LibraryScreen, ABookmarksTitleAuthorsAndTagsStayWithinItsRow)
{
    // Two tags are the ordinary case. Twelve, together with a title of 104 characters (13 repeated
    // 8 times) in a row 390 wide, push the texts towards more lines than the row has room for.
    const struct {
        const char* name;
        int tags;
    } cases[] = { { "two tags", 2 }, { "more tags than one line holds", 12 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList tags;
        for (int i = 0; i < c.tags; ++i)
            tags << QStringLiteral("tag number %1").arg(i);
        QmlTestHarness qml;
        // The title goes into the QML source through arg, while the tags are handed over as an
        // initial property, which spares writing the list out as QML.
        ASSERT_TRUE(qml.load(QStringLiteral("import MorviComic.Library\nFolderBookmarkRow { objectName: \"row\"; "
                                            "title: \"%1\"; authors: \"Ann, Bo\" }")
                                 .arg(QStringLiteral("A long title ").repeated(8)),
            { 390, 200 }, { { "tags", tags } }));
        QQuickItem* row = qml.find(QStringLiteral("row"));
        QQuickItem* texts = qml.find(QStringLiteral("bookmarkTexts"));
        QQuickItem* chips = qml.find(QStringLiteral("bookmarkTags"));
        ASSERT_TRUE(row && texts && chips);
        // Both rectangles are taken in scene coordinates, since the x and y of each item are
        // relative to its own parent and could not be compared directly.
        const QRectF within = QmlTestHarness::sceneRect(row);
        EXPECT_TRUE(within.contains(QmlTestHarness::sceneRect(texts)))
            << "texts " << texts->y() << "+" << texts->height() << " in a row of " << row->height();
        // What the chips' line does not hold is cut, not drawn past it.
        EXPECT_TRUE(chips->clip() || chips->childrenRect().height() <= chips->height());
    }
}

// A folder change whose answer never came, while the folders cannot be had either: the notice
// says it is not confirmed yet and offers Check again, which asks the service and shows what it
// holds.
TEST(LibraryScreen, AnUnknownOutcomeOffersCheckAgainWhichShowsWhatTheServiceHolds)
{
    Session session;
    QNetworkAccessManager network;
    AvatarProbe probe(session.auth, &network);
    auto bookmarks = std::make_shared<FakeBookmarkService>();
    LibraryScreens::Services services;
    services.authManager = &session.auth;
    services.defaults = &session.defaults;
    services.avatarProbe = &probe;
    services.bookmarkService = bookmarks;
    LibraryScreens screens(services);
    HeldSleeps sleeps; // outlives the model
    LibraryViewModel vm(bookmarks);
    // The tracker of unconfirmed writes now waits through the test's own sleep function. The test
    // does nothing with those sleeps afterwards, so its only step towards a fresh list is the
    // click on Check again.
    vm.unconfirmedWrites().setSleep(sleeps.function());
    const BookmarkFolder defaultFolder { QStringLiteral("d"), QStringLiteral("x"), true, {}, {} };
    bookmarks->listFoldersCalls.answer({ { defaultFolder }, std::nullopt, 1 });

    QmlTestHarness qml;
    ASSERT_TRUE(qml.load(QStringLiteral("import MorviComic.Library\nLibraryView {}"), { 390, 844 },
        { { "viewModel", QVariant::fromValue<QObject*>(&vm) }, { "screens", QVariant::fromValue<QObject*>(&screens) } }));
    ASSERT_TRUE(qml.waitFor([&] { return qml.find(QStringLiteral("folderRow_0")) != nullptr; }));

    // Both failures are queued before the create is sent. A network error does not tell whether
    // the service made the folder, and the failing list keeps the model from finding out, which
    // leaves the outcome open.
    bookmarks->createFolderCalls.failWith(APIError::networkError(QStringLiteral("timed out")));
    bookmarks->listFoldersCalls.failWith(APIError::networkError(QStringLiteral("timed out")));
    vm.submitCreate(QStringLiteral("Late"));
    QQuickItem* notice = qml.find(QStringLiteral("actionNotice"));
    ASSERT_TRUE(notice);
    ASSERT_TRUE(qml.waitFor([&] { return notice->property("shown").toBool(); }));
    EXPECT_EQ(notice->property("text").toString(), QStringLiteral("Not confirmed yet — checking"));
    QQuickItem* checkAgain = qml.find(QStringLiteral("actionNoticeAction"));
    ASSERT_TRUE(checkAgain && checkAgain->isVisible());
    EXPECT_EQ(checkAgain->property("text").toString(), QStringLiteral("Check again"));
    // Until the service has confirmed it, the folder must not appear as a row, not even as a
    // guess.
    EXPECT_EQ(qml.find(QStringLiteral("folderRow_1")), nullptr);

    // From here on the service lists the folder, as if the create had gone through and only its
    // answer had been lost.
    bookmarks->listFoldersCalls.answer(
        { { defaultFolder, { QStringLiteral("late"), QStringLiteral("Late"), false, {}, {} } }, std::nullopt, 2 });
    qml.click(checkAgain);
    ASSERT_TRUE(qml.waitFor([&] { return qml.find(QStringLiteral("folderRow_1")) != nullptr; }));
    EXPECT_EQ(qml.find(QStringLiteral("folderRow_1"))->property("title").toString(), QStringLiteral("Late"));
    EXPECT_TRUE(qml.waitFor([&] { return !notice->property("shown").toBool(); }));
    EXPECT_FALSE(vm.changeFateUnknown());
    // Still the one call from the start: checking again reads the folders and does not send the
    // create a second time, which could make a duplicate.
    EXPECT_EQ(bookmarks->createFolderCalls.count(), 1);
}

namespace {

/// An item anywhere in the window, popups (sheets, menus) included.
QQuickItem* findInWindow(QmlTestHarness& qml, const QString& objectName)
{
    // Starts at the content item because Qt Quick Controls places popups in an overlay below it,
    // outside the page that opened them. A search from the page alone would miss sheets and menus.
    QList<QQuickItem*> queue { qml.window()->contentItem() };
    while (!queue.isEmpty()) {
        QQuickItem* item = queue.takeFirst();
        // isVisible is the effective visibility, so an item under a hidden parent does not count.
        // This passes over pages covered in the stack, which can hold items of the same name.
        if (item->objectName() == objectName && item->isVisible())
            return item;
        // Children go to the back of the queue and items are taken from the front, so the search
        // runs level by level and the match nearest the root wins.
        queue.append(item->childItems());
    }
    // A null result rather than a failure lets callers poll this inside waitFor until the item
    // turns up.
    return nullptr;
}

/// Whole inside the window: a sheet has finished sliding in.
bool onScreen(QmlTestHarness& qml, QQuickItem* item)
{
    // A null item gives false, so the result of findInWindow can be passed straight in. In a
    // window 390 x 844, an item 48 high at y 820 ends at 868 and is not yet on screen; at y 700 it
    // is.
    return item && QRectF(QPointF(0, 0), qml.window()->size()).contains(QmlTestHarness::sceneRect(item));
}

// The library tab's stack, as the shell has it, with a way in to a comic page as any screen
// that lists comics has.
const char* kLibraryTab = R"(
import QtQuick
import QtQuick.Controls
import MorviComic.Common
import MorviComic.Library
StackView {
    id: pageStack
    required property LibraryScreens screens
    required property LibraryViewModel libraryModel
    function openComic(comicId) { ScreenFactory.push(pageStack, "comicDetail", { "comicId": comicId }) }
    function back() { pop() }
    initialItem: Component {
        LibraryView { screens: pageStack.screens; viewModel: pageStack.libraryModel; opensProfile: false; stack: pageStack }
    }
}
)";

} // namespace

// One long scenario in which the steps build on each other: the ids of the new folder, the default
// folder and the comic are picked up early and used to find rows later. ASSERT guards what later
// steps need, so the test stops there instead of failing all the way down.
TEST(LibraryEndToEnd, CreateBookmarkMoveAndRemove)
{
    // Given to the waits that depend on answers from the service. Waits without it are for a page
    // change or a sheet sliding in.
    const int wait = 10000;
    // The same name and password are used for the login below; the two must be changed together.
    StandInService service({ QStringLiteral("--demo-user"), QStringLiteral("demo:demo-password") });
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    AppConfiguration configuration;
    configuration.apiBaseUrl = service.baseUrl();
    configuration.apiKey = service.apiKey();
    configuration.signingKey = service.signingKey();
    configuration.keychainService = QStringLiteral("morvi.library-tests");
    configuration.adHost = service.adHost();
    // The .invalid domain is reserved and never resolves, so nothing can be reached through a
    // share link made here.
    configuration.shareHost = QUrl(QStringLiteral("https://share.morvi.invalid"));
    InMemoryUserDefaults defaults;
    DependencyContainer::Overrides overrides;
    // Keeps credentials in memory, so the test neither reads nor writes the machine's own
    // keychain.
    overrides.keychain = std::make_unique<InMemoryKeychainService>();
    DependencyContainer container(configuration, defaults, std::move(overrides));
    await(container.authManager().login(QStringLiteral("demo"), QStringLiteral("demo-password"), false));
    auto bookmarkService = container.bookmarkService();

    LibraryScreens::Services services;
    services.authManager = &container.authManager();
    services.defaults = &container.userDefaults();
    services.avatarProbe = &container.avatarProbe();
    services.userService = container.userService();
    services.bookmarkService = bookmarkService;
    services.adService = container.adService();
    services.readingProgressStore = &container.readingProgressStore();
    LibraryScreens screens(services);
    LibraryViewModel library(bookmarkService);
    ScreenFactory factory(screenServicesOf(container));
    // The factory must know its screens before a page is opened, as the QML above pushes the comic
    // page by the name "comicDetail".
    registerAppScreens(factory);

    QmlTestHarness qml;
    ScreenFactory::provide(&qml.engine(), &factory);
    QQuickItem* stack = qml.load(QString::fromUtf8(kLibraryTab), { 390, 844 },
        { { "screens", QVariant::fromValue<QObject*>(&screens) }, { "libraryModel", QVariant::fromValue<QObject*>(&library) } });
    ASSERT_TRUE(stack);
    const auto depth = [&] { return stack->property("depth").toInt(); };
    // Waits out the transition, because both pages are visible while one slides away and
    // findInWindow could return an item of the page that is leaving.
    const auto back = [&] {
        QMetaObject::invokeMethod(stack, "back");
        ASSERT_TRUE(qml.waitFor([&] { return !stack->property("busy").toBool(); }));
        qml.settle();
    };
    ASSERT_TRUE(qml.waitFor([&] { return !library.isLoading() && findInWindow(qml, "allBookmarksRow"); }, wait));
    ASSERT_FALSE(library.hasError());

    // Create a folder from the library's "New Folder".
    qml.click(qml.find(QStringLiteral("newFolderButton")));
    qml.settle();
    // One space in front and two behind are to be dropped, while the one between the words stays.
    // The Chinese characters check that the name survives the trip to the service and back.
    qml.typeText(findInWindow(qml, "folderNameField"), QStringLiteral(" 漫画 Favourites  "));
    qml.click(findInWindow(qml, "nameSubmit"));
    ASSERT_TRUE(qml.waitFor([&] {
        return !library.folders().isEmpty() && library.folders().constLast().name == QStringLiteral("漫画 Favourites");
    }, wait));
    // A copy, not a reference, as the model's folder list changes during the steps that follow
    // while this id is needed to the end.
    const BookmarkFolder created = library.folders().constLast();
    QString defaultId;
    for (const auto& folder : library.folders()) {
        if (folder.isDefault)
            defaultId = folder.id;
    }
    // With no default folder the id would stay empty, and the row names built from it later would
    // match nothing.
    ASSERT_FALSE(defaultId.isEmpty());

    // Open a comic page and bookmark the comic into the new folder through its sheet.
    auto comicsTask = container.comicService()->listComics(1, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
        std::nullopt, std::nullopt, std::nullopt);
    const ComicsListData comics = await(std::move(comicsTask));
    ASSERT_FALSE(comics.comics.isEmpty());
    const QString comicId = comics.comics.first().id;
    // Functions declared in QML take their arguments as QVariant, so the id has to be passed as
    // one for the call to find its function.
    QMetaObject::invokeMethod(stack, "openComic", Q_ARG(QVariant, comicId));
    ASSERT_TRUE(qml.waitFor([&] { return findInWindow(qml, "comicDetailContent") && !stack->property("busy").toBool(); }, wait));
    QObject* page = qml.find(QStringLiteral("comicDetailView"));
    ASSERT_TRUE(page);
    auto* comicModel = page->property("viewModel").value<QObject*>();
    ASSERT_FALSE(comicModel->property("isBookmarked").toBool());
    qml.click(qml.find(QStringLiteral("bookmarkButton")));
    QQuickItem* folderChoice = nullptr;
    ASSERT_TRUE(qml.waitFor([&] {
        // The sheet names its rows by folder id, whereas the library names them by position, such
        // as "folderRow_1". The shared prefix does not mix them up, since the whole name is
        // compared.
        folderChoice = findInWindow(qml, QStringLiteral("folderRow_") + created.id);
        return onScreen(qml, folderChoice);
    }, wait));
    QQuickItem* sheet = findInWindow(qml, "bookmarkSheet");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->property("selectedFolderId").toString(), defaultId); // seeded with the default
    qml.settle();
    qml.click(folderChoice);
    EXPECT_EQ(sheet->property("selectedFolderId").toString(), created.id);
    qml.click(findInWindow(qml, "primaryButtonArea"));
    // Checked straight after the click, without a wait: the model shows the bookmark at once, and
    // the request is only awaited on the next line.
    EXPECT_TRUE(comicModel->property("isBookmarked").toBool());
    ASSERT_TRUE(qml.waitFor([&] { return !service.lastRequests(5, QStringLiteral("createBookmark")).isEmpty(); }, wait));
    back();
    ASSERT_EQ(depth(), 1);

    // In the library: the folder lists it, and its row opens the comic page again.
    QQuickItem* folderRow = nullptr;
    // The library's rows carry positions, so the folder's index is looked up by id first. If the
    // new folder is second, i is 1 and the row is "folderRow_1". Polling covers the time in which
    // the list or its row is not there yet.
    ASSERT_TRUE(qml.waitFor([&] {
        for (int i = 0; i < library.folders().size() && !folderRow; ++i) {
            if (library.folders().at(i).id == created.id)
                folderRow = findInWindow(qml, QStringLiteral("folderRow_") + QString::number(i));
        }
        return folderRow != nullptr;
    }, wait));
    EXPECT_EQ(folderRow->property("title").toString(), QStringLiteral("漫画 Favourites"));
    qml.click(folderRow);
    ASSERT_TRUE(qml.waitFor([&] { return findInWindow(qml, "bookmarkRow_0") && !stack->property("busy").toBool(); }, wait));
    EXPECT_EQ(findInWindow(qml, "bookmarkRow_0")->property("title").toString(), comics.comics.first().title);
    // The folder is new, so the bookmark just made must be the only one in it.
    EXPECT_FALSE(findInWindow(qml, "bookmarkRow_1"));
    qml.click(findInWindow(qml, "bookmarkRow_0"));
    // Depth 3 is the library, the folder and the comic page.
    ASSERT_TRUE(qml.waitFor([&] { return depth() == 3 && !stack->property("busy").toBool(); }));
    EXPECT_EQ(stack->property("currentItem").value<QQuickItem*>()->objectName(), "comicDetailScreen");
    back();

    // Move it to the default folder: it leaves this folder's list once the service agrees.
    ASSERT_TRUE(qml.waitFor([&] { return findInWindow(qml, "bookmarkMore_0") != nullptr; }, wait));
    qml.click(findInWindow(qml, "bookmarkMore_0"));
    ASSERT_TRUE(qml.waitFor([&] { return onScreen(qml, findInWindow(qml, "moveToFolder")); }));
    qml.settle();
    qml.click(findInWindow(qml, "moveToFolder"));
    QQuickItem* target = nullptr;
    ASSERT_TRUE(qml.waitFor([&] {
        target = findInWindow(qml, QStringLiteral("pickerFolder_") + defaultId);
        return onScreen(qml, target);
    }, wait));
    qml.settle();
    qml.click(target);
    // The moved bookmark was the folder's only one, so the empty state appearing is the sign that
    // it has left.
    ASSERT_TRUE(qml.waitFor([&] { return findInWindow(qml, "bookmarksEmpty") != nullptr; }, wait));
    back();

    // All bookmarks: there, in the default folder; "Remove Bookmark" takes it away for good.
    ASSERT_TRUE(qml.waitFor([&] { return findInWindow(qml, "allBookmarksRow") != nullptr; }, wait));
    qml.click(findInWindow(qml, "allBookmarksRow"));
    ASSERT_TRUE(qml.waitFor([&] { return depth() == 2 && !stack->property("busy").toBool(); }));
    int row = -1;
    ASSERT_TRUE(qml.waitFor([&] {
        // Other bookmarks may be listed here too, so the comic is found by its title among the
        // first 25 rows. The position found also names its "More" button: row 1 goes with
        // "bookmarkMore_1".
        for (int i = 0; i < 25 && row < 0; ++i) {
            QQuickItem* item = findInWindow(qml, QStringLiteral("bookmarkRow_") + QString::number(i));
            if (item && item->property("title").toString() == comics.comics.first().title)
                row = i;
        }
        return row >= 0;
    }, wait));
    // Asks the service directly, so the move is proved by what it stores and not only by what the
    // screens show.
    auto listedTask = bookmarkService->listBookmarks(defaultId, 25, std::nullopt);
    const BookmarksListData inDefault = await(std::move(listedTask));
    EXPECT_TRUE(std::any_of(inDefault.bookmarks.begin(), inDefault.bookmarks.end(),
        [&](const Bookmark& b) { return b.comicId == comicId; }));
    qml.click(findInWindow(qml, QStringLiteral("bookmarkMore_") + QString::number(row)));
    ASSERT_TRUE(qml.waitFor([&] { return onScreen(qml, findInWindow(qml, "removeBookmark")); }));
    qml.settle();
    qml.click(findInWindow(qml, "removeBookmark"));
    // The list below is asked for only after the delete has reached the service; sooner, it could
    // still hold the bookmark.
    ASSERT_TRUE(qml.waitFor([&] { return !service.lastRequests(5, QStringLiteral("deleteBookmark")).isEmpty(); }, wait));
    qml.settle();
    auto allTask = bookmarkService->listBookmarks(std::nullopt, 25, std::nullopt);
    const BookmarksListData all = await(std::move(allTask));
    for (const auto& b : all.bookmarks)
        EXPECT_NE(b.comicId, comicId);
    back();

    // Renaming and deleting the folder go through too.
    await(library.renameFolder(created.id, QStringLiteral("Renamed")));
    EXPECT_EQ(library.folders().constLast().name, QStringLiteral("Renamed"));
    await(library.deleteFolder(created.id));
    // Loads the folders afresh, so the check below looks at the service's answer and not at a list
    // the model merely edited itself.
    await(library.load());
    for (const auto& f : library.folders())
        EXPECT_NE(f.id, created.id);
}
