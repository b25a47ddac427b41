// Arbitrary bytes as a reply body, through the reader and every decoder of the comic, episode,
// page, comment, bookmark, reading-history and leaderboard records (see FuzzReply.h).
// A DecodingError is the expected answer to bad input; any other exception, a crash or a broken
// invariant is a finding.

#include "FuzzReply.h"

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
#include <QJsonDocument>
#include <QJsonValue>

#include <concepts>

#include <cstddef>
#include <cstdint>

namespace {

using namespace morvi;
using namespace morvi::fuzzing;

// Holds for comics from lists, leaderboards, a detail reply or a bare record. A copy must hash
// like its source under the same seed, or hash-based lookups would miss equal comics.
void comic(const Comic& c)
{
    check(c == c && qHash(c, 0) == qHash(Comic(c), 0));
    const std::optional<QString> code = c.normalizedMorCode();
    // The public reference has two sources: the normalized code when there is one, otherwise the
    // plain id.
    check(code.has_value() || c.publicComicReference() == c.id);
    if (code)
        check(c.publicComicReference() == *code && code->startsWith(QLatin1String("MC")));
}

void comics(const QList<Comic>& list)
{
    for (const Comic& c : list)
        comic(c);
}

// Asserts nothing itself; reading each nested reply list is the test. An absent list ends the
// recursion.
void comment(const Comment& c)
{
    if (c.latestReplies) {
        for (const Comment& reply : *c.latestReplies)
            comment(reply);
    }
}

void historyItem(const ReadingHistoryItem& item)
{
    // The id is both ids joined by one separator, so "c1" and "e22" must give 2 + 1 + 3 = 6
    // characters; two empty ids still give 1.
    check(item.id().size() == item.comicId.size() + 1 + item.episodeId.size());
    check(item == item);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // fromRawData makes no copy, so the body must not outlive this call, after which the fuzzer
    // may reuse the buffer.
    const Body body = readBody(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    // The callback runs only when the reply decoded and carries data, after the comparison with
    // the rewritten body.
    envelope<ComicsListData>(body, [](const ComicsListData& d) { comics(d.comics); });
    envelope<ComicDetailData>(body, [](const ComicDetailData& d) {
        comic(d.comic);
        if (d.userState.readingHistorySummary)
            check(d.userState.readingHistorySummary->id().contains(QLatin1Char(':')));
    });
    envelope<EpisodesListData>(body, [](const EpisodesListData& d) {
        for (const Episode& e : d.episodes)
            check(e == e && qHash(e, 1) == qHash(Episode(e), 1));
    });
    // Without a callback the record is still decoded from both forms of the body and compared.
    envelope<ReaderContext>(body);
    envelope<ComicPagesListData>(body, [](const ComicPagesListData& d) {
        for (const ComicPage& p : d.pages)
            check(p == p && qHash(p, 2) == qHash(ComicPage(p), 2));
    });
    envelope<CommentsListData>(body, [](const CommentsListData& d) {
        for (const Comment& c : d.comments)
            comment(c);
    });
    envelope<BookmarksListData>(body);
    envelope<FoldersListData>(body, [](const FoldersListData& d) {
        // Rebuilt from its five fields in declaration order; equality that also looked at
        // something else would fail here once input set it.
        for (const BookmarkFolder& f : d.folders)
            check(f == BookmarkFolder { f.id, f.name, f.isDefault, f.createdAt, f.updatedAt });
    });
    envelope<ReadingHistoriesListData>(body, [](const ReadingHistoriesListData& d) {
        for (const ReadingHistoryItem& item : d.readingHistories)
            historyItem(item);
    });
    envelope<LeaderboardData>(body, [](const LeaderboardData& d) { comics(d.comics); });
    // From here on, records that also occur inside lists are decoded as the payload itself.
    envelope<ReadingHistoryItem>(body, historyItem);
    envelope<ReadingHistorySummary>(body);
    envelope<Comic>(body, [](const Comic& c) { comic(c); });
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
    // Findings surface as traps or uncaught exceptions, so refused input returns 0 too.
    return 0;
}
