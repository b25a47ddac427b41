// The comments screen offscreen, opened through the screen factory over gated fakes: what it shows
// while loading, empty and filled, the reply bar and the send button, the keys of the field, and
// comic links in comments and replies. Comment text as the cells show it: tags literal, nothing
// fetched.

#include "Morvi_Comic/App/AppScreens.h"
#include "Morvi_Comic/Comments/CommentListViewModel.h"
#include "Morvi_Comic/Common/ScreenFactory.h"
#include "fakes/FakeServices.h"
#include "support/AccessibilityWalker.h"
#include "support/BoundedTextBox.h"
#include "support/QmlTestHarness.h"
#include "Morvi_Comic/App/AppTranslator.h"
#include "MorviUI/AlertAnnouncer.h"

#include "MorviKit/Networking/APIError.h"
#include "MorviKit/Stores/Outbox.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QScopeGuard>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::test;

namespace {

Comment comment(const QString& id, const QString& content = {})
{
    Comment c;
    c.id = id;
    c.targetType = QStringLiteral("comic");
    c.targetId = QStringLiteral("c1");
    c.user.username = QStringLiteral("user_") + id;
    c.user.displayName = QStringLiteral("Name ") + id;
    c.content = content.isEmpty() ? QStringLiteral("text of ") + id : content;
    c.createdAt = QStringLiteral("2024-05-01T12:30:45.123Z");
    return c;
}

CommentsListData page(QList<Comment> comments, std::optional<QString> token = std::nullopt)
{
    const qint64 total = comments.size();
    return { std::move(comments), std::move(token), total };
}

bool shown(const QQuickItem* item)
{
    return item && item->isVisible();
}

/// The first item below `root` with this name, through the visual tree (a repeater's items are not
/// QObject children of what they are shown in).
QQuickItem* inside(QQuickItem* root, const QString& name)
{
    if (!root)
        return nullptr;
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem* found = inside(child, name))
            return found;
    }
    return nullptr;
}

class CommentListScreenTest : public ::testing::Test {
protected:
    CommentListScreenTest()
    {
        ScreenServices services;
        services.commentService = comments;
        factory = std::make_unique<ScreenFactory>(services);
        registerAppScreens(*factory);
        // The linked comic page is the comic page's; a stand-in of the test's own records the code.
        linkedPage = QDir::temp().filePath(QStringLiteral("morvi-comments-linked-%1.qml").arg(QCoreApplication::applicationPid()));
        QFile file(linkedPage);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("import QtQuick\nItem { objectName: \"linkedPage\"; property string comicReference; property var stack }\n");
        file.close();
        factory->registerScreen(QStringLiteral("linkedComic"), QUrl::fromLocalFile(linkedPage));
        ScreenFactory::provide(&qml.engine(), factory.get());
    }
    ~CommentListScreenTest() override { QFile::remove(linkedPage); }

    /// The screen pushed as the comic page pushes it, its first load asked for.
    void open(QSize size = { 390, 844 })
    {
        stack = qml.load(QStringLiteral(R"(
            import QtQuick
            import QtQuick.Controls
            import MorviComic.Common
            StackView {
                id: stack
                initialItem: Item {}
                function openComments(id) { ScreenFactory.push(stack, "commentList", { "comicId": id }) }
                function back() { stack.pop() }
            })"),
            size);
        ASSERT_TRUE(stack);
        QMetaObject::invokeMethod(stack, "openComments", Q_ARG(QVariant, QStringLiteral("c1")));
        ASSERT_TRUE(qml.waitFor([&] { return comments->listCommentsCalls.pendingCount() == 1; }));
        // The stack takes no input while the page slides in.
        ASSERT_TRUE(qml.waitFor([&] { return !stack->property("busy").toBool(); }));
    }

    QQuickItem* find(const QString& name) const { return qml.find(name); }
    QQuickItem* field() const { return find(QStringLiteral("commentField")); }
    QQuickItem* sendButton() const { return find(QStringLiteral("sendButton")); }
    QQuickItem* topPage() const { return stack->property("currentItem").value<QQuickItem*>(); }

    /// Clicks the first link of a text item where it is drawn.
    bool clickLink(QQuickItem* text)
    {
        for (qreal y = 1; y < text->height(); y += 2) {
            for (qreal x = 1; x < text->width(); x += 2) {
                QString link;
                QMetaObject::invokeMethod(text, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, x), Q_ARG(qreal, y));
                if (!link.isEmpty()) {
                    qml.click(text, QPointF(x, y));
                    return true;
                }
            }
        }
        return false;
    }

    std::shared_ptr<FakeCommentService> comments = std::make_shared<FakeCommentService>();
    std::unique_ptr<ScreenFactory> factory;
    QString linkedPage;
    QmlTestHarness qml;
    QQuickItem* stack = nullptr;
};

