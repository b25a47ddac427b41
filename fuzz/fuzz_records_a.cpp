// Arbitrary bytes through the decoders of the comic, episode, page, comment, bookmark,
// reading-history and leaderboard records. The first byte picks the record (modulo the table
// size, so '0'..';' pick entries 0..11); the rest is the reply body. A DecodingError is the
// expected answer to bad input; any other exception, a crash or a broken invariant is a finding.

#include "MorviKit/Records/APIResponse.h"
#include "MorviKit/Records/Bookmarks.h"
#include "MorviKit/Records/ComicPages.h"
#include "MorviKit/Records/Comics.h"
#include "MorviKit/Records/Comments.h"
#include "MorviKit/Records/Episodes.h"
#include "MorviKit/Records/Leaderboards.h"
#include "MorviKit/Records/ReadingHistory.h"
#include "MorviKit/Records/SharePreview.h"

#include <QByteArray>
#include <QJsonValue>

#include <concepts>

#include <cstddef>
#include <cstdint>

namespace {

using namespace morvi;

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The reply read through Qt's document model alone: the fast reader must agree with it on
// success, on the payload and on the failure message.
template <typename P>
std::optional<APIResponse<P>> throughQt(const QByteArray& bytes, QString* error)
{
    try {
        const QJsonValue root = json::parse(bytes);
        if (!root.isObject())
            throw DecodingError(QStringLiteral("The reply is not a JSON object"));
        return json::decodeValue<APIResponse<P>>(root, json::Path {});
    } catch (const DecodingError& e) {
        *error = e.message();
    }
    return std::nullopt;
}

template <typename P, typename Use>
void envelope(const QByteArray& bytes, Use use)
{
    QString qtError;
    const std::optional<APIResponse<P>> expected = throughQt<P>(bytes, &qtError);
    try {
        const APIResponse<P> reply = decodeEnvelope<P>(bytes);
        check(expected.has_value());
        check(reply.statusCode == expected->statusCode && reply.message == expected->message);
        check(reply.data.has_value() == expected->data.has_value());
        if constexpr (std::equality_comparable<P>) {
            if (reply.data)
                check(*reply.data == *expected->data);
        }
        if (reply.data)
            use(*reply.data);
    } catch (const DecodingError& e) {
        check(!expected.has_value() && e.message() == qtError);
    }
}

template <typename P>
void envelope(const QByteArray& bytes)
{
    envelope<P>(bytes, [](const P&) { });
}

void comic(const Comic& c)
{
    check(c == c && qHash(c, 0) == qHash(Comic(c), 0));
    const std::optional<QString> code = c.normalizedMorCode();
    check(code.has_value() || c.publicComicReference() == c.id);
    if (code)
        check(c.publicComicReference() == *code && code->startsWith(QLatin1String("MC")));
}

void comics(const QList<Comic>& list)
{
    for (const Comic& c : list)
        comic(c);
}

void comment(const Comment& c)
{
    if (c.latestReplies) {
        for (const Comment& reply : *c.latestReplies)
            comment(reply);
    }
}

void historyItem(const ReadingHistoryItem& item)
{
    check(item.id().size() == item.comicId.size() + 1 + item.episodeId.size());
    check(item == item);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    switch (data[0] % 12) {
    case 0:
        envelope<ComicsListData>(body, [](const ComicsListData& d) { comics(d.comics); });
        break;
    case 1:
        envelope<ComicDetailData>(body, [](const ComicDetailData& d) {
            comic(d.comic);
            if (d.userState.readingHistorySummary)
                check(d.userState.readingHistorySummary->id().contains(QLatin1Char(':')));
        });
        break;
    case 2:
        envelope<EpisodesListData>(body, [](const EpisodesListData& d) {
            for (const Episode& e : d.episodes)
                check(e == e && qHash(e, 1) == qHash(Episode(e), 1));
        });
        break;
    case 3:
        envelope<ReaderContext>(body);
        break;
    case 4:
        envelope<ComicPagesListData>(body, [](const ComicPagesListData& d) {
            for (const ComicPage& p : d.pages)
                check(p == p && qHash(p, 2) == qHash(ComicPage(p), 2));
        });
        break;
    case 5:
        envelope<CommentsListData>(body, [](const CommentsListData& d) {
            for (const Comment& c : d.comments)
                comment(c);
        });
        break;
    case 6:
        envelope<BookmarksListData>(body);
        break;
    case 7:
        envelope<FoldersListData>(body, [](const FoldersListData& d) {
            for (const BookmarkFolder& f : d.folders)
                check(f == BookmarkFolder { f.id, f.name, f.isDefault, f.createdAt, f.updatedAt });
        });
        break;
    case 8:
        envelope<ReadingHistoriesListData>(body, [](const ReadingHistoriesListData& d) {
            for (const ReadingHistoryItem& item : d.readingHistories)
                historyItem(item);
        });
        break;
    case 9:
        envelope<LeaderboardData>(body, [](const LeaderboardData& d) { comics(d.comics); });
        break;
    case 10:
        envelope<ReadingHistoryItem>(body, historyItem);
        envelope<ReadingHistorySummary>(body);
        envelope<Comic>(body, [](const Comic& c) { comic(c); });
        break;
    default:
        envelope<ComicSharePreview>(body);
        envelope<ComicLikeData>(body);
        envelope<ComicTolimoData>(body);
        envelope<CreatedCommentData>(body);
        envelope<CommentActionData>(body);
        envelope<CommentLikeData>(body);
        envelope<Bookmark>(body);
        envelope<BookmarkFolder>(body);
        envelope<BookmarkActionData>(body);
        envelope<DeleteFolderData>(body);
        envelope<ReadingHistoryDeleteAction>(body);
        break;
    }
    return 0;
}
