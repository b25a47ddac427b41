// Folder and bookmark changes in the library against the stand-in when they fail: a refused
// change is said in the notice and changes nothing; one whose fate is unknown (the reply lost
// after the service carried it out, no reply in time, or the service saying it is already so)
// shows what the service holds, once.

#include "Morvi_Comic/Library/FolderBookmarksViewModel.h"
#include "Morvi_Comic/Library/AvatarProbe.h"
#include "Morvi_Comic/Library/LibraryViewModel.h"
#include "Morvi_Comic/Library/ProfileViewModel.h"

#include "MorviKit/Services/BookmarkService.h"
#include "MorviKit/Services/ComicService.h"
#include "MorviKit/Services/UserService.h"
#include "MorviKit/Stores/Outbox.h"
#include "support/Await.h"
#include "support/HeldSleeps.h"
#include "support/StandInSession.h"

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

using namespace morvi;
using namespace morvi::test;

namespace {

class LibraryWritesTest : public ::testing::Test {
protected:
    StandInSession s;
    std::shared_ptr<BookmarkService> bookmarks;

    void SetUp() override
    {
        ASSERT_TRUE(s.isReady()) << qPrintable(s.service.errorString());
        bookmarks = std::make_shared<BookmarkService>(s.client);
    }

    static qsizetype named(const LibraryViewModel& library, const QString& name)
    {
        return std::count_if(library.folders().cbegin(), library.folders().cend(),
            [&](const BookmarkFolder& folder) { return folder.name == name; });
    }

    static qsizetype listed(const FolderBookmarksViewModel& list, const QString& comicId)
    {
        return std::count_if(list.bookmarks().cbegin(), list.bookmarks().cend(),
            [&](const Bookmark& bookmark) { return bookmark.comicId == comicId; });
    }

    QString folderId(const QString& name)
    {
        auto making = bookmarks->createFolder(name);
        return await(std::move(making)).id;
    }

    int carriedOut(const QString& route) { return int(s.service.lastRequests(200, route).size()); }