TEST_F(CommentListScreenTest, PlaceholdersThenTheEmptyStateThenTheList)
{
    open();
    // Eight placeholders before any reply.
    QQuickItem* placeholders = find(QStringLiteral("commentPlaceholders"));
    ASSERT_TRUE(shown(placeholders));
    int shimmering = 0;
    for (QQuickItem* child : placeholders->childItems())
        shimmering += child->height() > 0 ? 1 : 0;
    EXPECT_EQ(shimmering, CommentListViewModel::placeholderRows);
    EXPECT_FALSE(shown(find(QStringLiteral("commentsEmptyState"))));
    EXPECT_EQ(find(QStringLiteral("screenTitle"))->property("text").toString(), QStringLiteral("Comments"));

    comments->listCommentsCalls.release(page({}));
    qml.settle();
    EXPECT_FALSE(shown(placeholders));
    ASSERT_TRUE(shown(find(QStringLiteral("commentsEmptyState"))));

    // Pull to refresh's keys bring the first page; the comments replace the empty state.
    qml.keyClick(Qt::Key_F5);
    ASSERT_EQ(comments->listCommentsCalls.pendingCount(), 1);
    Comment withReplies = comment(QStringLiteral("b"));
    withReplies.latestReplies = QList<Comment> { comment(QStringLiteral("r1")), comment(QStringLiteral("r2")) };
    withReplies.totalReplies = 5;
    comments->listCommentsCalls.release(page({ comment(QStringLiteral("a")), withReplies }, QStringLiteral("t2")));
    qml.settle();
    EXPECT_FALSE(shown(find(QStringLiteral("commentsEmptyState"))));
    QQuickItem* cellA = find(QStringLiteral("commentCell_a"));
    QQuickItem* cellB = find(QStringLiteral("commentCell_b"));
    ASSERT_TRUE(shown(cellA));
    ASSERT_TRUE(shown(cellB));
    EXPECT_FALSE(shown(inside(cellA, QStringLiteral("repliesLabel"))));
    QQuickItem* label = inside(cellB, QStringLiteral("repliesLabel"));
    ASSERT_TRUE(shown(label));
    EXPECT_EQ(label->property("text").toString(), QStringLiteral("View all 5 replies"));
    EXPECT_TRUE(shown(inside(cellB, QStringLiteral("replyCell_r1"))));
    EXPECT_TRUE(shown(inside(cellB, QStringLiteral("replyCell_r2"))));
    EXPECT_EQ(inside(cellA, QStringLiteral("commentHandle"))->property("text").toString(),
        QStringLiteral("@user_a"));
    // A zoned time with fractional seconds still shows when it was written.
    EXPECT_FALSE(inside(cellA, QStringLiteral("commentTime"))->property("text").toString().isEmpty());

    // The last cell asked for the next page; the indicator shows below the cells while it loads.
    ASSERT_TRUE(qml.waitFor([&] { return comments->listCommentsCalls.pendingCount() == 1; }));
    EXPECT_EQ(std::get<3>(comments->listCommentsCalls.lastArguments()), QStringLiteral("t2"));
    qml.settle();
    EXPECT_TRUE(shown(find(QStringLiteral("pageLoadingFooter"))));
    comments->listCommentsCalls.release(page({ comment(QStringLiteral("c")) }));
    qml.settle();
    EXPECT_TRUE(find(QStringLiteral("commentCell_c")));
    EXPECT_FALSE(shown(find(QStringLiteral("pageLoadingFooter"))));

    // A reload that fails keeps the list.
    qml.keyClick(Qt::Key_F5);
    comments->listCommentsCalls.fail(APIError::serverError());
    qml.settle();
    EXPECT_TRUE(shown(find(QStringLiteral("commentCell_a"))));
}

// On a wide window the placeholders stand where the comments will: in their readable column,
// centred, not from edge to edge.
TEST_F(CommentListScreenTest, OnAWideWindowThePlaceholdersStandInTheCommentsColumn)
{
    open({ 1920, 900 });
    QQuickItem* placeholders = find(QStringLiteral("commentPlaceholders"));
    ASSERT_TRUE(shown(placeholders));
    const QRectF shimmer = QmlTestHarness::sceneRect(placeholders);
    comments->listCommentsCalls.release(page({ comment(QStringLiteral("a")) }));
    qml.settle();
    QQuickItem* cell = find(QStringLiteral("commentCell_a"));
    ASSERT_TRUE(shown(cell));
    const QRectF column = QmlTestHarness::sceneRect(cell);
    EXPECT_DOUBLE_EQ(shimmer.left(), column.left());
    EXPECT_DOUBLE_EQ(shimmer.width(), column.width());
}

