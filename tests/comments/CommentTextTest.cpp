/*
 * Checks the rules that turn a comment's raw text and fields into what a cell shows. Comment text
 * becomes rich-text markup in which comic codes are links; the tests pull the links out and also
 * render the markup, so the links must be right and the visible text unchanged. Links are then
 * read back into codes, with other forms refused. The last tests cover the replies label and the
 * parsing and wording of timestamps.
 */
#include "Morvi_Comic/Common/CommentCellRules.h"
#include "Morvi_Comic/Common/CommentText.h"
#include "MorviKit/Core/UtcTime.h"

#include <QRegularExpression>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

using namespace morvi;

namespace {

// The equality lets whole lists be compared, order included.
struct Link {
    QString text;
    QString href;
    bool operator==(const Link&) const = default;
};

// GoogleTest finds this through the argument's namespace, so it has to stay in the same one as
// Link. It makes a failed comparison print text and target.
void PrintTo(const Link& link, std::ostream* os) { *os << link.text.toStdString() << " -> " << link.href.toStdString(); }

QList<Link> linksIn(const QString& markup)
{
    // Matches only an anchor whose sole attribute is href, so any extra attribute in the markup
    // shows up as a missing link. The lazy text group stops at the first closing tag, which keeps
    // two links in one comment apart.
    static const QRegularExpression anchor(QStringLiteral("<a href=\"([^\"]*)\">(.*?)</a>"));
    QList<Link> out;
    for (auto it = anchor.globalMatch(markup); it.hasNext();) {
        const auto match = it.next();
        // Group 1 is the target and group 2 the text, the reverse of the struct's order.
        out.append({ match.captured(2), match.captured(1) });
    }
    return out;
}

// What a reader sees of the markup, as a rich-text renderer lays it out.
QString rendered(const QString& markup)
{
    QTextDocument document;
    document.setHtml(markup);
    // toPlainText() turns non-breaking spaces into plain ones, so markup may use them to keep runs
    // of spaces and still compare equal to the comment.
    return document.toPlainText();
}

QString link(const char* code) { return QStringLiteral("morvi-comic://comic/") + QString::fromUtf8(code); }

} // namespace

TEST(CommentText, EveryCodeIsLinkedOverExactlyItsCharacters)
{
    struct Case {
        QString content;
        QList<Link> links;
    };
    // The link text keeps the reader's spelling, while the target has upper-case letters and the
    // number padded to seven digits: "mc12" leads to MC0000012. A letter directly before the code,
    // or an eighth digit, means no link at all. The padding counts characters, so three full-width
    // digits get four zeros.
    const QList<Case> cases {
        { QStringLiteral("no code here"), {} },
        { QStringLiteral("see mc12 and MC0000034 too"),
            { { QStringLiteral("mc12"), link("MC0000012") }, { QStringLiteral("MC0000034"), link("MC0000034") } } },
        { QStringLiteral("MC1 starts"), { { QStringLiteral("MC1"), link("MC0000001") } } },
        { QStringLiteral("ends with mC77"), { { QStringLiteral("mC77"), link("MC0000077") } } },
        { QStringLiteral("漫MC123 is no code"), {} },
        { QStringLiteral("MC12345678 has too many digits"), {} },
        // Digits of another script stay as written; the link carries them percent-encoded.
        { QStringLiteral("MC１２３"),
            { { QStringLiteral("MC１２３"),
                link("MC0000") + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("１２３"))) } } },
    };
    for (const Case& c : cases) {
        const QString markup = CommentText::markup(c.content);
        // The two checks complement each other: this one proves the links, the next that no
        // character was lost, added or changed around them.
        EXPECT_EQ(linksIn(markup), c.links) << c.content.toStdString();
        EXPECT_EQ(rendered(markup), c.content) << c.content.toStdString();
    }
}

TEST(CommentText, TheTextIsTakenLiterallyAndNothingIsFetched)
{
    // Tags, an entity and quotes as a reader might type them. The typed "&amp;" has to show as
    // those five characters and not as "&", and the code at the end must still be linked.
    const QString content = QStringLiteral("<b>x</b> &amp; <img src=\"http://img.example/a.png\"> \"q\" 'a' mc12");
    const QString markup = CommentText::markup(content);
    EXPECT_EQ(markup.count(QStringLiteral("<a ")), 1);
    EXPECT_EQ(markup.count(u'<'), 2) << markup.toStdString(); // <a …> and </a>, nothing else
    EXPECT_EQ(linksIn(markup), (QList<Link> { { QStringLiteral("mc12"), link("MC0000012") } }));
    EXPECT_EQ(rendered(markup), content);
}

TEST(CommentText, LineBreaksAndRunsOfSpacesSurvive)
{
    // HTML drops or merges such white space by default, so the markup has to preserve it itself,
    // at the start and end of the text and between two links as well.
    for (const QString& content : { QStringLiteral("a\n  b   c"), QStringLiteral("  two\n\nlines  "),
             QStringLiteral("MC1   MC2\nMC3") }) {
        EXPECT_EQ(rendered(CommentText::markup(content)), content) << content.toStdString();
    }
    // A carriage return and line feed count as one break, not two.
    EXPECT_EQ(rendered(CommentText::markup(QStringLiteral("a\r\nb"))), QStringLiteral("a\nb"));
}