    /// Bookmarks the catalogue's first two comics into the folder; their ids.
    QStringList bookmarkTwoIn(const QString& folder)
    {
        ComicService catalogue(s.client);
        auto listing = catalogue.listComics(2, std::nullopt, std::nullopt, std::nullopt);
        QStringList ids;
        for (const Comic& comic : await(std::move(listing)).comics) {
            auto create = bookmarks->createBookmark(comic.id, folder);
            await(std::move(create));
            ids.append(comic.id);
        }
        return ids;
    }
};

// The service hangs: every change is carried out only after the app stopped waiting for it, and
// the list the app asks for next does not come in time either. The notice says the change is not
// confirmed yet, never that it failed, and nothing is sent again; once the service answers,
// Check again shows what it holds and the notice goes.
TEST_F(LibraryWritesTest, AChangeWhoseAnswerNeverCameIsShownAsTheServiceHoldsItOnceItAnswers)
{
    const QString unknown = QStringLiteral("Not confirmed yet — checking");
    const QString fromId = folderId(QStringLiteral("From"));
    const QString toId = folderId(QStringLiteral("To"));
    const QString renamedId = folderId(QStringLiteral("Old name"));
    const QString deletedId = folderId(QStringLiteral("Going"));
    const QStringList comics = bookmarkTwoIn(fromId);
    ASSERT_EQ(comics.size(), 2);
    const QString moved = comics.at(0);
    const QString removed = comics.at(1);

    HeldSleeps sleeps; // outlives the models
    LibraryViewModel library(bookmarks);
    FolderBookmarksViewModel from(bookmarks, fromId);
    library.unconfirmedWrites().setSleep(sleeps.function());
    from.unconfirmedWrites().setSleep(sleeps.function());
    await(library.load());
    await(from.load());
    ASSERT_EQ(named(library, QStringLiteral("Going")), 1);
    ASSERT_EQ(from.bookmarks().size(), 2);
    s.client->setTransferTimeout(std::chrono::milliseconds(400));

    // What each screen says and checks.
    struct Screen {
        std::function<QString()> notice;
        std::function<bool()> fateUnknown;
        std::function<QCoro::Task<void>()> check;
    };
    const Screen folders { [&] { return library.actionError(); }, [&] { return library.changeFateUnknown(); },
        [&] { return library.checkChanges(); } };
    const Screen folder { [&] { return from.actionError(); }, [&] { return from.changeFateUnknown(); },
        [&] { return from.checkChanges(); } };
    const struct {
        const char* change;
        const char* route;
        const char* list;
        const Screen& screen;
        std::function<QCoro::Task<void>()> act;
        std::function<bool()> before; // while the fate is unknown
        std::function<bool()> after; // as the service holds it once it answers
    } cases[] = {
        { "create a folder", "createFolder", "listFolders", folders,
            [&] { return library.createFolder(QStringLiteral("Late")); },
            [&] { return named(library, QStringLiteral("Late")) == 0; },
            [&] { return named(library, QStringLiteral("Late")) == 1; } },
        { "rename a folder", "renameFolder", "listFolders", folders,
            [&] { return library.renameFolder(renamedId, QStringLiteral("New name")); },
            [&] { return named(library, QStringLiteral("Old name")) == 1; },
            [&] { return named(library, QStringLiteral("New name")) == 1 && named(library, QStringLiteral("Old name")) == 0; } },
        { "delete a folder", "deleteFolder", "listFolders", folders, [&] { return library.deleteFolder(deletedId); },
            [&] { return named(library, QStringLiteral("Going")) == 1; },
            [&] { return named(library, QStringLiteral("Going")) == 0; } },
        { "move a bookmark", "moveBookmark", "listBookmarks", folder, [&] { return from.moveBookmark(moved, toId); },
            [&] { return listed(from, moved) == 0; }, [&] { return listed(from, moved) == 0; } },
        { "remove a bookmark", "deleteBookmark", "listBookmarks", folder, [&] { return from.removeBookmark(removed); },
            [&] { return listed(from, removed) == 0; }, [&] { return from.bookmarks().isEmpty(); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        const QString route = QString::fromLatin1(c.route);
        const qint64 sent = s.service.requestCount(route);
        const int done = carriedOut(route);
        ASSERT_TRUE(s.hang(route, 1500));
        ASSERT_TRUE(s.hang(QString::fromLatin1(c.list), 1000));
        await(c.act());
        EXPECT_TRUE(c.screen.fateUnknown());
        EXPECT_TRUE(c.before());
        EXPECT_EQ(c.screen.notice(), unknown);

        ASSERT_TRUE(s.waitUntilCarriedOut(route, done + 1));
        await(c.screen.check());
        EXPECT_FALSE(c.screen.fateUnknown());
        EXPECT_TRUE(c.after());
        EXPECT_TRUE(library.actionError().isEmpty()) << qPrintable(library.actionError());
        EXPECT_TRUE(from.actionError().isEmpty()) << qPrintable(from.actionError());
        EXPECT_EQ(s.service.requestCount(route), sent + 1) << "sent once";
    }
}

// The service stores a folder's bookmark move, a bio or an avatar, and the reply is lost on its
// way back: the first look at the service settles it as done, nothing is sent again, and the
// outbox that kept it meanwhile lets it go.
TEST_F(LibraryWritesTest, AMoveABioOrAnAvatarWhoseReplyIsLostAfterTheServiceStoredItIsSentOnceAndLeavesTheOutbox)
{
    const QString fromId = folderId(QStringLiteral("From"));
    const QString toId = folderId(QStringLiteral("To"));
    const QStringList comics = bookmarkTwoIn(fromId);
    ASSERT_EQ(comics.size(), 2);
    auto outbox = std::make_shared<Outbox>(s.defaults, s.userId());
    FolderBookmarksViewModel from(bookmarks, fromId);
    from.setOutbox(outbox);
    await(from.load());
    AvatarProbe probe(*s.auth, &s.network);
    probe.setOutbox(outbox);
    auto users = std::make_shared<UserService>(s.client);
    ProfileViewModel profile(*s.auth, users, s.defaults, probe);
    profile.setOutbox(outbox);
    const QString bio = QStringLiteral("stored, its reply lost");
    const QString avatarBefore = s.auth->currentUserAvatarUrl();
    QByteArray picture;
    {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::darkMagenta);
        QBuffer buffer(&picture);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    const auto serviceAvatar = [&] {
        auto fetching = users->getCurrentUser();
        return await(std::move(fetching)).avatarUrl;
    };

    const struct {
        const char* write;
        const char* route;
        std::function<QCoro::Task<void>()> act;
        std::function<bool()> done;
    } cases[] = {
        { "move a bookmark", "moveBookmark", [&] { return from.moveBookmark(comics.at(0), toId); },
            [&] { return listed(from, comics.at(0)) == 0 && listed(from, comics.at(1)) == 1; } },
        { "save a bio", "updateBio",
            [&] {
                profile.startEditing();
                profile.setEditBio(bio);
                return profile.saveBioTask();
            },
            [&] { return s.auth->currentUserBio() == bio && profile.bio() == bio && !profile.isEditing(); } },
        { "upload an avatar", "uploadAvatar",
            [&] { return profile.uploadAvatar(picture, QStringLiteral("avatar.png"), QStringLiteral("image/png"), picture); },
            [&] { return !profile.avatarPending() && serviceAvatar() != avatarBefore; } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.write);
        const QString route = QString::fromLatin1(c.route);
        StandInService::Fault lost;
        lost.dropReply = true;
        ASSERT_TRUE(s.service.injectFault(route, lost));
        await(c.act());
        EXPECT_TRUE(c.done());
        EXPECT_TRUE(outbox->writes().isEmpty()) << outbox->writes().size() << " kept";
        EXPECT_EQ(s.service.requestCount(route), 1);
        ASSERT_TRUE(s.service.clearFaults());
    }
    EXPECT_TRUE(from.actionError().isEmpty()) << qPrintable(from.actionError());
    EXPECT_FALSE(profile.hasEditError()) << qPrintable(profile.editError());
}

// The service takes its time over a rename or a delete: the row shows the reader's choice,
// marked pending, from the moment it is sent, not only once the answer is given up on; the answer
// settles it.
TEST_F(LibraryWritesTest, AFolderRenamedOrDeletedShowsPendingWhileItsAnswerIsOnItsWay)
{
    const QString renamedId = folderId(QStringLiteral("Old name"));
    const QString deletedId = folderId(QStringLiteral("Going"));
    LibraryViewModel library(bookmarks);
    await(library.load());
    const auto role = [&](const QString& id, LibraryViewModel::Role which) {
        for (int row = 0; row < library.rowCount(); ++row) {
            const QModelIndex at = library.index(row);
            if (library.data(at, LibraryViewModel::FolderIdRole).toString() == id)
                return library.data(at, which);
        }
        return QVariant();
    };
    const struct {
        const char* change;
        const char* route;
        QString folder;
        std::function<void()> act;
        std::function<bool()> chosen; // shown while on its way
        std::function<bool()> done;   // once answered
    } cases[] = {
        { "rename", "renameFolder", renamedId,
            [&] { library.submitRename(renamedId, QStringLiteral("New name")); },
            [&] { return role(renamedId, LibraryViewModel::NameRole).toString() == QStringLiteral("New name"); },
            [&] { return named(library, QStringLiteral("New name")) == 1; } },
        { "delete", "deleteFolder", deletedId, [&] { library.submitDelete(deletedId); },
            [&] { return role(deletedId, LibraryViewModel::ChosenGoneRole).toBool(); },
            [&] { return named(library, QStringLiteral("Going")) == 0; } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        const QString route = QString::fromLatin1(c.route);
        StandInService::Fault held;
        held.delayMs = 120000; // then carried out as usual
        ASSERT_TRUE(s.service.injectFault(route, held));
        c.act();
        ASSERT_TRUE(QTest::qWaitFor([&] { return s.service.requestCount(route) == 1; }, 10000));
        QCoreApplication::processEvents();
        EXPECT_TRUE(role(c.folder, LibraryViewModel::PendingRole).toBool()) << "no mark while on its way";
        EXPECT_TRUE(c.chosen());

        ASSERT_TRUE(s.service.releaseDelayed());
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.done(); }, 10000));
        EXPECT_FALSE(role(c.folder, LibraryViewModel::PendingRole).toBool());
        EXPECT_FALSE(library.changeFateUnknown());
        EXPECT_TRUE(library.actionError().isEmpty()) << qPrintable(library.actionError());
    }
}

// The change's answer does not come in time, but the list does, before the service carries the
// change out: the list still holds the bookmark where it was. The screen keeps what the reader
// chose, through the mechanism's own look and a refresh, until the service holds it.
TEST_F(LibraryWritesTest, AChangeOfUnknownFateStaysAsChosenThroughAReloadThatDoesNotHoldItYet)
{
    const QString fromId = folderId(QStringLiteral("From"));
    const QString toId = folderId(QStringLiteral("To"));
    const QStringList comics = bookmarkTwoIn(fromId);
    ASSERT_EQ(comics.size(), 2);
    const QString moved = comics.at(0);
    const QString removed = comics.at(1);

    HeldSleeps sleeps; // outlives the model
    FolderBookmarksViewModel from(bookmarks, fromId);
    from.unconfirmedWrites().setSleep(sleeps.function());
    await(from.load());
    ASSERT_EQ(from.bookmarks().size(), 2);
    s.client->setTransferTimeout(std::chrono::milliseconds(400));

    const struct {
        const char* change;
        const char* route;
        std::function<QCoro::Task<void>()> act;
        QString comicId;
    } cases[] = {
        { "move a bookmark out", "moveBookmark", [&] { return from.moveBookmark(moved, toId); }, moved },
        { "remove a bookmark", "deleteBookmark", [&] { return from.removeBookmark(removed); }, removed },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        const QString route = QString::fromLatin1(c.route);
        const int done = carriedOut(route);
        ASSERT_TRUE(s.hang(route, 4000));
        await(c.act());
        ASSERT_EQ(carriedOut(route), done) << "the service carried it out before the list was read";
        EXPECT_TRUE(from.changeFateUnknown());
        EXPECT_EQ(listed(from, c.comicId), 0) << "the service's list took the change back on screen";
        EXPECT_EQ(from.actionError(), QStringLiteral("Not confirmed yet — checking"));

        await(from.refresh());
        EXPECT_TRUE(from.changeFateUnknown());
        EXPECT_EQ(listed(from, c.comicId), 0) << "a refresh took the change back on screen";

        ASSERT_TRUE(s.waitUntilCarriedOut(route, done + 1));
        await(from.checkChanges());
        EXPECT_FALSE(from.changeFateUnknown());
        EXPECT_EQ(listed(from, c.comicId), 0);
        EXPECT_TRUE(from.actionError().isEmpty()) << qPrintable(from.actionError());
    }
    EXPECT_TRUE(from.bookmarks().isEmpty());
}

// A rename or a delete that never reached the service's store: while its fate is unknown the rows
// show it as the reader chose it, marked pending (the service's folders meanwhile still hold the
// old state); once the checks have run out with the service answering, the rows show the service's
// folders again and the notice says the change was not saved.
TEST_F(LibraryWritesTest, AFolderChangeThatNeverLandedShowsAsChosenUntilTheChecksRunOut)
{
    const QString renamedId = folderId(QStringLiteral("Old name"));
    const QString deletedId = folderId(QStringLiteral("Going"));
    HeldSleeps sleeps; // outlives the model
    LibraryViewModel library(bookmarks);
    library.unconfirmedWrites().setSleep(sleeps.function());
    await(library.load());
    // The rows as the screen shows them: the names of those not chosen gone, and which are pending.
    const auto rows = [&] {
        QStringList shown;
        for (int row = 0; row < library.rowCount(); ++row) {
            const QModelIndex at = library.index(row);
            if (at.data(LibraryViewModel::ChosenGoneRole).toBool())
                continue;
            shown.append(at.data(LibraryViewModel::DisplayNameRole).toString()
                + (at.data(LibraryViewModel::PendingRole).toBool() ? QStringLiteral(" (pending)") : QString()));
        }
        return shown;
    };
    ASSERT_TRUE(rows().contains(QStringLiteral("Old name")));
    ASSERT_TRUE(rows().contains(QStringLiteral("Going")));

    const struct {
        const char* change;
        const char* route;
        std::function<QCoro::Task<void>()> act;
        QString chosen; // a row shown while pending; empty: the folder's row is gone
        QString gone;   // no row shown while pending
        QString back;   // the service's row shown again
    } cases[] = {
        { "rename", "renameFolder", [&] { return library.renameFolder(renamedId, QStringLiteral("New name")); },
            QStringLiteral("New name (pending)"), QStringLiteral("Old name"), QStringLiteral("Old name") },
        { "delete", "deleteFolder", [&] { return library.deleteFolder(deletedId); }, QString(), QStringLiteral("Going"),
            QStringLiteral("Going") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        StandInService::Fault refusedLate;
        refusedLate.status = 500;
        refusedLate.delayMs = 1000;
        ASSERT_TRUE(s.service.injectFault(QString::fromLatin1(c.route), refusedLate));
        s.client->setTransferTimeout(std::chrono::milliseconds(400));
        await(c.act());
        s.client->setTransferTimeout(std::chrono::seconds(60));
        ASSERT_TRUE(library.changeFateUnknown());
        EXPECT_EQ(named(library, c.back), 1) << "the service's folders hold the old state";
        if (!c.chosen.isEmpty()) {
            EXPECT_TRUE(rows().contains(c.chosen)) << qPrintable(rows().join(u','));
        }
        EXPECT_FALSE(rows().contains(c.gone)) << qPrintable(rows().join(u','));

        while (library.changeFateUnknown()) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return sleeps.waiting() > 0 || !library.changeFateUnknown(); }, 10000));
            sleeps.pass();
        }
        EXPECT_TRUE(rows().contains(c.back)) << qPrintable(rows().join(u','));
        EXPECT_FALSE(rows().join(u',').contains(QLatin1String("(pending)")));
        EXPECT_EQ(library.actionError(), QStringLiteral("Your change was not saved."));
    }
}

