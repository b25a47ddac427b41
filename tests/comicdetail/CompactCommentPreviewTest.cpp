// The comic page's latest comments, as compact comment cells: name, handle and time, three lines
// of text whose comic codes open the linked comic with their normalised code, no replies and no
// reply button, and reactions that are shown only (the comments screen is where likes are sent).

#include "ComicDetailTestData.h"

#include "support/QmlTestHarness.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace morvi::test {
namespace {

/// The first item below `root` with this name, through the visual tree.
QQuickItem* inside(QQuickItem* root, const QString& name)
{
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem* found = inside(child, name))
            return found;
    }
    return nullptr;
}

TEST(CompactCommentPreview, ACodeInALatestCommentOpensTheLinkedComic)
{
    ComicDetailServices s;
    s.answerLoad(makeDetail(makeComic(QStringLiteral("c-1"))));
    CommentsListData latest = makeComments({ QStringLiteral("m1") }, 1);
    latest.comments[0].content = QStringLiteral("<b>see</b> mc12");
    latest.comments[0].isLiked = true;
    latest.comments[0].totalLikes = 3;
    latest.comments[0].createdAt = QStringLiteral("2024-05-01T12:30:45.123Z");
    latest.comments[0].totalReplies = 4;
    latest.comments[0].latestReplies = QList<Comment> { makeComments({ QStringLiteral("r1") }, 1).comments.first() };
    s.comments->listCommentsCalls.answer(latest);

    QmlTestHarness qml;
    auto* model = new ComicDetailViewModel(QStringLiteral("c-1"), s.dependencies());
    QQuickItem* page = qml.loadUrl(QUrl(QStringLiteral("qrc:/qt/qml/MorviComic/ComicDetail/ComicDetailView.qml")),
        { 390, 844 }, { { QStringLiteral("viewModel"), QVariant::fromValue(model) } });
    ASSERT_TRUE(page);
    model->setParent(page);
    ASSERT_TRUE(qml.waitFor([&] { return qml.find(QStringLiteral("commentCell_m1")) != nullptr; }));
    QSignalSpy requests(page, SIGNAL(screenRequested(QString, QVariant)));

    QQuickItem* cell = qml.find(QStringLiteral("commentCell_m1"));
    EXPECT_TRUE(cell->property("isCompact").toBool());
    EXPECT_EQ(inside(cell, QStringLiteral("commentHandle"))->property("text").toString(), QStringLiteral("@reader"));
    EXPECT_FALSE(inside(cell, QStringLiteral("commentTime"))->property("text").toString().isEmpty());
    for (const char* hidden : { "replyButton", "replies", "repliesLabel" })
        EXPECT_FALSE(inside(cell, QString::fromLatin1(hidden))->isVisible()) << hidden;
    QQuickItem* text = inside(cell, QStringLiteral("commentText"));
    EXPECT_EQ(text->property("lineLimit").toInt(), 3);
    EXPECT_EQ(text->property("codeLinks").toList().size(), 1);
    EXPECT_FALSE(text->property("text").toString().contains(QStringLiteral("<b>")));

    QQuickItem* link = qml.find(QStringLiteral("commentLink_0"));
    ASSERT_TRUE(link);
    link->forceActiveFocus();
    qml.keyClick(Qt::Key_Return);
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0).at(0).toString(), QStringLiteral("linkedComic"));
    EXPECT_EQ(requests.at(0).at(1).toMap().value(QStringLiteral("comicReference")).toString(), QStringLiteral("MC0000012"));

    // The reactions are shown only: the comment's own state, and no press or Tab reaches them.
    QQuickItem* like = inside(cell, QStringLiteral("likeButton"));
    QQuickItem* tolimo = inside(cell, QStringLiteral("tolimoButton"));
    ASSERT_TRUE(like && tolimo);
    EXPECT_TRUE(like->property("isOn").toBool());
    EXPECT_EQ(like->property("count").toLongLong(), 3);
    EXPECT_FALSE(tolimo->property("isOn").toBool());
    for (QQuickItem* reaction : { like, tolimo }) {
        EXPECT_FALSE(reaction->isEnabled());
        EXPECT_FALSE(reaction->activeFocusOnTab());
    }
    EXPECT_EQ(s.comments->likeCommentCalls.count() + s.comments->unlikeCommentCalls.count(), 0);
}

} // namespace
} // namespace morvi::test