TEST(CommentText, OnlyOurOwnLinkFormIsHandled)
{
    struct Case {
        const char* link;
        std::optional<QString> code;
    };
    // Scheme and host must match exactly, case included, and the code must be the whole path: an
    // empty one or a trailing slash gives nothing. Percent-encoding is undone, "%31%32" giving
    // "12", and a query or fragment is left out.
    const QList<Case> cases {
        { "morvi-comic://comic/MC0000012", QStringLiteral("MC0000012") },
        { "morvi-comic://comic/MC00000%31%32", QStringLiteral("MC0000012") },
        { "morvi-comic://comic/MC%zz", QStringLiteral("MC%zz") }, // not decodable: as written
        { "morvi-comic://comic/MC0000012?x=1#y", QStringLiteral("MC0000012") },
        { "morvi-comic://Comic/MC0000012", std::nullopt },
        { "Morvi-Comic://comic/MC0000012", std::nullopt },
        { "https://comic/MC0000012", std::nullopt },
        { "morvi-comic://comic/", std::nullopt },
        { "morvi-comic://comic", std::nullopt },
        { "morvi-comic://comic/MC0000012/", std::nullopt },
        { "morvi-comic:comic/MC0000012", std::nullopt },
        { "MC0000012", std::nullopt },
        { "", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommentText::comicCodeFromLink(QString::fromUtf8(c.link)), c.code) << c.link;

    // Every link the markup makes comes back as its code.
    for (const QString& code : { QStringLiteral("MC0000012"), QStringLiteral("MC0000１２３") })
        EXPECT_EQ(CommentText::comicCodeFromLink(CommentText::comicLink(code)), code);
}

// The label depends on whether the total exceeds the replies already shown, and it names the
// total, not the remainder: 2 shown of 5 reads "View all 5 replies".
TEST(CommentCell, RepliesSectionShowsTheLabelOnlyWhenMoreRepliesExist)
{
    // Builds a comment with the given number of blank latest replies; without a number the field
    // stays unset. Both an unset and an empty list must count as 0 shown.
    const auto with = [](std::optional<qsizetype> latest, qint64 total) {
        Comment c;
        c.totalReplies = total;
        if (latest)
            c.latestReplies = QList<Comment>(*latest);
        return repliesSection(c);
    };
    const QString viewAll5 = QStringLiteral("View all 5 replies");
    EXPECT_EQ(with(2, 5), (RepliesSection { viewAll5, 2 }));
    EXPECT_EQ(with(2, 2), (RepliesSection { {}, 2 }));
    EXPECT_EQ(with(std::nullopt, 3), (RepliesSection { QStringLiteral("View all 3 replies"), 0 }));
    EXPECT_EQ(with(0, 3), (RepliesSection { QStringLiteral("View all 3 replies"), 0 }));
    EXPECT_EQ(with(std::nullopt, 0), (RepliesSection {}));
    EXPECT_EQ(with(0, 0), (RepliesSection {}));
}

TEST(CommentCell, TimestampsInEveryFormTheServiceWrites)
{
    // The one instant, in UTC, that the accepted forms below are measured against.
    const QDateTime at = utcDateTime(QDate(2024, 5, 1), QTime(12, 30, 45, 123));
    // A time without a zone is read as UTC, not as the desktop's local time.
    EXPECT_EQ(commentTimestamp(u"2024-05-01T12:30:45.123"), at);
    // No fraction means 45.000 seconds, 123 ms before the reference.
    EXPECT_EQ(commentTimestamp(u"2024-05-01T12:30:45Z"), at.addMSecs(-123));
    // 20:30 at eight hours ahead of UTC is 12:30 UTC, so the offset has to be applied and not just
    // skipped.
    EXPECT_EQ(commentTimestamp(u"2024-05-01T20:30:45.123+08:00"), at);
    EXPECT_EQ(commentTimestamp(u"2024-05-01T12:30:45.123Z"), at);
    // The whole string must be a date with a time: a date alone is refused, and so is a valid
    // timestamp with text after it.
    for (QStringView bad : { u"", u"yesterday", u"2024-05-01", u"2024-05-01T12:30:45.123Z trailing" })
        EXPECT_FALSE(commentTimestamp(bad)) << bad.toString().toStdString();
    // An unreadable timestamp gives an empty text, so a cell shows no time rather than a wrong
    // one.
    EXPECT_EQ(commentTimeText(u"nonsense", at), QString());
    // Only that some text appears is checked here, not its wording.
    EXPECT_FALSE(commentTimeText(u"2024-05-01T12:30:45Z", at.addDays(2), QLocale(QLocale::English)).isEmpty());
    // Just posted, stamped by a service whose clock runs 2 s ahead of the desktop's.
    EXPECT_EQ(commentTimeText(u"2024-05-01T12:30:47.123", at, QLocale(QLocale::English)), QStringLiteral("now"));
}
