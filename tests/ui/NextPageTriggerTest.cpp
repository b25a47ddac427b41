// The rule every paged list asks for its next page by, and where a list's end counts as in view.

#include "MorviUI/NextPageTrigger.h"

#include <gtest/gtest.h>

using morvi::NextPageTrigger;

namespace {

struct AskCase {
    const char* name;
    // The rows below fill this in the order of their column heading. The failed flag is given in
    // the last row alone; the others stop before it and take its default.
    NextPageTrigger::State state;
    bool asks;
};

// gtest finds this through argument-dependent lookup, so it must stay in the struct's namespace;
// without it a failure prints the parameter as raw bytes.
void PrintTo(const AskCase& c, std::ostream* os) { *os << c.name; }

class NextPageRuleTest : public ::testing::TestWithParam<AskCase> {};

TEST_P(NextPageRuleTest, AsksOnceForEachNumberOfRowsWhileTheEndIsInView)
{
    EXPECT_EQ(NextPageTrigger::shouldAsk(GetParam().state), GetParam().asks);
}

// The remembered count is compared for difference, not growth: 40 rows after asking at 20 ask
// again, and so do 10 after a reload, while 20 after 20 stay silent.
INSTANTIATE_TEST_SUITE_P(
    States, NextPageRuleTest,
    ::testing::Values(
        // name                         count more  loading inView asked at (failed)
        AskCase { "EndInView", { 20, true, false, true, std::nullopt }, true },
        AskCase { "APageLandedStillInView", { 40, true, false, true, 20 }, true },
        AskCase { "SameRowsAfterAFailure", { 20, true, false, true, 20 }, false },
        AskCase { "EndOutOfView", { 20, true, false, false, std::nullopt }, false },
        AskCase { "NoFurtherPage", { 20, false, false, true, std::nullopt }, false },
        AskCase { "Loading", { 20, true, true, true, std::nullopt }, false },
        AskCase { "NoRowsYet", { 0, true, false, true, std::nullopt }, false },
        AskCase { "FewerRowsAfterAReload", { 10, true, false, true, 20 }, true },
        // A failed page waits for its Retry, whatever the scrolling.
        AskCase { "AFailedPageEvenRearmed", { 20, true, false, true, std::nullopt, true }, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NextPageEnd, InViewWhenTheContentEndsWithinReachOfTheFarEdge)
{
    // The content's end, contentStart + contentLength, is held against viewStart + viewLength +
    // reach. 1130 + 800 + 72 is 2002 and takes in an end at 2000; 1100 gives 1972 and does not.
    // 1999 is too short but 1999.6 passes, so less than a pixel is forgiven.
    const struct {
        const char* name;
        qreal viewStart, viewLength, contentStart, contentLength, reach;
        bool inView;
    } cases[] = {
        { "short content", 0, 800, 0, 300, 0, true },
        { "scrolled to the end", 1200, 800, 0, 2000, 0, true },
        { "a pixel short of the end", 1199, 800, 0, 2000, 0, false },
        { "fractional end", 1199.6, 800, 0, 2000, 0, true },
        { "within the reach of a spinner", 1130, 800, 0, 2000, 72, true },
        { "beyond the reach", 1100, 800, 0, 2000, 72, false },
        { "content above its origin", -500, 800, -500, 1200, 0, false },
        { "no content yet", 0, 800, 0, -1, 0, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NextPageTrigger::endInView(c.viewStart, c.viewLength, c.contentStart, c.contentLength, c.reach), c.inView);
    }
}

} // namespace
