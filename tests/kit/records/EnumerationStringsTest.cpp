/*
 * Pins the texts that stand for engagement event types, search sort orders and app update types.
 * checkStrings runs toString and fromString over a table in both directions, then tries texts that
 * must give no value. A separate test fixes the order in which allCases lists the sort orders.
 */
#include "MorviKit/Records/AppUpdate.h"
#include "MorviKit/Records/Engagement.h"
#include "MorviKit/Records/Search.h"

#include <gtest/gtest.h>

using namespace morvi;

namespace {

// Every enumeration travels as exact strings: each listed string maps to its case and back, and
// near misses (other letter case, the case's own name, the empty string) map to nothing.
template <typename E>
void checkStrings(const QList<std::pair<E, const char*>>& expected, const QList<const char*>& nearMisses)
{
    for (const auto& [value, text] : expected) {
        SCOPED_TRACE(text);
        EXPECT_EQ(toString(value), QLatin1String(text));
        // An unknown text gives an empty optional, which never equals a value, so no separate
        // has_value check is needed.
        EXPECT_EQ(fromString<E>(QString::fromLatin1(text)), value);
    }
    for (const char* text : nearMisses) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(fromString<E>(QString::fromLatin1(text)).has_value());
    }
}

TEST(EnumerationStrings, ExactCaseSensitiveStrings)
{
    // The type is spelled out because it cannot be deduced from nested braces. The near miss with
    // a leading space shows that input is not trimmed.
    checkStrings<EngagementEventType>(
        { { EngagementEventType::pageViewed, "page_viewed" }, { EngagementEventType::episodeStarted, "episode_started" },
            { EngagementEventType::episodeCompleted, "episode_completed" } },
        { "page_view", "PAGE_VIEWED", "pageViewed", "", " page_viewed" });
    checkStrings<SearchSortOrder>(
        { { SearchSortOrder::relevance, "relevance" }, { SearchSortOrder::latest, "latest" },
            { SearchSortOrder::mostRead, "most_read" }, { SearchSortOrder::mostBookmarked, "most_bookmarked" },
            { SearchSortOrder::mostLiked, "most_liked" } },
        { "Most_Read", "mostRead", "", "most-read" });
    checkStrings<AppUpdateType>(
        { { AppUpdateType::none, "none" }, { AppUpdateType::optional, "optional" }, { AppUpdateType::force, "force" } },
        { "FORCE", "Force", "", "forced" });
}

TEST(EnumerationStrings, SortOrdersInMenuOrder)
{
    // List equality checks order and length, so an extra or moved entry fails too.
    EXPECT_EQ(allCases<SearchSortOrder>(),
        (QList<SearchSortOrder> { SearchSortOrder::relevance, SearchSortOrder::latest, SearchSortOrder::mostRead,
            SearchSortOrder::mostBookmarked, SearchSortOrder::mostLiked }));
}

} // namespace
