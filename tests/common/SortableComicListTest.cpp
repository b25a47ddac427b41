// The sortable comic list every comic list with a sort menu is: the menu's four orders, each
// choice (the one in use too) empties the list and asks for the first page in that order, a choice
// outside the menu asks for nothing; the comic's fields as QML reads them; and its menu button,
// driven as a screen reader drives it.

#include "Morvi_Comic/Common/SortableComicList.h"

#include "fakes/FakeServices.h"
#include "support/AccessibilityWalker.h"
#include "support/QmlTestHarness.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace morvi {
namespace {

using test::FakeComicService;

// Sends the list's page fetches to the fake with the order current at that moment, so the
// arguments the fake records show which order a load asked for.
class ComicsInOrder : public SortableComicList {
public:
    explicit ComicsInOrder(std::shared_ptr<FakeComicService> service)
        : SortableComicList(20)
        , m_service(std::move(service))
    {
    }

protected:
    QCoro::Task<Page<Comic>> fetchPage(qint64 pageSize, std::optional<QString> pageToken) override
    {
        // A shorter listComics form, recorded in listComicsCalls with the order as its third
        // argument, hence std::get<2> in the tests. The member pointer tells pageFrom which field
        // of the reply holds the rows.
        return pageFrom(m_service->listComics(pageSize, std::move(pageToken), currentSort(), std::nullopt),
            &ComicsListData::comics);
    }

private:
    std::shared_ptr<FakeComicService> m_service;
};

// Ids restart at c0 in each reply, so replies are told apart by row count: comics(2) gives c0 and
// c1. Without `next` the reply carries no token for a further page.
ComicsListData comics(int count, std::optional<QString> next = std::nullopt)
{
    ComicsListData data;
    for (int i = 0; i < count; ++i) {
        Comic c;
        c.id = QStringLiteral("c%1").arg(i);
        c.title = QStringLiteral("Comic %1").arg(i);
        c.authors = { QStringLiteral("Ann"), QStringLiteral("Bo") };
        c.thumbnailUrl = QStringLiteral("https://img.invalid/%1.jpg").arg(i);
        c.categories = { QStringLiteral("Action") };
        c.tags = { QStringLiteral("hot"), QStringLiteral("new") };
        data.comics.append(c);
    }
    data.nextPageToken = std::move(next);
    return data;
}

/// An item of the window by name, the menu's popup included.
QQuickItem* inWindow(QQuickWindow* window, const QString& name)
{
    // Searches breadth first along visual parents. An open popup's item hangs under the window's
    // overlay, not under the button that opened it, so the search has to start at the window's
    // root.
    QList<QQuickItem*> queue { window->contentItem() };
    while (!queue.isEmpty()) {
        QQuickItem* item = queue.takeFirst();
        if (item->objectName() == name)
            return item;
        queue << item->childItems();
    }
    return nullptr;
}

// Gathers all checked labels instead of stopping at the first, so a comparison with a one-label
// list fails both when none is checked and when two are.
QStringList checkedLabels(const SortableComicList& list)
{
    QStringList out;
    for (const QVariant& option : list.sortOptions())
        if (option.toMap().value(QStringLiteral("checked")).toBool())
            out << option.toMap().value(QStringLiteral("label")).toString();
    return out;
}

TEST(SortableComicList, EachMenuChoiceReloadsTheFirstPageInItsOrder)
{
    auto service = std::make_shared<FakeComicService>();
    ComicsInOrder list(service);
    QStringList labels;
    for (const QVariant& option : list.sortOptions())
        labels << option.toMap().value(QStringLiteral("label")).toString();
    EXPECT_EQ(labels, (QStringList { "Latest", "Most Read", "Most Bookmarked", "Most Liked" }));
    EXPECT_EQ(list.sortIndex(), 0);
    list.load();
    EXPECT_EQ(std::get<2>(service->listComicsCalls.lastArguments()), ComicSort::updated) << "a list starts newest first";
    // Resumes the list inside this call, so its rows are in before the first choice. The token
    // "p2" leaves a further page to ask for, so the absent token checked below tells a restart
    // from a continuation.
    service->listComicsCalls.release(comics(3, QStringLiteral("p2")));

    // The choices run in order on one list, each starting from what the one before left: -1 and 4
    // are ignored and still show index 2 because the choice before them set it.
    const struct {
        int index;
        std::optional<ComicSort> asked; // none: the choice is ignored
        int shownIndex;
        const char* checked;
    } choices[] = {
        { 2, ComicSort::mostBookmarked, 2, "Most Bookmarked" },
        { 2, ComicSort::mostBookmarked, 2, "Most Bookmarked" }, // the order in use reloads too
        { -1, std::nullopt, 2, "Most Bookmarked" },
        { 4, std::nullopt, 2, "Most Bookmarked" },
        { 3, ComicSort::mostLiked, 3, "Most Liked" },
        { 1, ComicSort::mostRead, 1, "Most Read" },
        { 0, ComicSort::updated, 0, "Latest" },
    };
    for (const auto& c : choices) {
        SCOPED_TRACE(c.index);
        QSignalSpy changed(&list, &SortableComicList::sortChanged);
        const ComicSort before = list.currentSort();
        const qsizetype calls = service->listComicsCalls.count();
        list.setSortIndex(c.index);
        if (c.asked) {
            // The call is still waiting here, so this sees the list between the choice and its
            // reply.
            EXPECT_EQ(list.itemCount(), 0) << "the rows of the old order go at once";
            EXPECT_TRUE(list.isLoading());
            // Stops the test if no call came: release() throws when nothing waits, and
            // lastArguments() would describe an older call.
            ASSERT_EQ(service->listComicsCalls.count(), calls + 1);
            EXPECT_EQ(std::get<2>(service->listComicsCalls.lastArguments()), *c.asked);
            EXPECT_FALSE(std::get<1>(service->listComicsCalls.lastArguments())) << "from the first page";
            service->listComicsCalls.release(comics(2, QStringLiteral("p2")));
            EXPECT_EQ(list.itemCount(), 2);
        } else {
            EXPECT_EQ(service->listComicsCalls.count(), calls);
            EXPECT_EQ(list.itemCount(), 2) << "the rows stay";
        }
        EXPECT_EQ(list.sortIndex(), c.shownIndex);
        EXPECT_EQ(checkedLabels(list), QStringList { QString::fromLatin1(c.checked) });
        // The signal follows a change of order, not a reload: going from updated to mostBookmarked
        // counts 1, while choosing mostBookmarked again loads anew but counts 0.
        EXPECT_EQ(changed.count(), list.currentSort() != before ? 1 : 0);
    }

    // What a row shows of its comic.
    const QHash<int, QByteArray> roles = list.roleNames();
    const QModelIndex first = list.index(0);
    // Finds the role number from its name. For a name the list lacks, key() gives 0, which is
    // Qt::DisplayRole.
    auto role = [&](const char* name) { return list.data(first, roles.key(name)); };
    EXPECT_EQ(role("comicId").toString(), QStringLiteral("c0"));
    EXPECT_EQ(role("title").toString(), QStringLiteral("Comic 0"));
    EXPECT_EQ(role("authorsText").toString(), QStringLiteral("Ann, Bo"));
    EXPECT_EQ(role("thumbnailUrl").toString(), QStringLiteral("https://img.invalid/0.jpg"));
    EXPECT_EQ(role("categories").toStringList(), QStringList { QStringLiteral("Action") });
    EXPECT_EQ(role("tags").toStringList(), (QStringList { "hot", "new" }));
}

TEST(SortableComicList, TheMenuButtonOffersTheOrdersAndItsChoiceReorders)
{
    auto service = std::make_shared<FakeComicService>();
    ComicsInOrder list(service);
    list.load();
    service->listComicsCalls.release(comics(3));

    test::QmlTestHarness qml;
    QQuickItem* button = qml.load(QStringLiteral("import MorviComic.Common\nComicSortMenuButton {}"), { 390, 844 },
        { { QStringLiteral("list"), QVariant::fromValue(static_cast<SortableComicList*>(&list)) } });
    ASSERT_TRUE(button);
    EXPECT_EQ(button->property("objectName").toString(), QStringLiteral("sortMenuButton"));
    ASSERT_TRUE(test::accessiblePress(button));
    ASSERT_TRUE(qml.waitFor([&] {
        QQuickItem* last = inWindow(qml.window(), QStringLiteral("sortOption_3"));
        return last && last->isVisible();
    }));
    for (int i = 0; i < 4; ++i) {
        QQuickItem* option = inWindow(qml.window(), QStringLiteral("sortOption_%1").arg(i));
        ASSERT_TRUE(option) << i;
        EXPECT_EQ(option->property("text").toString(), list.sortOptions().at(i).toMap().value(QStringLiteral("label")).toString());
        EXPECT_EQ(option->property("checked").toBool(), i == 0) << i;
    }
    // The menu is a popup object, not an item, so it is found through the button's QObject
    // children and not with inWindow.
    QObject* menu = button->findChild<QObject*>(QStringLiteral("sortMenu"));
    ASSERT_TRUE(menu);
    ASSERT_TRUE(test::accessiblePress(inWindow(qml.window(), QStringLiteral("sortOption_3"))));
    // Checked without a wait: the accessible press has to have set the new order by the time it
    // returns, whereas the click further down is waited for.
    EXPECT_EQ(std::get<2>(service->listComicsCalls.lastArguments()), ComicSort::mostLiked);
    EXPECT_EQ(list.itemCount(), 0);
    service->listComicsCalls.release(comics(1));
    EXPECT_EQ(list.sortIndex(), 3);
    EXPECT_TRUE(qml.waitFor([&] { return !menu->property("visible").toBool(); })) << "the menu closes on a choice";

    // A click chooses and closes it the same way.
    qml.click(button);
    // `opened` turns true only once the enter transition is over, so the click lands on options
    // that have stopped moving.
    ASSERT_TRUE(qml.waitFor([&] { return menu->property("opened").toBool(); }));
    qml.click(inWindow(qml.window(), QStringLiteral("sortOption_1")));
    // The earlier calls were all released, so a single waiting call can only be this choice's.
    ASSERT_TRUE(qml.waitFor([&] { return service->listComicsCalls.pendingCount() == 1; }));
    service->listComicsCalls.release(comics(1));
    EXPECT_EQ(list.sortIndex(), 1);
    EXPECT_TRUE(qml.waitFor([&] { return !menu->property("visible").toBool(); })) << "the menu closes on a choice";
}

} // namespace
} // namespace morvi
