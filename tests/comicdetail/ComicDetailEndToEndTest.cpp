// The comic page against the local stand-in over loopback, with the real client, session and
// services: open a comic, like it, bookmark it into a folder, open an episode, come back and see
// it marked read. The reader itself belongs to its own area; here the test does what the reader
// does when it shows an episode (marks it read on this device) and closes it.

#include "Morvi_Comic/ComicDetail/ComicDetailViewModel.h"

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Networking/APIClient.h"
#include "MorviKit/Services/AdService.h"
#include "MorviKit/Services/BookmarkService.h"
#include "MorviKit/Services/ComicService.h"
#include "MorviKit/Services/CommentService.h"
#include "MorviKit/Services/EpisodeService.h"
#include "MorviKit/Services/RecommendationService.h"
#include "MorviKit/Session/AuthManager.h"
#include "MorviKit/Session/InMemoryKeychainService.h"
#include "support/Await.h"
#include "support/QmlTestHarness.h"
#include "support/StandInService.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QQuickItem>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using namespace morvi;
using namespace morvi::test;

namespace {

const int kWait = 10000;

class ComicDetailEndToEnd : public ::testing::TestWithParam<QSize> {
protected:
    StandInService service { { "--comics", "20", "--demo-user", "demo:demo-password" } };
    QNetworkAccessManager network;
    InMemoryUserDefaults defaults;
    InMemoryKeychainService keychain;
    std::shared_ptr<APIClient> client;
    std::unique_ptr<AuthManager> auth;
    ComicDetailDependencies dependencies;
    QmlTestHarness qml;

    void SetUp() override
    {
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        client = std::make_shared<APIClient>(service.baseUrl(), service.apiKey(), service.signingKey(), &network);
        auth = std::make_unique<AuthManager>(keychain, *client, defaults);
        client->setTokenProvider(auth.get());
        await(auth->login(QStringLiteral("demo"), QStringLiteral("demo-password"), false));
        dependencies.comicService = std::make_shared<ComicService>(client);
        dependencies.episodeService = std::make_shared<EpisodeService>(client);
        dependencies.recommendationService = std::make_shared<RecommendationService>(client);
        dependencies.bookmarkService = std::make_shared<BookmarkService>(client);
        dependencies.commentService = std::make_shared<CommentService>(client);
        dependencies.adService = std::make_shared<AdService>(service.adHost(), &network);
        dependencies.userDefaults = &defaults;
    }

    /// Saves what the window shows when MORVI_SCREENSHOT_DIR names a folder (for looking at it).
    void keepPicture(const QString& name)
    {
        const QString dir = qEnvironmentVariable("MORVI_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            qml.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
};

TEST_P(ComicDetailEndToEnd, OpenLikeBookmarkReadAndSeeTheReadMark)
{
    const QSize size = GetParam();
    const QString tag = QString::number(size.width());
    // The first comic of the catalogue.
    const ComicsListData list = await(dependencies.comicService->listComics(1, std::nullopt, std::nullopt, std::nullopt));
    ASSERT_FALSE(list.comics.isEmpty());
    const QString comicId = list.comics.first().id;

    auto* vm = new ComicDetailViewModel(comicId, dependencies);
    QQuickItem* page = qml.loadUrl(QUrl(QStringLiteral("qrc:/qt/qml/MorviComic/ComicDetail/ComicDetailView.qml")),
        size, { { "viewModel", QVariant::fromValue(vm) } });
    ASSERT_TRUE(page);
    vm->setParent(page);
    ASSERT_TRUE(qml.waitFor([&] { return !vm->isLoading(); }, kWait));
    ASSERT_TRUE(vm->hasComic()) << qPrintable(vm->errorText());
    // The phone's stretching cover, or the wide pane's whole cover.
    qml.waitFor([&] {
        return qml.find("coverImage")->property("ready").toBool() || qml.find("wholeCover")->property("ready").toBool();
    }, 3000);
    qml.settle();
    keepPicture(QStringLiteral("comic-") + tag);
    ASSERT_FALSE(vm->episodes().isEmpty());

    // Like: shown at once, and the service agrees on the next load.
    const bool wasLiked = vm->isLiked();
    qml.click(qml.find("likeButton"));
    EXPECT_EQ(vm->isLiked(), !wasLiked);
    ASSERT_TRUE(qml.waitFor([&] { return dependencies.requestLanes->pending(comicId) == 0; }, kWait));

    // Bookmark into the default folder through the sheet.
    qml.click(qml.find("bookmarkButton"));
    ASSERT_TRUE(qml.waitFor([&] { return !vm->bookmarkFolders().isEmpty(); }, kWait));
    QQuickItem* sheet = qml.find("bookmarkSheet");
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(qml.waitFor([&] { return !sheet->property("selectedFolderId").toString().isEmpty(); }));
    const QString folderId = sheet->property("selectedFolderId").toString();
    qml.settle();
    keepPicture(QStringLiteral("sheet-") + tag);
    qml.click(sheet->findChild<QQuickItem*>(QStringLiteral("primaryButtonArea")));
    EXPECT_TRUE(vm->isBookmarked());
    QObject* drawer = page->findChild<QObject*>(QStringLiteral("bookmarkDrawer"));
    ASSERT_TRUE(qml.waitFor([&] { return !drawer->property("visible").toBool(); }));
    ASSERT_TRUE(qml.waitFor([&] { return dependencies.requestLanes->pending(comicId) == 0; }, kWait));
    const BookmarksListData inFolder = await(dependencies.bookmarkService->listBookmarks(folderId, 25, std::nullopt));
    EXPECT_TRUE(std::any_of(inFolder.bookmarks.begin(), inFolder.bookmarks.end(),
        [&](const Bookmark& b) { return b.comicId == comicId; }));

    // Open the first episode; the reader marks it read and closes.
    QSignalSpy requests(page, SIGNAL(screenRequested(QString, QVariant)));
    const QString episodeId = vm->episodes().first().id;
    QQuickItem* card = qml.find(QStringLiteral("episodeCard_") + episodeId);
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->property("isRead").toBool());
    // Tabbing to the card scrolls the page to it.
    card->forceActiveFocus(Qt::TabFocusReason);
    qml.settle();
    keepPicture(QStringLiteral("episodes-") + tag);
    qml.click(card);
    ASSERT_TRUE(qml.waitFor([&] { return requests.count() > 0; }));
    EXPECT_EQ(requests.last().at(0).toString(), "reader");
    EXPECT_EQ(requests.last().at(1).toMap().value("episodeId").toString(), episodeId);
    ReadingProgressStore(defaults).markEpisodeRead(comicId, episodeId);
    page->setProperty("selectedEpisodeId", QString());
    ASSERT_TRUE(qml.waitFor([&] { return qml.find(QStringLiteral("episodeCard_") + episodeId)->property("isRead").toBool(); }));

    // The page loaded again on coming back: the service keeps the like and the bookmark.
    ASSERT_TRUE(qml.waitFor([&] { return !vm->isLoading(); }, kWait));
    EXPECT_EQ(vm->isLiked(), !wasLiked);
    EXPECT_TRUE(vm->isBookmarked());
    qml.settle();
    keepPicture(QStringLiteral("after-") + tag);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ComicDetailEndToEnd, ::testing::Values(QSize(390, 844), QSize(1100, 800)),
    [](const auto& info) { return info.param.width() < 700 ? std::string("Compact") : std::string("Wide"); });

} // namespace
