/*
 * Drives the folder list, the folder picker and the bookmark list of a folder against fake
 * services whose replies each test scripts. A test either sets an answer or failure before a call,
 * or lets calls wait and releases them one by one, so it can choose the order in which replies
 * land. It then compares the view model's list, row roles and error texts with the expected
 * result. The helpers build folders and bookmarks with predictable ids, so most expectations are
 * short id lists. Each test makes its own service and view models and shares no state with the
 * others.
 */
#include "Morvi_Comic/Library/FolderBookmarksViewModel.h"
#include "Morvi_Comic/Library/FolderPickerViewModel.h"
#include "Morvi_Comic/Library/LibraryViewModel.h"
#include "fakes/FakeServices.h"
#include "support/Await.h"
#include "support/RowReads.h"

#include "MorviKit/Networking/APIError.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::test;

namespace {

// The last two values are the same fixed strings for each folder, so two folders built with the
// same arguments hold the same data and whole lists can be compared, as the refused-change test
// does.
BookmarkFolder folder(const QString& id, const QString& name, bool isDefault = false)
{
    return { id, name, isDefault, QStringLiteral("c"), QStringLiteral("u") };
}

QStringList ids(const QList<BookmarkFolder>& folders)
{
    QStringList out;
    for (const auto& f : folders)
        out.append(f.id);
    return out;
}

// The folder id is f1 for each bookmark, which is what the move test relies on when it lists f1.
// With withComic false the comic stays as Bookmark constructs it, and the view model then gives
// that bookmark no row.
Bookmark bookmark(const QString& id, const QString& comicId, bool withComic = true)
{
    Bookmark b;
    b.id = id;
    b.comicId = comicId;
    b.folderId = QStringLiteral("f1");
    if (withComic)
        b.comic = BookmarkComic { QStringLiteral("Comic ") + comicId, { QStringLiteral("A"), QStringLiteral("B") }, {}, {} };
    return b;
}

// Reads bookmarks() rather than rowKeys(), which also carries sponsored entries such as ad:b20.
QStringList bookmarkIds(const FolderBookmarksViewModel& vm)
{
    QStringList out;
    for (const auto& b : vm.bookmarks())
        out.append(b.id);
    return out;
}

/// Every row reads as the bookmark (or the sponsored row) listed there.
bool rowsReadAsListed(const FolderBookmarksViewModel& vm)
{
    // For a bookmark row the key is the bookmark id, for a sponsored row it is "ad:" plus the id
    // of the bookmark before it, and BookmarkIdRole must return that same key. The keys are
    // fetched once, so rowCount() must not exceed their number or at() goes out of range.
    const QStringList keys = vm.rowKeys();
    for (int row = 0; row < vm.rowCount(); ++row) {
        const QModelIndex index = vm.index(row);
        if (index.data(FolderBookmarksViewModel::BookmarkIdRole).toString() != keys.at(row))
            return false;
        const bool ad = index.data(FolderBookmarksViewModel::KindRole).toString() == QStringLiteral("ad");
        // Sponsored rows are exempt from the title check; a bookmark row with an empty title
        // counts as misread.
        if (!ad && index.data(FolderBookmarksViewModel::TitleRole).toString().isEmpty())
            return false;
    }
    return true;
}

// Covers from up to from + count - 1, so numbered(4, 2) gives b4 and b5 with comics c4 and c5.
// withoutComic holds the numbers themselves, not positions in the list: { 40 } strips the comic
// from b40.
QList<Bookmark> numbered(int from, int count, QSet<int> withoutComic = {})
{
    QList<Bookmark> out;
    for (int i = from; i < from + count; ++i)
        out.append(bookmark(QStringLiteral("b%1").arg(i), QStringLiteral("c%1").arg(i), !withoutComic.contains(i)));
    return out;
}

} // namespace

// ---- folder list ----

