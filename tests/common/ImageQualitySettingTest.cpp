/*
 * Checks how one image quality value is kept under two stored keys, the reader's and the
 * profile's. Reading prefers the reader's key, falls back to the profile's and leaves both
 * untouched; writing sets both, so the two screens agree from then on. Anything other than a known
 * value counts as "standard".
 */
#include "Morvi_Comic/Common/ImageQualitySetting.h"
#include "MorviKit/Core/UserDefaults.h"

#include <gtest/gtest.h>

#include <optional>

using namespace morvi;

namespace {

const QString readerKey = QString::fromLatin1(ImageQualitySetting::readerKey);
const QString profileKey = QString::fromLatin1(ImageQualitySetting::profileKey);

} // namespace

// The reader's sheet and the profile show one setting: what either stored before they were kept
// together is taken over, and reading never writes.
TEST(ImageQualitySetting, BothScreensReadTheOneValueWhicheverKeyHeldIt)
{
    // An empty optional means the key was never stored. A stored reader value decides even when it
    // is unknown: "HD" beside the profile's "hd" reads as "standard" and does not fall through.
    const struct {
        std::optional<QString> reader;
        std::optional<QString> profile;
        const char* read;
    } cases[] = {
        { std::nullopt, std::nullopt, "standard" },
        { QStringLiteral("hd"), std::nullopt, "hd" },
        { std::nullopt, QStringLiteral("hd"), "hd" },
        { QStringLiteral("standard"), QStringLiteral("hd"), "standard" },
        { QStringLiteral("hd"), QStringLiteral("standard"), "hd" },
        { QStringLiteral("HD"), QStringLiteral("hd"), "standard" },
        { std::nullopt, QStringLiteral("HD"), "standard" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reader.value_or(QStringLiteral("<unset>")).toStdString() + " / "
            + c.profile.value_or(QStringLiteral("<unset>")).toStdString());
        // Each case gets its own store, so no key is left over from the one before.
        InMemoryUserDefaults defaults;
        if (c.reader)
            defaults.setValue(readerKey, *c.reader);
        if (c.profile)
            defaults.setValue(profileKey, *c.profile);
        EXPECT_EQ(ImageQualitySetting::read(defaults), QString::fromLatin1(c.read));
        // A key that was unset must still be unset after reading, and an unknown value must not be
        // corrected.
        EXPECT_EQ(defaults.string(readerKey), c.reader);
        EXPECT_EQ(defaults.string(profileKey), c.profile);
    }
}

TEST(ImageQualitySetting, AChoiceMadeInEitherPlaceIsWhatTheOtherReads)
{
    InMemoryUserDefaults defaults;
    defaults.setValue(profileKey, QStringLiteral("standard"));
    defaults.setValue(readerKey, QStringLiteral("standard"));
    ImageQualitySetting::write(defaults, QStringLiteral("hd"));
    EXPECT_EQ(defaults.string(readerKey), QStringLiteral("hd"));
    EXPECT_EQ(defaults.string(profileKey), QStringLiteral("hd"));
    // Case matters: "HD" is not "hd", so "standard" is stored in its place under both keys.
    ImageQualitySetting::write(defaults, QStringLiteral("HD"));
    EXPECT_EQ(ImageQualitySetting::read(defaults), QStringLiteral("standard"));
    EXPECT_EQ(defaults.string(profileKey), QStringLiteral("standard"));
}
