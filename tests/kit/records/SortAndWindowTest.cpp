/*
 * Checks the text form of the record enumerations. One template takes pairs of value and text,
 * runs them through toString, fromString and qHash, and then feeds fromString near misses that
 * must be refused.
 */
#include "MorviKit/Records/Comics.h"
#include "MorviKit/Records/Comments.h"
#include "MorviKit/Records/Leaderboards.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace morvi;

namespace {

template <typename E>
void checkStrings(const std::vector<std::pair<E, const char*>>& cases, const std::vector<const char*>& rejected)
{
    // Ends up smaller than the table if two values compare equal or a value is listed twice.
    QSet<E> seen;
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(toString(value), QLatin1String(text));
        EXPECT_EQ(fromString<E>(QString::fromLatin1(text)), value);
        // The seed is the same on both sides, because hashes made with different seeds cannot be
        // compared.
        EXPECT_EQ(qHash(value, 7), qHash(QString::fromLatin1(text), 7)) << "hashing follows the string";
        seen.insert(value);
    }
    EXPECT_EQ(seen.size(), qsizetype(cases.size()));
    for (const char* text : rejected) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(fromString<E>(QString::fromUtf8(text)).has_value());
    }
}

TEST(RecordEnumerations, ExactCaseSensitiveStrings)
{
    {
        SCOPED_TRACE("ComicSort");
        // The rejected texts are close to valid ones: other case, the enumerator's own spelling, a
        // hyphen, or a space at either end. They fail if parsing trims or folds case.
        checkStrings<ComicSort>({ { ComicSort::latest, "latest" }, { ComicSort::updated, "updated" },
                                    { ComicSort::mostRead, "most_read" }, { ComicSort::mostBookmarked, "most_bookmarked" },
                                    { ComicSort::mostLiked, "most_liked" } },
            { "Most_Read", "mostRead", "MOST_READ", "most-read", " latest", "latest ", "", "most_updated" });
    }
    {
        SCOPED_TRACE("CommentSort");
        checkStrings<CommentSort>({ { CommentSort::mostUpdated, "most_updated" }, { CommentSort::mostLiked, "most_liked" } },
            { "Most_Liked", "mostLiked", "most_liked\n", "", "latest" });
    }
    {
        SCOPED_TRACE("TimeWindow");
        // The wire text is "24h" while the enumerator is last24h, so neither can be derived from
        // the other.
        checkStrings<TimeWindow>({ { TimeWindow::last24h, "24h" }, { TimeWindow::last7d, "7d" }, { TimeWindow::last30d, "30d" } },
            { "h24", "24H", "", "90d", "7 d", "last7d" });
    }
}

TEST(RecordEnumerations, TimeWindowListsItsCasesInOrder)
{
    EXPECT_EQ(allCases<TimeWindow>(), (QList<TimeWindow> { TimeWindow::last24h, TimeWindow::last7d, TimeWindow::last30d }));
}

} // namespace