TEST_F(LibraryWritesTest, AFolderMadeWithItsReplyLostShowsOnceAndATakenNameIsSaid)
{
    LibraryViewModel library(bookmarks);
    await(library.load());
    ASSERT_FALSE(library.hasError());

    s.proxy.dropAfterForwarding("POST", "/bookmark-folders");
    await(library.createFolder(QStringLiteral("Lost reply")));
    EXPECT_EQ(s.proxy.dropped(), 1);
    EXPECT_EQ(named(library, QStringLiteral("Lost reply")), 1);
    EXPECT_TRUE(library.actionError().isEmpty()) << qPrintable(library.actionError());

    // The reader's retry meets the service's 409: still one, and the notice says why.
    await(library.createFolder(QStringLiteral("Lost reply")));
    EXPECT_EQ(named(library, QStringLiteral("Lost reply")), 1);
    EXPECT_EQ(library.actionError(), QStringLiteral("A folder with this name already exists."));
    EXPECT_EQ(s.service.lastRequests(1, QStringLiteral("createFolder")).value(0).status, 409);

    // A folder the service made for a page that did not list it yet (another screen's lost
    // reply): its 409 only shows it, without a notice.
    LibraryViewModel other(bookmarks);
    await(other.load());
    s.proxy.dropAfterForwarding("POST", "/bookmark-folders");
    await(other.createFolder(QStringLiteral("Elsewhere")));
    await(library.createFolder(QStringLiteral("Elsewhere")));
    EXPECT_EQ(named(library, QStringLiteral("Elsewhere")), 1);
    EXPECT_TRUE(library.actionError().isEmpty()) << qPrintable(library.actionError());
}

