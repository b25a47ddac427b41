// The library screens with their models (fake bookmark service), and end to end against the
// stand-in: create a folder, bookmark a comic into it, move it, remove it.

#include "Morvi_Comic/App/DependencyContainer.h"
#include "Morvi_Comic/Library/AvatarProbe.h"
#include "Morvi_Comic/Library/FolderBookmarksViewModel.h"
#include "Morvi_Comic/Library/LibraryScreens.h"
#include "Morvi_Comic/Library/LibraryViewModel.h"
#include "LibraryTestSupport.h"
#include "fakes/FakeServices.h"
#include "support/Await.h"
#include "support/QmlTestHarness.h"
#include "support/StandInService.h"

#include "MorviKit/Services/BookmarkServiceProtocol.h"
#include "MorviKit/Services/ComicServiceProtocol.h"

#include <QNetworkAccessManager>
#include <QQuickItem>

#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::test;

TEST(LibraryScreen, ListsFoldersVerbatimAndCreatesOnlyNonBlankNames)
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
    LibraryViewModel vm(bookmarks);
    bookmarks->listFoldersCalls.answer({ { { QStringLiteral("d"), QStringLiteral("x"), true, {}, {} },
                                             { QStringLiteral("f"), QStringLiteral("Save"), false, {}, {} } },
        std::nullopt, 2 });

    QmlTestHarness qml;
    ASSERT_TRUE(qml.load(QStringLiteral("import MorviComic.Library\nLibraryView {}"), { 390, 844 },
        { { "viewModel", QVariant::fromValue<QObject*>(&vm) }, { "screens", QVariant::fromValue<QObject*>(&screens) } }));
    ASSERT_TRUE(qml.waitFor([&] { return qml.find(QStringLiteral("folderRow_1")) != nullptr; }));
    EXPECT_EQ(qml.find(QStringLiteral("folderRow_0"))->property("title").toString(), QStringLiteral("Default Folder"));
    EXPECT_FALSE(qml.find(QStringLiteral("folderRow_0"))->property("hasMenu").toBool());
    EXPECT_EQ(qml.find(QStringLiteral("folderRow_1"))->property("title").toString(), QStringLiteral("Save"));
    EXPECT_TRUE(qml.find(QStringLiteral("folderRow_1"))->property("hasMenu").toBool());

    qml.click(qml.find(QStringLiteral("newFolderButton")));
    qml.settle();
    auto* field = qml.find(QStringLiteral("folderNameField"));
    auto* create = qml.find(QStringLiteral("nameSubmit"));
    ASSERT_TRUE(field && create);
    qml.typeText(field, QStringLiteral(" \t"));
    EXPECT_FALSE(create->isEnabled());
    bookmarks->createFolderCalls.answer({ QStringLiteral("n"), QStringLiteral("Manga"), false, {}, {} });
    qml.typeText(field, QStringLiteral("Manga "));
    EXPECT_TRUE(create->isEnabled());
    qml.click(create);
    ASSERT_EQ(bookmarks->createFolderCalls.count(), 1);
    EXPECT_EQ(std::get<0>(bookmarks->createFolderCalls.lastArguments()), QStringLiteral("Manga"));
    EXPECT_TRUE(qml.waitFor([&] { return qml.find(QStringLiteral("folderRow_2")) != nullptr; }));
}

TEST(LibraryEndToEnd, CreateBookmarkMoveAndRemove)
{
    StandInService service({ QStringLiteral("--demo-user"), QStringLiteral("demo:demo-password") });
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    AppConfiguration configuration;
    configuration.apiBaseUrl = service.baseUrl();
    configuration.apiKey = service.apiKey();
    configuration.signingKey = service.signingKey();
    configuration.keychainService = QStringLiteral("morvi.library-tests");
    configuration.adHost = service.adHost();
    configuration.shareHost = QUrl(QStringLiteral("https://share.morvi.invalid"));
    InMemoryUserDefaults defaults;
    DependencyContainer::Overrides overrides;
    overrides.keychain = std::make_unique<InMemoryKeychainService>();
    DependencyContainer container(configuration, defaults, std::move(overrides));
    await(container.authManager().login(QStringLiteral("demo"), QStringLiteral("demo-password"), false));
    auto bookmarkService = container.bookmarkService();

    LibraryViewModel library(bookmarkService);
    await(library.load());
    ASSERT_FALSE(library.hasError());
    await(library.createFolder(QStringLiteral("漫画 Favourites")));
    const BookmarkFolder created = library.folders().constLast();
    EXPECT_EQ(created.name, QStringLiteral("漫画 Favourites"));
    QString defaultId;
    for (const auto& folder : library.folders()) {
        if (folder.isDefault)
            defaultId = folder.id;
    }
    ASSERT_FALSE(defaultId.isEmpty());

    // Bookmark a comic into the new folder, as the comic page does.
    auto comicsTask = container.comicService()->listComics(1, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
        std::nullopt, std::nullopt, std::nullopt);
    const ComicsListData comics = await(std::move(comicsTask));
    ASSERT_FALSE(comics.comics.isEmpty());
    const QString comicId = comics.comics.first().id;
    auto bookmarking = bookmarkService->createBookmark(comicId, created.id);
    await(std::move(bookmarking));

    FolderBookmarksViewModel folder(bookmarkService, created.id, container.adService());
    await(folder.loadWithAd());
    ASSERT_EQ(folder.count(), 1);
    EXPECT_EQ(folder.bookmarks().first().comicId, comicId);
    EXPECT_EQ(folder.rowKeys().size(), 1);

    await(folder.moveBookmark(comicId, defaultId));
    EXPECT_EQ(folder.count(), 0); // left the folder listed
    await(folder.load());
    EXPECT_EQ(folder.count(), 0);

    FolderBookmarksViewModel all(bookmarkService, std::nullopt);
    await(all.load());
    bool listed = false;
    for (const auto& b : all.bookmarks())
        listed = listed || (b.comicId == comicId && b.folderId == defaultId);
    EXPECT_TRUE(listed);

    await(all.removeBookmark(comicId));
    await(all.load());
    for (const auto& b : all.bookmarks())
        EXPECT_NE(b.comicId, comicId);

    // Renaming and deleting the folder go through too.
    await(library.renameFolder(created.id, QStringLiteral("Renamed")));
    EXPECT_EQ(library.folders().constLast().name, QStringLiteral("Renamed"));
    await(library.deleteFolder(created.id));
    await(library.load());
    for (const auto& f : library.folders())
        EXPECT_NE(f.id, created.id);
}
