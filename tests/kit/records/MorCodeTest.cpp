/*
 * Checks how MorCode brings a single code into its normal form and how it finds codes inside
 * running text. Normalizing trims, raises the prefix to upper case and pads the digits with zeros
 * to seven characters, or gives no value. Searching returns each match with its text, its normal
 * form and its UTF-16 range. The final test runs searches on several threads and compares them
 * with results worked out beforehand.
 */
#include "MorviKit/Records/MorCode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using namespace morvi;

namespace {

struct NormalizeCase {
    const char* name;
    QString input;
    // Empty when the input is not a code.
    std::optional<QString> expected;
};

void PrintTo(const NormalizeCase& c, std::ostream* os) { *os << c.name; }

class MorCodeNormalize : public ::testing::TestWithParam<NormalizeCase> { };

TEST_P(MorCodeNormalize, GivesTheCanonicalCodeAndIsIdempotent)
{
    const NormalizeCase& c = GetParam();
    const std::optional<QString> got = MorCode::normalize(c.input);
    ASSERT_EQ(got, c.expected) << got.value_or(u"<none>"_s).toStdString();
    if (got) {
        // A normal form fed back in must come out unchanged.
        EXPECT_EQ(MorCode::normalize(*got), got);
    }
}

// One UTF-16 unit per digit, unlike boldOne below.
const QString fullWidth123 = u"\uFF11\uFF12\uFF13"_s;
// MATHEMATICAL BOLD DIGIT ONE: a decimal digit outside the BMP, two UTF-16 units each.
const QString boldOne = u"\U0001D7CF"_s;

// Digits are counted as characters, not as UTF-16 units: seven bold digits take 14 units and still
// need no padding, and a digit with a combining mark counts once. Digits of other scripts are
// kept, so three full-width ones get four plain zeros in front. Eight digits fail even when they
// start with zeros. White space is trimmed at the ends but refused inside.
INSTANTIATE_TEST_SUITE_P(Codes, MorCodeNormalize,
    ::testing::Values(
        NormalizeCase { "OneDigitPadded", u"MC1"_s, u"MC0000001"_s },
        NormalizeCase { "SpacesAroundLowerCase", u" mc42 "_s, u"MC0000042"_s },
        NormalizeCase { "TabsAndTrailingLineBreak", u"\tmc42\t\n"_s, u"MC0000042"_s },
        NormalizeCase { "UnicodeSeparatorsTrimmed", u"\u00A0\u3000mc42\u2028\u0085"_s, u"MC0000042"_s },
        NormalizeCase { "MixedCaseSevenDigits", u"Mc1234567"_s, u"MC1234567"_s },
        NormalizeCase { "AlreadyNormal", u"MC0000042"_s, u"MC0000042"_s },
        NormalizeCase { "FullWidthDigitsKept", u"mc"_s + fullWidth123, u"MC0000"_s + fullWidth123 },
        NormalizeCase { "ArabicIndicDigits", u"MC\u0661\u0662"_s, u"MC00000\u0661\u0662"_s },
        NormalizeCase { "OtherNumericCharacters", u"MC\u00B2\u00BD\u216B\u2460"_s, u"MC000\u00B2\u00BD\u216B\u2460"_s },
        NormalizeCase { "SevenAstralDigitsAreSevenCharacters", u"MC"_s + boldOne.repeated(7), u"MC"_s + boldOne.repeated(7) },
        NormalizeCase { "DigitWithMarkIsOneCharacter", u"MC"_s + u"1\u0301"_s.repeated(7), u"MC"_s + u"1\u0301"_s.repeated(7) },
        NormalizeCase { "TooShort", u"MC"_s, std::nullopt },
        NormalizeCase { "EightDigits", u"MC12345678"_s, std::nullopt },
        NormalizeCase { "EightDigitsLeadingZeros", u"MC00000001"_s, std::nullopt },
        NormalizeCase { "InnerSpace", u"MC 123"_s, std::nullopt },
        NormalizeCase { "Dash", u"MC-123"_s, std::nullopt },
        NormalizeCase { "WrongPrefix", u"XC123"_s, std::nullopt },
        NormalizeCase { "Empty", QString(), std::nullopt },
        NormalizeCase { "OnlySpaces", u"   \n"_s, std::nullopt },
        NormalizeCase { "LetterAmongDigits", u"MC12a"_s, std::nullopt },
        NormalizeCase { "EmojiAmongDigits", u"MC1\U0001F600"_s, std::nullopt },
        NormalizeCase { "MarkOnPrefix", u"M\u0301C123"_s, std::nullopt },
        NormalizeCase { "FullWidthPrefix", u"\uFF2D\uFF23123"_s, std::nullopt }),
    [](const auto& info) { return std::string(info.param.name); });

struct ReferencesCase {
    const char* name;
    QString text;
    // In the order of appearance; an empty list means that nothing may be found.
    QList<MorCodeReference> expected;
};

void PrintTo(const ReferencesCase& c, std::ostream* os) { *os << c.name; }

class MorCodeReferences : public ::testing::TestWithParam<ReferencesCase> { };

TEST_P(MorCodeReferences, FindsExactlyTheWrittenCodes)
{
    const ReferencesCase& c = GetParam();
    const QList<MorCodeReference> got = MorCode::references(c.text);
    // Must stop the test on a mismatch, since the loop indexes both lists.
    ASSERT_EQ(got.size(), c.expected.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].matchedText, c.expected[i].matchedText);
        EXPECT_EQ(got[i].normalizedCode, c.expected[i].normalizedCode);
        EXPECT_EQ(got[i].range.start, c.expected[i].range.start);
        EXPECT_EQ(got[i].range.end, c.expected[i].range.end);
        // The range must cover exactly the matched text of the searched string.
        EXPECT_EQ(c.text.sliced(got[i].range.start, got[i].range.length()), got[i].matchedText);
    }
}