TEST_F(LibraryWritesTest, RefusedFolderChangesChangeNothingAndAreSaid)
{
    LibraryViewModel library(bookmarks);
    await(library.createFolder(QStringLiteral("Keep")));
    await(library.load());
    const auto keep = std::find_if(library.folders().cbegin(), library.folders().cend(),
        [](const BookmarkFolder& folder) { return folder.name == QStringLiteral("Keep"); });
    ASSERT_NE(keep, library.folders().cend());
    const QString keepId = keep->id;
    const QList<BookmarkFolder> before = library.folders();

    const struct {
        const char* route;
        int status;
        std::function<QCoro::Task<void>()> act;
        const char* text;
    } cases[] = {
        { "createFolder", 500, [&] { return library.createFolder(QStringLiteral("New")); },
            "Something went wrong. Please try again." },
        { "renameFolder", 429, [&] { return library.renameFolder(keepId, QStringLiteral("Renamed")); },
            "Too many attempts. Please try again later." },
        { "deleteFolder", 500, [&] { return library.deleteFolder(keepId); }, "Something went wrong. Please try again." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        ASSERT_TRUE(s.service.injectFault(QString::fromLatin1(c.route), c.status));
        await(c.act());
        EXPECT_EQ(library.folders(), before);
        EXPECT_EQ(library.actionError(), QString::fromLatin1(c.text));
    }

    // A rename whose reply is lost shows the new name; a deletion whose reply is lost, no folder.
    s.proxy.dropAfterForwarding("PATCH", "/bookmark-folders/");
    await(library.renameFolder(keepId, QStringLiteral("Renamed")));
    EXPECT_EQ(named(library, QStringLiteral("Renamed")), 1);
    EXPECT_TRUE(library.actionError().isEmpty()) << qPrintable(library.actionError());
    s.proxy.dropAfterForwarding("DELETE", "/bookmark-folders/");
    await(library.deleteFolder(keepId));
    EXPECT_EQ(named(library, QStringLiteral("Renamed")), 0);
    EXPECT_TRUE(library.actionError().isEmpty()) << qPrintable(library.actionError());
}

TEST_F(LibraryWritesTest, AFailedBookmarkRemovalComesBackAndIsSaidOneTakenEffectStaysGone)
{
    ComicService catalogue(s.client);
    auto listing = catalogue.listComics(2, std::nullopt, std::nullopt, std::nullopt);
    const ComicsListData comics = await(std::move(listing));
    ASSERT_EQ(comics.comics.size(), 2);
    for (const Comic& comic : comics.comics) {
        auto create = bookmarks->createBookmark(comic.id, std::nullopt);
        await(std::move(create));
    }
    FolderBookmarksViewModel list(bookmarks, std::nullopt);
    await(list.load());
    ASSERT_EQ(list.bookmarks().size(), 2);
    const QString first = list.bookmarks().first().comicId;

    ASSERT_TRUE(s.service.injectFault(QStringLiteral("deleteBookmark"), 500));
    await(list.removeBookmark(first));
    EXPECT_EQ(list.bookmarks().size(), 2);
    EXPECT_EQ(list.bookmarks().first().comicId, first);
    EXPECT_EQ(list.actionError(), QStringLiteral("Something went wrong. Please try again."));

    // Removed by the service with the reply lost: it stays gone, nothing said.
    s.proxy.dropAfterForwarding("DELETE", "/bookmarks/");
    await(list.removeBookmark(first));
    EXPECT_EQ(list.bookmarks().size(), 1);
    EXPECT_TRUE(list.actionError().isEmpty()) << qPrintable(list.actionError());

    // A move the service refuses is said as well.
    ASSERT_TRUE(s.service.injectFault(QStringLiteral("moveBookmark"), 404));
    await(list.moveBookmark(list.bookmarks().first().comicId, QStringLiteral("fld-missing")));
    EXPECT_EQ(list.actionError(), QStringLiteral("This is no longer available."));
}

} // namespace