TEST_F(CommentListScreenTest, ReplyBarSendButtonAndTheFieldsKeys)
{
    open();
    comments->listCommentsCalls.release(page({ comment(QStringLiteral("a")), comment(QStringLiteral("b")) }));
    qml.settle();

    QQuickItem* send = sendButton();
    QQuickItem* circle = find(QStringLiteral("sendCircle"));
    const auto looksDisabled = [&] {
        return !send->isEnabled() && circle->property("color").value<QColor>().alpha() == 0;
    };
    EXPECT_TRUE(looksDisabled());
    EXPECT_EQ(field()->property("placeholderText").toString(), QStringLiteral("Write a comment..."));

    // Only blanks: still disabled, and Enter sends nothing.
    qml.typeText(field(), QStringLiteral("   "));
    qml.keyClick(Qt::Key_Return);
    EXPECT_TRUE(looksDisabled());
    EXPECT_EQ(comments->createCommentCalls.count(), 0);

    // The field grows from one line to four, then scrolls inside.
    QQuickItem* scroll = find(QStringLiteral("commentFieldScroll"));
    field()->setProperty("text", QStringLiteral("one"));
    qml.settle();
    const qreal oneLine = scroll->height();
    field()->setProperty("text", QStringLiteral("1\n2\n3\n4"));
    qml.settle();
    const qreal fourLines = scroll->height();
    EXPECT_GT(fourLines, 3.5 * oneLine);
    field()->setProperty("text", QStringLiteral("1\n2\n3\n4\n5\n6\n7"));
    qml.settle();
    EXPECT_EQ(scroll->height(), fourLines);
    EXPECT_GT(scroll->property("contentHeight").toReal(), fourLines);

    // Shift+Enter starts a new line.
    field()->setProperty("text", QString());
    qml.typeText(field(), QStringLiteral("hello"));
    qml.keyClick(Qt::Key_Return, Qt::ShiftModifier);
    qml.typeText(field(), QStringLiteral("world"));
    EXPECT_EQ(field()->property("text").toString(), QStringLiteral("hello\nworld"));
    EXPECT_TRUE(send->isEnabled());
    EXPECT_NE(circle->property("color").value<QColor>().alpha(), 0);
    EXPECT_EQ(comments->createCommentCalls.count(), 0);

    // Reply: the bar names the author, the placeholder changes and the field takes the focus.
    QQuickItem* cellB = find(QStringLiteral("commentCell_b"));
    EXPECT_FALSE(shown(find(QStringLiteral("replyBar"))));
    send->forceActiveFocus();
    qml.click(inside(cellB, QStringLiteral("replyButton")));
    ASSERT_TRUE(shown(find(QStringLiteral("replyBar"))));
    EXPECT_EQ(find(QStringLiteral("replyingToText"))->property("text").toString(), QStringLiteral("Replying to @user_b"));
    EXPECT_EQ(field()->property("placeholderText").toString(), QStringLiteral("Write a reply..."));
    EXPECT_TRUE(field()->hasActiveFocus());

    // Escape cancels the reply only; the draft stays.
    qml.keyClick(Qt::Key_Escape);
    EXPECT_FALSE(shown(find(QStringLiteral("replyBar"))));
    EXPECT_EQ(field()->property("placeholderText").toString(), QStringLiteral("Write a comment..."));
    EXPECT_EQ(field()->property("text").toString(), QStringLiteral("hello\nworld"));
    EXPECT_EQ(topPage()->objectName(), QStringLiteral("commentListScreen"));

    // The cancel button does the same.
    qml.click(inside(cellB, QStringLiteral("replyButton")));
    qml.click(find(QStringLiteral("cancelReply")));
    EXPECT_FALSE(shown(find(QStringLiteral("replyBar"))));

    // Enter sends the reply; the spinner shows and the button stays disabled until the reload ends.
    qml.click(inside(cellB, QStringLiteral("replyButton")));
    qml.keyClick(Qt::Key_Return);
    ASSERT_EQ(comments->createCommentCalls.count(), 1);
    EXPECT_EQ(comments->createCommentCalls.lastArguments(),
        std::tuple(QStringLiteral("comic"), QStringLiteral("c1"), QStringLiteral("hello\nworld"), OptionalText(QStringLiteral("b"))));
    EXPECT_TRUE(shown(find(QStringLiteral("sendSpinner"))));
    EXPECT_FALSE(send->isEnabled());
    comments->createCommentCalls.release(CreatedCommentData {});
    qml.settle();
    EXPECT_EQ(field()->property("text").toString(), QString());
    EXPECT_FALSE(shown(find(QStringLiteral("replyBar"))));
    EXPECT_TRUE(shown(find(QStringLiteral("sendSpinner"))));
    ASSERT_EQ(comments->listCommentsCalls.pendingCount(), 1);
    comments->listCommentsCalls.release(page({ comment(QStringLiteral("b")) }));
    qml.settle();
    EXPECT_FALSE(shown(find(QStringLiteral("sendSpinner"))));
    EXPECT_TRUE(shown(find(QStringLiteral("sendArrow"))));
    EXPECT_TRUE(field()->hasActiveFocus());

    // The send button posts a top-level comment; a failure keeps the draft as typed.
    qml.typeText(field(), QStringLiteral(" again "));
    qml.click(send);
    EXPECT_EQ(std::get<3>(comments->createCommentCalls.lastArguments()), OptionalText());
    comments->createCommentCalls.fail(APIError::serverError());
    qml.settle();
    EXPECT_EQ(field()->property("text").toString(), QStringLiteral(" again "));
    EXPECT_TRUE(send->isEnabled());

    // Escape without a reply target first dismisses the failure's notice, then goes back.
    EXPECT_TRUE(shown(find(QStringLiteral("actionNotice"))));
    field()->forceActiveFocus();
    qml.keyClick(Qt::Key_Escape);
    EXPECT_FALSE(shown(find(QStringLiteral("actionNotice"))));
    EXPECT_EQ(stack->property("depth").toInt(), 2);
    qml.keyClick(Qt::Key_Escape);
    EXPECT_TRUE(qml.waitFor([&] { return stack->property("depth").toInt() == 1; }));
}

