/*
 * Keeps one image quality answer under two stored keys: reading prefers the reader's key, writing
 * sets both, and both reduce the value to "hd" or "standard".
 */
#include "Morvi_Comic/Common/ImageQualitySetting.h"

#include "MorviKit/Core/UserDefaults.h"

namespace morvi::ImageQualitySetting {

namespace {

QString normalised(const QString& raw)
{
    return raw == QLatin1String("hd") ? QStringLiteral("hd") : QStringLiteral("standard");
}

} // namespace

QString read(const UserDefaults& defaults)
{
    // A stored reader value decides even when unrecognised: "HD" there gives "standard", whatever
    // the profile key holds.
    if (const auto reader = defaults.string(QString::fromLatin1(readerKey)))
        return normalised(*reader);
    return normalised(defaults.string(QString::fromLatin1(profileKey)).value_or(QString()));
}

void write(UserDefaults& defaults, const QString& rawValue)
{
    const QString value = normalised(rawValue);
    defaults.setValue(QString::fromLatin1(readerKey), value);
    defaults.setValue(QString::fromLatin1(profileKey), value);
}

} // namespace morvi::ImageQualitySetting
