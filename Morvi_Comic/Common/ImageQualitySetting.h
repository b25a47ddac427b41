#pragma once

#include <QString>

namespace morvi {

class UserDefaults;

/// The reader's settings sheet and the profile both offer "Image Quality", and the two keys they
/// were first stored under ("morvi_image_quality" and "image_quality") let one say HD while the
/// other said Standard. Both now read and write this one setting; both keys are still written, so
/// each holds the same answer, and a value a reader chose under either key before is taken over.
namespace ImageQualitySetting {

inline constexpr auto readerKey = "morvi_image_quality";
inline constexpr auto profileKey = "image_quality";

/// "hd" only for exactly "hd"; anything else, nothing stored included, is "standard". Where both
/// keys hold a value (only from before they were kept together) the reader's, the one that
/// governs reading, wins.
QString read(const UserDefaults& defaults);
/// Writes "hd" or "standard" (anything but exactly "hd" counts as "standard") under both keys.
void write(UserDefaults& defaults, const QString& rawValue);

} // namespace ImageQualitySetting
} // namespace morvi
