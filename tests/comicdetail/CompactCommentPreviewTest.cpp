// The comic page's latest comments: a comic code in one opens the linked comic with its
// normalised code, tags show as written, and the reaction counts are shown only (the comments
// screen is where likes are sent).

#include "ComicDetailTestData.h"

#include "support/QmlTestHarness.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace morvi::test {
namespace {

TEST(CompactCommentPreview, ACodeInALatestCommentOpensTheLinkedComic)
{
    ComicDetailServices s;
    s.answerLoad(makeDetail(makeComic(QStringLiteral("c-1"))));
    CommentsListData latest = makeComments({ QStringLiteral("m1") }, 1);
    latest.comments[0].content = QStringLiteral("<b>see</b> mc12");
    latest.comments[0].isLiked = true;
    latest.comments[0].totalLikes = 3;
    s.comments->listCommentsCalls.answer(latest);

    QmlTestHarness qml;
    auto* model = new ComicDetailViewModel(QStringLiteral("c-1"), s.dependencies());
    QQuickItem* page = qml.loadUrl(QUrl(QStringLiteral("qrc:/qt/qml/MorviComic/ComicDetail/ComicDetailView.qml")),
        { 390, 844 }, { { QStringLiteral("viewModel"), QVariant::fromValue(model) } });
    ASSERT_TRUE(page);
    model->setParent(page);
    ASSERT_TRUE(qml.waitFor([&] { return qml.find(QStringLiteral("compactCommentText")) != nullptr; }));
    QSignalSpy requests(page, SIGNAL(screenRequested(QString, QVariant)));

    QQuickItem* text = qml.find(QStringLiteral("compactCommentText"));
    EXPECT_EQ(text->property("codeLinks").toList().size(), 1);
    EXPECT_FALSE(text->property("text").toString().contains(QStringLiteral("<b>")));

    QQuickItem* link = qml.find(QStringLiteral("commentLink_0"));
    ASSERT_TRUE(link);
    link->forceActiveFocus();
    qml.keyClick(Qt::Key_Return);
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0).at(0).toString(), QStringLiteral("linkedComic"));
    EXPECT_EQ(requests.at(0).at(1).toMap().value(QStringLiteral("comicReference")).toString(), QStringLiteral("MC0000012"));

    // The counts are no controls: nothing in them takes focus or a press.
    QQuickItem* counts = qml.find(QStringLiteral("compactCommentCounts"));
    ASSERT_TRUE(counts);
    QList<QQuickItem*> items { counts };
    while (!items.isEmpty()) {
        QQuickItem* item = items.takeFirst();
        EXPECT_FALSE(item->activeFocusOnTab());
        EXPECT_FALSE(item->acceptedMouseButtons());
        items << item->childItems();
    }
    EXPECT_EQ(s.comments->likeCommentCalls.count() + s.comments->unlikeCommentCalls.count(), 0);
}

} // namespace
} // namespace morvi::test