// Builds an expected match whose end is exclusive: "MC123" at 5 gives the range 5 to 10.
MorCodeReference ref(const QString& matched, const QString& code, qsizetype start)
{
    return { matched, code, { start, start + matched.size() } };
}

// An emoji takes two UTF-16 units, so in the second row the first code starts at 3 and the next at
// 11. A code needs a boundary on both sides: a letter, an ideograph, an underscore or an eighth
// digit next to it means no match, not a shorter one.
INSTANTIATE_TEST_SUITE_P(Texts, MorCodeReferences,
    ::testing::Values(
        ReferencesCase { "TwoCodesInOrder", u"Read MC123 and mc4567."_s,
            { ref(u"MC123"_s, u"MC0000123"_s, 5), ref(u"mc4567"_s, u"MC0004567"_s, 15) } },
        ReferencesCase { "OffsetsCountUtf16AfterEmoji", u"\U0001F600 mC42 \U0001F389 MC7"_s,
            { ref(u"mC42"_s, u"MC0000042"_s, 3), ref(u"MC7"_s, u"MC0000007"_s, 11) } },
        ReferencesCase { "InParentheses", u"(MC123)"_s, { ref(u"MC123"_s, u"MC0000123"_s, 1) } },
        ReferencesCase { "BeforeIdeographicFullStop", u"\u4F5C\u54C1\u306F MC123\u3002"_s,
            { ref(u"MC123"_s, u"MC0000123"_s, 4) } },
        ReferencesCase { "FullWidthDigits", u"see mc"_s + fullWidth123,
            { ref(u"mc"_s + fullWidth123, u"MC0000"_s + fullWidth123, 4) } },
        ReferencesCase { "SevenDigitsAtEnd", u"MC1234567"_s, { ref(u"MC1234567"_s, u"MC1234567"_s, 0) } },
        ReferencesCase { "LetterBefore", u"xMC123"_s, {} },
        ReferencesCase { "IdeographBefore", u"\u6F2BMC123"_s, {} },
        ReferencesCase { "LetterAfter", u"MC123x"_s, {} },
        ReferencesCase { "EighthDigit", u"MC12345678"_s, {} },
        ReferencesCase { "NoBoundaryBetweenCodes", u"MC123MC456"_s, {} },
        ReferencesCase { "UnderscoreIsAWordCharacter", u"MC123_"_s, {} },
        ReferencesCase { "NoCode", u"nothing here, MC only"_s, {} },
        ReferencesCase { "Empty", QString(), {} }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Comment lists are searched from several threads at once; each must see only its own matches.
TEST(MorCodeReferencesThreads, ConcurrentSearchesDoNotMixTexts)
{
    const QList<QString> texts { u"a MC1 b"_s, u"\U0001F600\U0001F600 mc22"_s, u"(MC333) MC4444"_s, u"none"_s };
    // Worked out on one thread before the others start, and only compared against afterwards.
    QList<QList<MorCodeReference>> expected;
    for (const QString& text : texts)
        expected.append(MorCode::references(text));

    std::atomic<int> mismatches { 0 };
    std::vector<std::thread> threads;
    for (qsizetype t = 0; t < texts.size(); ++t) {
        // The index is captured by value because the loop goes on changing it. The rest is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                // Mismatches are only counted here, and the single check follows after the join.
                if (MorCode::references(texts[t]) != expected[t])
                    ++mismatches;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
    // Shows that the comparison was not merely between empty lists: "(MC333) MC4444" holds two
    // codes.
    EXPECT_EQ(expected[2].size(), 2);
}

} // namespace