// The comment box, also the reply box, takes no more than the service does, cut where the text
// goes in, whether typed, pasted or committed by an input method.
TEST_F(CommentListScreenTest, TheBoxDropsWhatIsTypedOrPastedPastTheLimitWhereItGoesIn)
{
    open();
    comments->listCommentsCalls.release(page({ comment(QStringLiteral("a")) }));
    qml.settle();
    auto* vm = find(QStringLiteral("commentListView"))->property("viewModel").value<CommentListViewModel*>();
    ASSERT_TRUE(vm);
    vm->replyTo(0);
    qml.settle();
    expectBoxBoundedBeforeInsertion(qml, field(), int(CommentListViewModel::maxCommentLength), [&] { return vm->commentText(); });
}

// The composer by keyboard and screen reader, in English and Chinese: Tab goes from the reply bar's
// cancel button to the field to Send in the order they are laid out (the field keeps no Tab of its
// own), each is named in the app's language, and each press action does what a click does.
TEST_F(CommentListScreenTest, TheComposerIsReachedByTabInLayoutOrderNamedAndPressedByItsActions)
{
    const struct {
        const char* language;
        QString send, cancelReply;
    } languages[] = {
        { "en", QStringLiteral("Send"), QStringLiteral("Cancel reply") },
        { "zh_Hans", QString::fromUtf8("发送"), QString::fromUtf8("取消回复") },
    };
    open();
    comments->listCommentsCalls.release(page({ comment(QStringLiteral("a")), comment(QStringLiteral("b")) }));
    qml.settle();
    QQuickItem* cellB = find(QStringLiteral("commentCell_b"));
    QQuickItem* cancel = find(QStringLiteral("cancelReply"));
    QQuickItem* send = sendButton();
    for (const auto& language : languages) {
        SCOPED_TRACE(language.language);
        AppTranslator translator;
        ASSERT_TRUE(translator.loadLanguage(QString::fromLatin1(language.language)));
        QCoreApplication::installTranslator(&translator);
        const auto removeTranslator = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
        qml.engine().retranslate();
        qml.settle();

        qml.click(inside(cellB, QStringLiteral("replyButton")));
        ASSERT_TRUE(field()->hasActiveFocus());
        qml.typeText(field(), QStringLiteral("hi"));

        qml.keyClick(Qt::Key_Tab);
        EXPECT_TRUE(send->hasActiveFocus()) << "Tab leaves the field for Send";
        EXPECT_EQ(field()->property("text").toString(), QStringLiteral("hi"));
        qml.keyClick(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(field()->hasActiveFocus());
        qml.keyClick(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_TRUE(cancel->hasActiveFocus()) << "Shift+Tab leaves the field for the reply bar above it";
        qml.keyClick(Qt::Key_Tab);
        EXPECT_TRUE(field()->hasActiveFocus());
        EXPECT_EQ(field()->property("text").toString(), QStringLiteral("hi"));

        QAccessibleInterface* fieldAccess = accessibleOf(field());
        QAccessibleInterface* sendAccess = accessibleOf(send);
        QAccessibleInterface* cancelAccess = accessibleOf(cancel);
        ASSERT_TRUE(fieldAccess && sendAccess && cancelAccess);
        EXPECT_EQ(fieldAccess->role(), QAccessible::EditableText);
        EXPECT_EQ(fieldAccess->text(QAccessible::Name), field()->property("placeholderText").toString());
        EXPECT_FALSE(fieldAccess->text(QAccessible::Name).isEmpty());
        EXPECT_EQ(sendAccess->role(), QAccessible::Button);
        EXPECT_EQ(sendAccess->text(QAccessible::Name), language.send);
        EXPECT_EQ(cancelAccess->role(), QAccessible::Button);
        EXPECT_EQ(cancelAccess->text(QAccessible::Name), language.cancelReply);

        ASSERT_TRUE(cancelAccess->actionInterface());
        cancelAccess->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        qml.settle();
        EXPECT_FALSE(shown(find(QStringLiteral("replyBar"))));
        EXPECT_EQ(field()->property("text").toString(), QStringLiteral("hi"));
        const int sent = comments->createCommentCalls.count();
        ASSERT_TRUE(sendAccess->actionInterface());
        sendAccess->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        ASSERT_EQ(comments->createCommentCalls.count(), sent + 1);
        EXPECT_EQ(comments->createCommentCalls.lastArguments(),
            std::tuple(QStringLiteral("comic"), QStringLiteral("c1"), QStringLiteral("hi"), OptionalText()));
        comments->createCommentCalls.release(CreatedCommentData {});
        ASSERT_TRUE(qml.waitFor([&] { return comments->listCommentsCalls.pendingCount() == 1; }));
        comments->listCommentsCalls.release(page({ comment(QStringLiteral("a")), comment(QStringLiteral("b")) }));
        qml.settle();
        cellB = find(QStringLiteral("commentCell_b"));
    }
}

// A keyboard and screen reader walk: each comment and each reply shown is one Tab stop named by
// who wrote it, when and what; its reactions and Reply name whose comment they answer; a comment
// or reply posted takes the focus once the list shows it.
TEST_F(CommentListScreenTest, EachCommentIsOneStopNamedByAuthorTimeAndTextAndWhatIsPostedTakesTheFocus)
{
    open();
    Comment parent = comment(QStringLiteral("a"));
    parent.totalLikes = 3;
    parent.latestReplies = QList<Comment> { comment(QStringLiteral("r1")) };
    parent.totalReplies = 1;
    comments->listCommentsCalls.release(page({ parent, comment(QStringLiteral("b")) }));
    qml.settle();
    QQuickItem* cell = find(QStringLiteral("commentCell_a"));
    ASSERT_TRUE(cell);
    const auto nameOf = [](QQuickItem* item) {
        QAccessibleInterface* access = accessibleOf(item);
        return access ? access->text(QAccessible::Name) : QStringLiteral("(no interface)");
    };
    const QString time = inside(cell, QStringLiteral("commentTime"))->property("text").toString();
    ASSERT_FALSE(time.isEmpty());

    QQuickItem* text = inside(cell, QStringLiteral("commentText"));
    QQuickItem* reply = inside(cell, QStringLiteral("replyText"));
    const struct {
        QQuickItem* item;
        QString name;
    } stops[] = {
        { text, QStringLiteral("Name a, %1: text of a").arg(time) },
        { inside(cell, QStringLiteral("likeButton")), QStringLiteral("Like Name a's comment, 3") },
        { inside(cell, QStringLiteral("tolimoButton")), QStringLiteral("Hmm at Name a's comment, 0") },
        { inside(cell, QStringLiteral("replyButton")), QStringLiteral("Reply to Name a") },
        { reply, QStringLiteral("Name r1, %1: text of r1").arg(time) },
        { inside(inside(cell, QStringLiteral("replies")), QStringLiteral("likeButton")),
            QStringLiteral("Like Name r1's comment, 0") },
        { inside(inside(cell, QStringLiteral("replies")), QStringLiteral("tolimoButton")),
            QStringLiteral("Hmm at Name r1's comment, 0") },
    };
    text->forceActiveFocus();
    for (const auto& stop : stops) {
        SCOPED_TRACE(stop.name.toStdString());
        ASSERT_TRUE(stop.item);
        EXPECT_TRUE(stop.item->hasActiveFocus());
        EXPECT_EQ(nameOf(stop.item), stop.name);
        qml.keyClick(Qt::Key_Tab);
    }
    EXPECT_TRUE(inside(find(QStringLiteral("commentCell_b")), QStringLiteral("commentText"))->hasActiveFocus())
        << "the next comment follows the last reply's reactions";

    // A comment posted, then a reply to it: each takes the focus as the list read again shows it.
    const struct {
        const char* id;
        const char* words;
        bool isReply;
    } posts[] = { { "new", "fresh words", false }, { "new-r", "an answer", true } };
    for (const auto& post : posts) {
        SCOPED_TRACE(post.id);
        if (post.isReply)
            qml.click(inside(find(QStringLiteral("commentCell_new")), QStringLiteral("replyButton")));
        qml.typeText(field(), QString::fromLatin1(post.words));
        qml.keyClick(Qt::Key_Return);
        ASSERT_EQ(comments->createCommentCalls.pendingCount(), 1);
        CreatedCommentData created;
        created.id = QString::fromLatin1(post.id);
        comments->createCommentCalls.release(created);
        ASSERT_TRUE(qml.waitFor([&] { return comments->listCommentsCalls.pendingCount() == 1; }));
        EXPECT_TRUE(field()->hasActiveFocus()) << "the keys stay in the field while the list is read";
        Comment fresh = comment(QStringLiteral("new"), QStringLiteral("fresh words"));
        if (post.isReply) {
            fresh.latestReplies = QList<Comment> { comment(QStringLiteral("new-r"), QStringLiteral("an answer")) };
            fresh.totalReplies = 1;
        }
        comments->listCommentsCalls.release(page({ fresh, parent }));
        qml.settle();
        QQuickItem* posted = inside(find(QStringLiteral("commentCell_new")),
            QString::fromLatin1(post.isReply ? "replyText" : "commentText"));
        ASSERT_TRUE(posted);
        EXPECT_TRUE(posted->hasActiveFocus());
        EXPECT_TRUE(nameOf(posted).endsWith(QString::fromLatin1(post.words))) << nameOf(posted).toStdString();
    }
}

// A post an earlier run kept and the service has not confirmed yet: above the list, dimmed, a
// screen reader hears it is not confirmed yet, and it takes no reply or reaction; another comic's
// is not here. Once the outbox lets it go, the list is read again and shows it where it landed.
TEST_F(CommentListScreenTest, APostKeptByAnEarlierRunShowsPendingAboveTheListUntilItGoes)
{
    InMemoryUserDefaults disk;
    auto outbox = std::make_shared<Outbox>(disk, QStringLiteral("me"));
    const Outbox::Kept kept
        = outbox->add({ QStringLiteral("createComment"), QStringLiteral("c1"), {}, QStringLiteral("kept words"), {} });
    const Outbox::Kept elsewhere
        = outbox->add({ QStringLiteral("createComment"), QStringLiteral("c2"), {}, QStringLiteral("other words"), {} });
    ScreenServices services = factory->services();
    services.outbox = outbox;
    factory->setServices(services);
    open();
    comments->listCommentsCalls.release(page({ comment(QStringLiteral("a")) }));
    qml.settle();

    QQuickItem* pending = find(QStringLiteral("commentCell_kept:") + kept.id);
    ASSERT_TRUE(shown(pending));
    EXPECT_FALSE(find(QStringLiteral("commentCell_kept:") + elsewhere.id));
    // Said in words at full strength (dimming took the grey words under 4.5:1), and one Tab stop
    // like any comment.
    EXPECT_TRUE(shown(inside(pending, QStringLiteral("commentStateNote"))));
    EXPECT_EQ(pending->opacity(), 1);
    EXPECT_TRUE(inside(pending, QStringLiteral("commentText"))->activeFocusOnTab());
    EXPECT_LT(pending->mapToScene({}).y(), find(QStringLiteral("commentCell_a"))->mapToScene({}).y());
    QAccessibleInterface* text = accessibleOf(inside(pending, QStringLiteral("commentText")));
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->text(QAccessible::Name).endsWith(QLatin1String("kept words, not confirmed yet")))
        << qPrintable(text->text(QAccessible::Name));
    EXPECT_FALSE(shown(inside(pending, QStringLiteral("replyButton"))));

    outbox->remove(kept);
    ASSERT_TRUE(qml.waitFor([&] { return comments->listCommentsCalls.pendingCount() == 1; })) << "the list was not read again";
    comments->listCommentsCalls.release(
        page({ comment(QStringLiteral("landed"), QStringLiteral("kept words")), comment(QStringLiteral("a")) }));
    qml.settle();
    EXPECT_FALSE(find(QStringLiteral("commentCell_kept:") + kept.id));
    EXPECT_TRUE(shown(find(QStringLiteral("commentCell_landed"))));
}

TEST_F(CommentListScreenTest, LikesShowAtOnceAndComicLinksOpenTheLinkedComic)
{
    open();
    Comment parent = comment(QStringLiteral("a"), QStringLiteral("read mc12 now"));
    parent.totalLikes = 4;
    parent.latestReplies = QList<Comment> { comment(QStringLiteral("r1"), QStringLiteral("and MC7 too")) };
    parent.totalReplies = 1;
    comments->listCommentsCalls.release(page({ parent }));
    qml.settle();
    QQuickItem* cell = find(QStringLiteral("commentCell_a"));
    ASSERT_TRUE(cell);

    // A like shows at once and goes to the service.
    QQuickItem* like = inside(cell, QStringLiteral("likeButton"));
    qml.click(like);
    EXPECT_EQ(comments->likeCommentCalls.lastArguments(), std::tuple(QStringLiteral("a")));
    EXPECT_EQ(like->property("count").toLongLong(), 5);
    EXPECT_TRUE(like->property("isOn").toBool());
    comments->likeCommentCalls.release({});
    qml.settle();

    // The second reaction over that like hides the like on screen and sends nothing.
    QQuickItem* tolimo = inside(cell, QStringLiteral("tolimoButton"));
    qml.click(tolimo);
    EXPECT_TRUE(tolimo->property("isOn").toBool());
    EXPECT_FALSE(like->property("isOn").toBool());
    EXPECT_EQ(like->property("count").toLongLong(), 4);
    EXPECT_EQ(comments->unlikeCommentCalls.count(), 0);
    EXPECT_EQ(comments->likeCommentCalls.count(), 1);

    // A reply's like goes by the reply's id.
    QQuickItem* reply = inside(cell, QStringLiteral("replyCell_r1"));
    ASSERT_TRUE(reply);
    qml.click(inside(reply, QStringLiteral("likeButton")));
    EXPECT_EQ(comments->likeCommentCalls.lastArguments(), std::tuple(QStringLiteral("r1")));
    comments->likeCommentCalls.release({});
    qml.settle();

    // The code in the comment opens the linked comic with its normalised code.
    ASSERT_TRUE(clickLink(inside(cell, QStringLiteral("commentText"))));
    ASSERT_TRUE(qml.waitFor([&] { return topPage() && topPage()->objectName() == QStringLiteral("linkedPage") && !stack->property("busy").toBool(); }));
    EXPECT_EQ(topPage()->property("comicReference").toString(), QStringLiteral("MC0000012"));

    // Coming back shows a fresh first page.
    QMetaObject::invokeMethod(stack, "back");
    ASSERT_TRUE(qml.waitFor([&] { return comments->listCommentsCalls.pendingCount() == 1 && !stack->property("busy").toBool(); }));
    comments->listCommentsCalls.release(page({ parent }));
    qml.settle();

    // A reply's first code, from the keyboard.
    cell = find(QStringLiteral("commentCell_a"));
    reply = inside(cell, QStringLiteral("replyCell_r1"));
    QQuickItem* replyText = inside(reply, QStringLiteral("replyText"));
    QQuickItem* keyLink = inside(replyText, QStringLiteral("commentLink_0"));
    ASSERT_TRUE(keyLink);
    keyLink->forceActiveFocus();
    qml.keyClick(Qt::Key_Return);
    ASSERT_TRUE(qml.waitFor([&] { return topPage() && topPage()->objectName() == QStringLiteral("linkedPage") && !stack->property("busy").toBool(); }));
    EXPECT_EQ(topPage()->property("comicReference").toString(), QStringLiteral("MC0000007"));
    QMetaObject::invokeMethod(stack, "back");
    ASSERT_TRUE(qml.waitFor([&] { return !stack->property("busy").toBool(); }));
    comments->listCommentsCalls.release(page({ find(QStringLiteral("commentListView"))->property("viewModel").value<CommentListViewModel*>()->comments() }));
    qml.settle();

    // A link in our form with a percent-encoded digit arrives decoded; another form opens nothing.
    replyText = inside(find(QStringLiteral("commentCell_a")), QStringLiteral("replyText"));
    QMetaObject::invokeMethod(replyText, "linkActivated", Q_ARG(QString, QStringLiteral("https://comic/MC0000012")));
    QMetaObject::invokeMethod(replyText, "linkActivated", Q_ARG(QString, QStringLiteral("morvi-comic://Comic/MC0000012")));
    qml.settle();
    EXPECT_EQ(stack->property("depth").toInt(), 2);
    QMetaObject::invokeMethod(replyText, "linkActivated", Q_ARG(QString, QStringLiteral("morvi-comic://comic/MC00000%31%32")));
    ASSERT_TRUE(qml.waitFor([&] { return topPage() && topPage()->objectName() == QStringLiteral("linkedPage") && !stack->property("busy").toBool(); }));
    EXPECT_EQ(topPage()->property("comicReference").toString(), QStringLiteral("MC0000012"));
}

/// The alerts a screen reader was told of, by the object that raised them.
QList<QObject*>& alertsRaised()
{
    static QList<QObject*> alerts;
    return alerts;
}

TEST_F(CommentListScreenTest, AFailedPostShowsTheNoticeAsAnAlertAndEscapeDismissesItInEnglishAndChinese)
{
    enableAccessibility();
    // What the screen reader would be told (offscreen, Qt itself drops accessibility events).
    AlertAnnouncer::setSinkForTesting([](QAccessibleEvent& event) {
        if (event.type() == QAccessible::Alert)
            alertsRaised().append(event.object());
    });
    const auto restoreSink = qScopeGuard([&] {
        AlertAnnouncer::setSinkForTesting({});
        alertsRaised().clear();
    });
    open();
    comments->listCommentsCalls.release(page({ comment(QStringLiteral("a")) }));
    qml.settle();
    auto* viewModel = find(QStringLiteral("commentListView"))->property("viewModel").value<CommentListViewModel*>();
    ASSERT_TRUE(viewModel);

    const struct {
        const char* language;
        QString text;
    } languages[] = {
        { "en", QStringLiteral("Something went wrong. Please try again.") },
        { "zh_Hans", QString::fromUtf8("出了点问题，请重试。") },
    };
    for (const auto& language : languages) {
        SCOPED_TRACE(language.language);
        AppTranslator translator;
        ASSERT_TRUE(translator.loadLanguage(QString::fromLatin1(language.language)));
        QCoreApplication::installTranslator(&translator);
        const auto removeTranslator = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
        alertsRaised().clear();

        const QString words = QStringLiteral("not sent in ") + QString::fromLatin1(language.language);
        qml.typeText(field(), words);
        qml.keyClick(Qt::Key_Return);
        ASSERT_EQ(comments->createCommentCalls.pendingCount(), 1);
        // The service refused it.
        comments->createCommentCalls.fail(APIError::serverError(500));
        qml.settle();

        QQuickItem* notice = find(QStringLiteral("actionNotice"));
        ASSERT_TRUE(shown(notice));
        EXPECT_EQ(find(QStringLiteral("actionNoticeText"))->property("text").toString(), language.text);
        EXPECT_TRUE(alertsRaised().contains(notice));
        EXPECT_TRUE(shownAlerts(qml.window()).contains(language.text));
        EXPECT_EQ(viewModel->commentText(), words); // the draft stays

        // Escape dismisses the notice only: the screen stays.
        qml.keyClick(Qt::Key_Escape);
        EXPECT_FALSE(shown(notice));
        EXPECT_TRUE(viewModel->actionError().isEmpty());
        EXPECT_EQ(stack->property("depth").toInt(), 2);
        EXPECT_TRUE(shown(find(QStringLiteral("commentListView"))));
        viewModel->setCommentText(QString());
    }
}

TEST_F(CommentListScreenTest, WithoutACommentServiceThePageIsEmpty)
{
    factory->setServices({});
    stack = qml.load(QStringLiteral(R"(
        import QtQuick
        import QtQuick.Controls
        import MorviComic.Common
        StackView {
            id: stack
            initialItem: Item {}
            function openComments(id) { ScreenFactory.push(stack, "commentList", { "comicId": id }) }
        })"));
    QMetaObject::invokeMethod(stack, "openComments", Q_ARG(QVariant, QStringLiteral("c1")));
    qml.settle();
    EXPECT_EQ(topPage()->objectName(), QStringLiteral("commentListScreen"));
    EXPECT_FALSE(find(QStringLiteral("commentListView")));
}

TEST(CommentTextView, TagsShowAsWrittenAndNothingIsFetched)
{
    // Anything that tried to load a picture would ask for it here; nothing is answered.
    QTcpServer images;
    ASSERT_TRUE(images.listen(QHostAddress::LocalHost));
    QStringList asked;
    QObject::connect(&images, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = images.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, [socket, &asked] {
                asked.append(QString::fromLatin1(socket->readAll().split(' ').value(1))); // "GET /a.png HTTP/1.1"
            });
        }
    });
    const QString content = QStringLiteral("<b>x</b> &amp; <img src=\"http://127.0.0.1:%1/a.png\"> 'q' \"d\"  two  spaces mc12")
                                .arg(images.serverPort());
    QmlTestHarness qml;
    QQuickItem* root = qml.load(QStringLiteral(R"(
        import QtQuick
        import MorviUI
        import MorviComic.Common
        Column {
            property string content
            property string richText
            CommentTextView { objectName: "styled"; content: parent.content; wrapMode: Text.NoWrap }
            Text { objectName: "plain"; text: parent.content; textFormat: Text.PlainText; font: MorviTypography.subheadline }
            Text { text: parent.richText; textFormat: Text.RichText; font: MorviTypography.subheadline }
        })"),
        { 390, 844 }, { { QStringLiteral("content"), content } });
    ASSERT_TRUE(root);
    qml.settle();
    QQuickItem* styled = qml.find(QStringLiteral("styled"));
    QQuickItem* plain = qml.find(QStringLiteral("plain"));
    // Laid out character for character like the plain text: every tag, entity, quote and space shows.
    EXPECT_NEAR(styled->property("contentWidth").toReal(), plain->property("contentWidth").toReal(), 1.0);
    EXPECT_EQ(styled->property("lineCount").toInt(), 1);
    EXPECT_EQ(styled->property("codeLinks").toList().size(), 1);
    // A rich text given a picture now fetches it: had the comment fetched its own, that would
    // have been asked for first.
    root->setProperty("richText", QStringLiteral("<img src=\"http://127.0.0.1:%1/b.png\">").arg(images.serverPort()));
    ASSERT_TRUE(qml.waitFor([&] { return asked.contains(QStringLiteral("/b.png")); }));
    EXPECT_EQ(asked, QStringList { QStringLiteral("/b.png") });
}

} // namespace
