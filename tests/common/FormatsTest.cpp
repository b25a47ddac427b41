// Strict ISO 8601 readers, relative times in the app's language and compact counts.

#include "Morvi_Comic/Common/DateFormats.h"

#include "MorviKit/Core/UtcTime.h"

#include <gtest/gtest.h>

namespace morvi {
namespace {

using iso8601::Form;

// Builds the expected instants from plain numbers, already in UTC; the milliseconds may be left
// out.
QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return utcDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// Each form must refuse text that belongs to another, because the combined readers further down
// try several forms in turn and rely on a clean miss.
TEST(Iso8601, EachFormReadsOnlyItsOwnText)
{
    struct Case {
        const char* text;
        Form form;
        std::optional<QDateTime> expected;
    };
    // A fraction is read as a decimal part of the second, so .5 is 500 ms, and digits after the
    // third are dropped: .123456 gives 123. An offset is taken away to reach UTC: 12:30:45+08:00
    // is 04:30:45, and 00:30:45-05:30 is 06:00:45.
    const QList<Case> cases {
        { "2024-05-01T12:30:45.123", Form::FractionNoZone, utc(2024, 5, 1, 12, 30, 45, 123) },
        { "2024-05-01T12:30:45.5", Form::FractionNoZone, utc(2024, 5, 1, 12, 30, 45, 500) },
        { "2024-05-01T12:30:45.123456", Form::FractionNoZone, utc(2024, 5, 1, 12, 30, 45, 123) },
        { "2024-05-01T12:30:45.123Z", Form::FractionNoZone, std::nullopt },
        { "2024-05-01T12:30:45", Form::FractionNoZone, std::nullopt },
        { "2024-05-01T12:30:45Z", Form::InternetDateTime, utc(2024, 5, 1, 12, 30, 45) },
        { "2024-05-01T12:30:45+08:00", Form::InternetDateTime, utc(2024, 5, 1, 4, 30, 45) },
        { "2024-05-01T00:30:45-05:30", Form::InternetDateTime, utc(2024, 5, 1, 6, 0, 45) },
        { "2024-05-01T12:30:45", Form::InternetDateTime, std::nullopt }, // zone-less
        { "2024-05-01T12:30:45.1Z", Form::InternetDateTime, std::nullopt },
        { "2024-05-01T12:30:45.250Z", Form::InternetDateTimeWithFraction, utc(2024, 5, 1, 12, 30, 45, 250) },
        { "2024-12-31T23:59:59.999+01:00", Form::InternetDateTimeWithFraction, utc(2024, 12, 31, 22, 59, 59, 999) },
        { "2024-05-01T12:30:45Z", Form::InternetDateTimeWithFraction, std::nullopt },
        // Garbage and near misses.
        { "", Form::InternetDateTime, std::nullopt },
        { "2024-05-01", Form::InternetDateTime, std::nullopt },
        { "2024-05-01 12:30:45Z", Form::InternetDateTime, std::nullopt },
        { "2024-05-01t12:30:45Z", Form::InternetDateTime, std::nullopt },
        { "2024-02-30T12:30:45Z", Form::InternetDateTime, std::nullopt },
        { "2024-05-01T24:00:00Z", Form::InternetDateTime, std::nullopt },
        { "2024-05-01T12:60:45Z", Form::InternetDateTime, std::nullopt },
        { "2024-05-01T12:30:45+0800", Form::InternetDateTime, std::nullopt },
        { "2024-05-01T12:30:45Z ", Form::InternetDateTime, std::nullopt },
        { " 2024-05-01T12:30:45Z", Form::InternetDateTime, std::nullopt },
        { "2024-05-01T12:30:45.Z", Form::InternetDateTimeWithFraction, std::nullopt },
        { "２０24-05-01T12:30:45Z", Form::InternetDateTime, std::nullopt },
        { "not a date at all", Form::FractionNoZone, std::nullopt },
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const std::optional<QDateTime> parsed = iso8601::parse(text, c.form);
        EXPECT_EQ(parsed, c.expected) << c.text;
        if (parsed) {
            // QDateTime compares instants, so 12:30:45+08:00 would equal 04:30:45 UTC even if it
            // had kept its offset. The time spec therefore needs its own check.
            EXPECT_EQ(parsed->timeSpec(), Qt::UTC) << c.text;
        }
    }
    // The combined readers try their forms in order.
    EXPECT_EQ(iso8601::parseInternetDateTime(u"2024-05-01T12:30:45.5Z"), utc(2024, 5, 1, 12, 30, 45, 500));
    // Without a fraction the same reader still succeeds, through its other form.
    EXPECT_EQ(iso8601::parseInternetDateTime(u"2024-05-01T12:30:45Z"), utc(2024, 5, 1, 12, 30, 45));
    EXPECT_EQ(iso8601::parseServiceTimestamp(u"2024-05-01T12:30:45.5"), utc(2024, 5, 1, 12, 30, 45, 500));
    // A service timestamp has either a fraction and no zone, or a zone and no fraction. Here
    // 12:30:45+02:00 becomes 10:30:45 UTC.
    EXPECT_EQ(iso8601::parseServiceTimestamp(u"2024-05-01T12:30:45+02:00"), utc(2024, 5, 1, 10, 30, 45));
    // Fraction and zone together match neither of those forms, so the result is empty although
    // parseInternetDateTime() reads this very text.
    EXPECT_EQ(iso8601::parseServiceTimestamp(u"2024-05-01T12:30:45.5Z"), std::nullopt);
}

// Past and future are not treated alike: 30 seconds ago is told as such, but a date up to five
// minutes ahead counts as now, since it may only mean that two clocks differ.
TEST(RelativeTime, LargestWholeUnitInTheGivenLanguageAndThePresentWithinClockSkew)
{
    // The present is passed in, so the texts do not depend on when the test runs.
    const QDateTime now = utc(2024, 6, 15, 12, 0, 0);
    const QLocale en(QStringLiteral("en_US"));
    const QLocale hans(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    struct Case {
        QDateTime date;
        const char* english;
        const char* chinese;
    };
    // Units are cut down, not rounded up: 3 hours and 59 seconds is 3 hours, and 15 days is 2
    // weeks. The limit ahead is inclusive: 300 seconds is still now, while 301 is past it and
    // gives 5 whole minutes.
    const QList<Case> cases {
        { now.addSecs(-30), "30 sec. ago", "30秒前" },
        { now.addSecs(-5 * 60), "5 min. ago", "5分钟前" },
        { now.addSecs(-3 * 3600 - 59), "3 hr. ago", "3小时前" },
        { now.addDays(-1), "1 day ago", "1天前" },
        { now.addDays(-15), "2 wk. ago", "2周前" },
        { now.addMonths(-5), "5 mo. ago", "5个月前" },
        { now.addYears(-2).addDays(-3), "2 yr. ago", "2年前" },
        { now.addSecs(2 * 3600), "in 2 hr.", "2小时后" },
        // Under a second, or ahead by no more than two clocks may disagree: the present.
        { now, "now", "现在" },
        { now.addMSecs(-400), "now", "现在" },
        { now.addSecs(2), "now", "现在" },
        { now.addSecs(5 * 60), "now", "现在" },
        { now.addSecs(5 * 60 + 1), "in 5 min.", "5分钟后" },
        { now.addDays(3), "in 3 days", "3天后" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(relativeTimeText(c.date, now, en), QString::fromUtf8(c.english)) << c.english;
        EXPECT_EQ(relativeTimeText(c.date, now, hans), QString::fromUtf8(c.chinese)) << c.english;
    }
    // An invalid date gives no text at all, rather than a wrong one.
    EXPECT_TRUE(relativeTimeText(QDateTime(), now, en).isEmpty());
}

// The locale chooses the step as well as the sign. English shortens from a thousand, Chinese from
// ten thousand: 1234 is 1.2K but stays 1234 in Chinese, and 12345 is 12K or 1.2万. One decimal is
// kept only while the leading part has a single digit, and negative numbers follow the same rules.
TEST(CompactNumber, AbbreviatesThousandsAndMillionsForTheLocale)
{
    const QLocale en(QStringLiteral("en_US"));
    const QLocale hans(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    struct Case {
        qint64 value;
        const char* english;
        const char* chinese;
    };
    const QList<Case> cases {
        { 0, "0", "0" },
        { 999, "999", "999" },
        { 1234, "1.2K", "1234" },
        { 12345, "12K", "1.2万" },
        { 3400000, "3.4M", "340万" },
        { -1500, "-1.5K", "-1500" },
    };
    for (const Case& c : cases) {
        // Both locales are asked for the same value, so a step fixed to thousands would fail on
        // the Chinese side.
        EXPECT_EQ(compactNumberText(c.value, en), QString::fromUtf8(c.english)) << c.value;
        EXPECT_EQ(compactNumberText(c.value, hans), QString::fromUtf8(c.chinese)) << c.value;
    }
}

} // namespace
} // namespace morvi