TEST(LibraryFolders, NamesAreTrimmedOfSpacesAndTabsOnly)
{
    // Besides the plain space and tab, the no-break space U+00A0, the ideographic space U+3000 and
    // the em space U+2003 are cut from the ends. A newline is not, and inner spaces stay.
    const std::pair<QString, QString> cases[] = {
        { QStringLiteral("\t a\u00A0"), QStringLiteral("a") },
        { QStringLiteral("\u3000Manga\u2003"), QStringLiteral("Manga") },
        { QStringLiteral("\nkept"), QStringLiteral("\nkept") },
        { QStringLiteral(" two words "), QStringLiteral("two words") },
        { QStringLiteral(" \t "), QString() },
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(LibraryViewModel::trimmedName(in), out) << in.toStdString();
    EXPECT_FALSE(LibraryViewModel::canCreate(QStringLiteral(" \t\u00A0")));
    // A newline survives trimming, so the name is not empty and counts as creatable, unlike the
    // line above, where nothing is left.
    EXPECT_TRUE(LibraryViewModel::canCreate(QStringLiteral("\n")));
}

TEST(LibraryFolders, LoadsPagesAndDropsRepliesOfReplacedLoads)
{
    auto service = std::make_shared<FakeBookmarkService>();
    LibraryViewModel vm(service);
    // Watches the model's signals and aborts the test run when rows are inserted, removed or reset
    // inconsistently. It has to exist before the first load to see those changes.
    QAbstractItemModelTester tester(&vm, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_TRUE(vm.isLoading()); // placeholders before the first load

    vm.appear();
    vm.refresh(); // a second first-page load replaces the first
    ASSERT_EQ(service->listFoldersCalls.pendingCount(), 2);
    EXPECT_EQ(service->listFoldersCalls.lastArguments(), std::tuple(qint64(25), OptionalText()));
    // Index 1 is the refresh, index 0 the load from appear(). The newer reply lands first and the
    // older one after it, so a view model that took whatever came last would end up with "old" and
    // no token.
    service->listFoldersCalls.releaseAt(1, { { folder(QStringLiteral("new"), QStringLiteral("New")) }, QStringLiteral("t2"), 2 });
    service->listFoldersCalls.release({ { folder(QStringLiteral("old"), QStringLiteral("Old")) }, std::nullopt, 1 });
    EXPECT_EQ(ids(vm.folders()), QStringList { QStringLiteral("new") });
    EXPECT_EQ(vm.foldersNextToken(), QStringLiteral("t2"));
    EXPECT_FALSE(vm.isLoading());

    // The row is reported twice, as a view may do while scrolling, yet just one request may go out
    // while the page is pending.
    vm.rowShown(0);
    vm.rowShown(0);
    ASSERT_EQ(service->listFoldersCalls.pendingCount(), 1);
    EXPECT_EQ(service->listFoldersCalls.lastArguments(), std::tuple(qint64(25), OptionalText(QStringLiteral("t2"))));
    service->listFoldersCalls.fail(APIError::serverError());
    EXPECT_EQ(vm.foldersNextToken(), QStringLiteral("t2")); // asked again next time
    EXPECT_FALSE(vm.hasError());
    vm.rowShown(0);
    service->listFoldersCalls.release({ { folder(QStringLiteral("p2"), QStringLiteral("P2")) }, std::nullopt, 2 });
    EXPECT_EQ(ids(vm.folders()), (QStringList { QStringLiteral("new"), QStringLiteral("p2") }));
    vm.rowShown(1); // no token: nothing asked
    // The four calls are the two first-page loads, the failed next page and its retry. Showing row
    // 1 adds none, because the last page came without a token.
    EXPECT_EQ(service->listFoldersCalls.count(), 4);

    // A failed load after a successful one keeps the folders on screen and says why in the
    // notice; the error state is for a list that never came.
    service->listFoldersCalls.failWith(APIError::networkError(QStringLiteral("offline")));
    await(vm.load());
    EXPECT_FALSE(vm.hasError());
    EXPECT_TRUE(vm.showsContent());
    // The text depends on the kind of error; the "offline" detail given to networkError does not
    // reach the reader.
    EXPECT_EQ(vm.actionError(), QStringLiteral("Network error. Please check your connection."));
    EXPECT_EQ(ids(vm.folders()), (QStringList { QStringLiteral("new"), QStringLiteral("p2") }));
    EXPECT_FALSE(vm.isLoading());
}

TEST(LibraryFolders, ChangesApplyOnlyAfterTheServiceAccepts)
{
    auto service = std::make_shared<FakeBookmarkService>();
    LibraryViewModel vm(service);
    QAbstractItemModelTester tester(&vm, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The id "a" occurs twice on purpose, so the later delete shows that each folder with that id
    // goes, not just the first.
    const QList<BookmarkFolder> start = { folder(QStringLiteral("d"), QStringLiteral("Default"), true),
        folder(QStringLiteral("a"), QStringLiteral("A")), folder(QStringLiteral("b"), QStringLiteral("B")),
        folder(QStringLiteral("a"), QStringLiteral("A")) };
    service->listFoldersCalls.answer({ start, std::nullopt, 4 });
    await(vm.load());

    // Refused: identical list, no message.
    service->createFolderCalls.failWith(APIError::badRequest(QStringLiteral("exists")));
    service->renameFolderCalls.failWith(APIError::notFound());
    service->deleteFolderCalls.failWith(APIError::serverError());
    await(vm.createFolder(QStringLiteral("C")));
    await(vm.renameFolder(QStringLiteral("b"), QStringLiteral("Bee")));
    await(vm.deleteFolder(QStringLiteral("a")));
    // Compares whole folders, not just ids, so a rename applied too early to "b" would show here
    // even though the ids are unchanged.
    EXPECT_EQ(vm.folders(), start);
    EXPECT_FALSE(vm.hasError());

    // Blank names from the dialogs send nothing; others go trimmed.
    vm.submitCreate(QStringLiteral(" \t "));
    vm.submitRename(QStringLiteral("b"), QStringLiteral("\u00A0"));
    // The single create and the single rename are the refused ones from above; the blank submits
    // added nothing.
    EXPECT_EQ(service->createFolderCalls.count(), 1);
    EXPECT_EQ(service->renameFolderCalls.count(), 1);

    service->createFolderCalls.answer(folder(QStringLiteral("c"), QStringLiteral("C")));
    service->renameFolderCalls.answer({ true });
    service->deleteFolderCalls.answer({ true, 3 });
    vm.submitCreate(QStringLiteral(" C\t"));
    EXPECT_EQ(std::get<0>(service->createFolderCalls.lastArguments()), QStringLiteral("C"));
    vm.submitRename(QStringLiteral("b"), QStringLiteral("  Bee "));
    EXPECT_EQ(service->renameFolderCalls.lastArguments(), std::tuple(QStringLiteral("b"), QStringLiteral("Bee")));
    await(vm.renameFolder(QStringLiteral("missing"), QStringLiteral("X"))); // called, nothing changes
    await(vm.deleteFolder(QStringLiteral("a")));
    // Starting from d, a, b, a: the new folder c is appended, b is renamed in place, and both a
    // entries are removed, which leaves d, b, c.
    EXPECT_EQ(ids(vm.folders()), (QStringList { QStringLiteral("d"), QStringLiteral("b"), QStringLiteral("c") }));
    EXPECT_EQ(vm.folders().at(1).name, QStringLiteral("Bee")); // kept its place
}

TEST(LibraryFolders, FolderNamesAreShownVerbatim)
{
    auto service = std::make_shared<FakeBookmarkService>();
    LibraryViewModel vm(service);
    // Names that happen to be catalogue keys or format strings stay the reader's text.
    service->listFoldersCalls.answer({ { folder(QStringLiteral("d"), QStringLiteral("anything"), true),
                                           folder(QStringLiteral("k"), QStringLiteral("All Bookmarks")),
                                           folder(QStringLiteral("f"), QStringLiteral("%1 <b>x</b>")) },
        std::nullopt, 3 });
    await(vm.load());
    // The default folder is shown under a fixed label whatever its stored name is, here
    // "anything". The label hangs on the isDefault flag, so the other two folders keep their text.
    EXPECT_EQ(vm.index(0).data(LibraryViewModel::DisplayNameRole).toString(), QStringLiteral("Default Folder"));
    EXPECT_EQ(vm.index(1).data(LibraryViewModel::DisplayNameRole).toString(), QStringLiteral("All Bookmarks"));
    EXPECT_EQ(vm.index(2).data(LibraryViewModel::DisplayNameRole).toString(), QStringLiteral("%1 <b>x</b>"));
}

TEST(FolderPicker, ShowsTheFirstPageAndSaysWhyWhenItFails)
{
    auto service = std::make_shared<FakeBookmarkService>();
    FolderPickerViewModel picker(service);
    service->listFoldersCalls.failWith(APIError::serverError());
    await(picker.load());
    EXPECT_EQ(picker.count(), 0);
    EXPECT_EQ(picker.errorMessage(), QStringLiteral("Something went wrong. Please try again."));
    // The reply carries a token and a total of 30, but the picker shows just the folders of this
    // page.
    service->listFoldersCalls.answer({ { folder(QStringLiteral("a"), QStringLiteral("A")) }, QStringLiteral("more"), 30 });
    await(picker.load());
    EXPECT_EQ(ids(picker.folders()), QStringList { QStringLiteral("a") });
    EXPECT_TRUE(picker.errorMessage().isEmpty());
    // Failing again keeps the folders shown and says so.
    service->listFoldersCalls.failWith(APIError::networkError(QStringLiteral("offline")));
    await(picker.load());
    EXPECT_EQ(picker.count(), 1);
    EXPECT_FALSE(picker.errorMessage().isEmpty());
    // Even after a reply with the token "more", a further load asks for the first page again, with
    // no token.
    EXPECT_EQ(service->listFoldersCalls.lastArguments(), std::tuple(qint64(25), OptionalText()));
}

// ---- bookmarks of a folder ----

TEST(FolderBookmarks, SponsoredRowsFollowEvery20thLoadedBookmark)
{
    auto service = std::make_shared<FakeBookmarkService>();
    auto ads = std::make_shared<FakeAdService>();
    FolderBookmarksViewModel vm(service, QStringLiteral("f1"), ads);
    QAbstractItemModelTester tester(&vm, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto misreads = countMisreadRows(vm, [&] { return rowsReadAsListed(vm); });
    // 45 bookmarks; the 40th has no comic: no row and no sponsored row there.
    service->listBookmarksCalls.answer({ numbered(1, 45, { 40 }), std::nullopt, 45 });
    ads->fetchAdCalls.answer(Ad { QStringLiteral("Ad"), QStringLiteral("https://ads.example"), QStringLiteral("https://ads.example/a.jpg") });
    await(vm.loadWithAd());
    EXPECT_EQ(std::get<0>(ads->fetchAdCalls.lastArguments()), QStringLiteral("zone_43"));
    const QStringList keys = vm.rowKeys();
    // 45 loaded bookmarks less b40 make 44 rows, plus one sponsored row. Counting goes by loaded
    // bookmarks, not by visible rows: b41 is the 40th visible one, yet no sponsored row follows
    // it.
    EXPECT_EQ(keys.size(), 44 + 1);
    // b1 to b20 take rows 0 to 19, so the sponsored row after b20 sits at index 20.
    EXPECT_EQ(keys.indexOf(QStringLiteral("ad:b20")), 20);
    EXPECT_FALSE(keys.contains(QStringLiteral("ad:b40")));
    EXPECT_EQ(vm.index(20).data(FolderBookmarksViewModel::KindRole).toString(), QStringLiteral("ad"));
    EXPECT_EQ(vm.index(0).data(FolderBookmarksViewModel::AuthorsRole).toString(), QStringLiteral("A, B"));

    // The next appearance finds no ad: the sponsored rows go.
    ads->fetchAdCalls.answer(std::nullopt);
    await(vm.loadWithAd());
    EXPECT_FALSE(vm.rowKeys().contains(QStringLiteral("ad:b20")));
    EXPECT_EQ(*misreads, 0);
}

TEST(FolderBookmarks, PagingNeverStallsOnBookmarksWithoutAComic)
{
    auto service = std::make_shared<FakeBookmarkService>();
    FolderBookmarksViewModel vm(service, std::nullopt);
    QAbstractItemModelTester tester(&vm, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The last loaded bookmark has no comic: the last row still asks for the next page.
    service->listBookmarksCalls.answer({ numbered(1, 3, { 3 }), QStringLiteral("t2"), 9 });
    await(vm.load());
    EXPECT_EQ(std::get<0>(service->listBookmarksCalls.lastArguments()), OptionalText());
    service->listBookmarksCalls.gate();
    // b3 has no row, so row 1 (b2) is the last one although three bookmarks are loaded. Comparing
    // the row with the number of loaded bookmarks would never ask for the next page.
    vm.rowShown(1);
    vm.rowShown(1);
    ASSERT_EQ(service->listBookmarksCalls.pendingCount(), 1);
    // A page of only comic-less bookmarks is followed at once.
    service->listBookmarksCalls.release({ numbered(4, 2, { 4, 5 }), QStringLiteral("t3"), 9 });
    // b4 and b5 add no rows, so no new row could be shown to trigger the next request. The view
    // model has to ask for t3 by itself.
    ASSERT_EQ(service->listBookmarksCalls.pendingCount(), 1);
    EXPECT_EQ(std::get<2>(service->listBookmarksCalls.lastArguments()), QStringLiteral("t3"));
    service->listBookmarksCalls.release({ numbered(6, 1), std::nullopt, 9 });
    EXPECT_EQ(vm.rowKeys(), (QStringList { QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("b6") }));
    EXPECT_FALSE(vm.isLoadingMore());
}

TEST(FolderBookmarks, MovingRemovesRowsOnlyWhenTheBookmarkLeavesTheListedFolder)
{
    // An empty listed means the list is not tied to a folder, so a move elsewhere keeps its rows.
    // Rows go in just one case: listed f1, target f2 and an accepted move.
    struct Case {
        std::optional<QString> listed;
        QString target;
        bool fails;
        bool rowsStay;
    };
    const Case cases[] = {
        { QStringLiteral("f1"), QStringLiteral("f2"), false, false },
        { QStringLiteral("f1"), QStringLiteral("f1"), false, true },
        { std::nullopt, QStringLiteral("f2"), false, true },
        { QStringLiteral("f1"), QStringLiteral("f2"), true, true },
    };
    for (const Case& c : cases) {
        auto service = std::make_shared<FakeBookmarkService>();
        FolderBookmarksViewModel vm(service, c.listed);
        service->listBookmarksCalls.answer({ { bookmark(QStringLiteral("b1"), QStringLiteral("x")),
                                                 bookmark(QStringLiteral("b2"), QStringLiteral("y")),
                                                 bookmark(QStringLiteral("b3"), QStringLiteral("x")) },
            std::nullopt, 3 });
        await(vm.load());
        // Keeps the move waiting, so the row count can be checked before any reply arrives.
        service->moveBookmarkCalls.gate();
        vm.submitMove(QStringLiteral("x"), c.target);
        EXPECT_EQ(vm.count(), 3); // nothing before the answer
        EXPECT_EQ(service->moveBookmarkCalls.lastArguments(), std::tuple(QStringLiteral("x"), c.target));
        if (c.fails)
            service->moveBookmarkCalls.fail(APIError::serverError());
        else
            service->moveBookmarkCalls.release({ true });
        // The move goes by comic id, and x is held by both b1 and b3. When it leaves the folder
        // both rows go and b2 (y) remains.
        EXPECT_EQ(bookmarkIds(vm), c.rowsStay ? (QStringList { QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("b3") })
                                              : QStringList { QStringLiteral("b2") });
    }
}

TEST(FolderBookmarks, FailedRemovalPutsBackOnlyThatBookmark)
{
    auto service = std::make_shared<FakeBookmarkService>();
    FolderBookmarksViewModel vm(service, QStringLiteral("f1"));
    QAbstractItemModelTester tester(&vm, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto misreads = countMisreadRows(vm, [&] { return rowsReadAsListed(vm); });
    service->listBookmarksCalls.answer({ { bookmark(QStringLiteral("b1"), QStringLiteral("x")),
                                             bookmark(QStringLiteral("b2"), QStringLiteral("y")),
                                             bookmark(QStringLiteral("b3"), QStringLiteral("x")),
                                             bookmark(QStringLiteral("b4"), QStringLiteral("z")) },
        QStringLiteral("t2"), 6 });
    await(vm.load());

    vm.submitRemove(QStringLiteral("x"));
    vm.submitRemove(QStringLiteral("z"));
    EXPECT_EQ(bookmarkIds(vm), QStringList { QStringLiteral("b2") }); // at once
    // A page arrives meanwhile.
    service->listBookmarksCalls.answer({ { bookmark(QStringLiteral("b5"), QStringLiteral("w")) }, std::nullopt, 6 });
    await(vm.loadMore());

    // Index 0 is the removal of x, submitted first. Its b1 and b3 return to their old places
    // around b2, ahead of b5, which was loaded in between; b4 stays out because its own removal is
    // still pending. Restoring a snapshot of the whole list would bring back b4 and lose b5.
    service->deleteBookmarkCalls.failAt(0, APIError::serverError()); // "x" fails
    EXPECT_EQ(bookmarkIds(vm), (QStringList { QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("b3"),
                                   QStringLiteral("b5") }));
    service->deleteBookmarkCalls.release({ true }); // "z" succeeds and stays removed
    EXPECT_EQ(bookmarkIds(vm), (QStringList { QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("b3"),
                                   QStringLiteral("b5") }));

    // After a reload the service's list is the truth: a late failure restores nothing.
    vm.submitRemove(QStringLiteral("y"));
    service->listBookmarksCalls.answer({ { bookmark(QStringLiteral("b2"), QStringLiteral("y")) }, std::nullopt, 1 });
    await(vm.refresh());
    // The reloaded list already holds b2, so putting it back on this failure would show it twice.
    service->deleteBookmarkCalls.fail(APIError::serverError());
    EXPECT_EQ(bookmarkIds(vm), QStringList { QStringLiteral("b2") });
    EXPECT_EQ(*misreads, 0);
}

// A first page that never came says which list failed: the folders, or a folder's bookmarks.
TEST(LibraryLists, AFirstPageThatNeverCameNamesWhatFailed)
{
    auto service = std::make_shared<FakeBookmarkService>();
    service->listFoldersCalls.failWith(APIError::serverError());
    service->listBookmarksCalls.failWith(APIError::serverError());
    LibraryViewModel folders(service);
    FolderBookmarksViewModel bookmarks(service, QStringLiteral("f1"));
    await(folders.load());
    await(bookmarks.load());
    // With nothing on screen the text names the list. A failed reload over existing rows gives the
    // general message in actionError() instead.
    EXPECT_EQ(folders.error(), QStringLiteral("Failed to load folders."));
    EXPECT_EQ(bookmarks.error(), QStringLiteral("Failed to load bookmarks."));
}

TEST(FolderBookmarks, FirstPageStatesAndStaleReplies)
{
    auto service = std::make_shared<FakeBookmarkService>();
    FolderBookmarksViewModel vm(service, QStringLiteral("f1"));
    EXPECT_TRUE(vm.isLoading());
    service->listBookmarksCalls.answer({ numbered(1, 2), QStringLiteral("t2"), 2 });
    await(vm.load());
    service->listBookmarksCalls.failWith(APIError::serverError());
    await(vm.load());
    EXPECT_FALSE(vm.hasError()) << "the rows on screen are not replaced by the error state";
    EXPECT_EQ(vm.actionError(), QStringLiteral("Something went wrong. Please try again."));
    EXPECT_EQ(vm.count(), 2);

    service->listBookmarksCalls.gate();
    // Row 1 is the last row and the failed reload kept the token t2, so this asks for the next
    // page. It becomes pending call 0 and the refresh call 1.
    vm.rowShown(1);
    vm.refreshNow(); // keeps the rows until the new first page; the next page asked before must not land in it
    EXPECT_EQ(vm.count(), 2);
    ASSERT_EQ(service->listBookmarksCalls.pendingCount(), 2);
    service->listBookmarksCalls.releaseAt(1, { numbered(7, 1), std::nullopt, 1 });
    EXPECT_FALSE(vm.hasError());
    // This page continues the list that the refresh replaced. Appending it would put b3 and b4
    // after b7, so it is dropped, and the loading-more state must still end.
    service->listBookmarksCalls.release({ numbered(3, 2), std::nullopt, 2 });
    EXPECT_EQ(bookmarkIds(vm), QStringList { QStringLiteral("b7") });
    EXPECT_FALSE(vm.isLoading());
    EXPECT_FALSE(vm.isLoadingMore());
}
