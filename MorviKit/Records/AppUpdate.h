#pragma once

// The answer of an update check, which the app shell turns into an optional or a forced update.

#include "MorviKit/Core/Json.h"
#include "MorviKit/Records/APIResponse.h"
#include "MorviKit/Records/EnumStrings.h"

#include <QString>

#include <optional>

namespace morvi {

enum class AppUpdateType { none, optional, force };

template <>
struct EnumStrings<AppUpdateType> {
    static constexpr std::array<std::pair<AppUpdateType, const char*>, 3> cases { {
        { AppUpdateType::none, "none" },
        { AppUpdateType::optional, "optional" },
        { AppUpdateType::force, "force" },
    } };
    static constexpr bool listsAllCases = false;
};

inline size_t qHash(AppUpdateType value, size_t seed = 0) noexcept { return hashByString(value, seed); }

/// Release notes in one language.
struct AppUpdateLocalization {
    QString locale;
    QString title;
    QString content;

    static AppUpdateLocalization decode(const json::ObjectReader& r);
    bool operator==(const AppUpdateLocalization&) const = default;
};

struct AppUpdateInfo {
    bool hasUpdate = false;
    AppUpdateType updateType = AppUpdateType::none;
    std::optional<QString> versionName;
    std::optional<QString> iosBuild;
    std::optional<qint64> iosBuildNumber;
    std::optional<AppUpdateLocalization> localization;
    std::optional<QString> downloadUrl;
    std::optional<QString> releaseId;

    // By type alone; the update gate weighs them against hasUpdate.
    bool isForce() const { return updateType == AppUpdateType::force; }
    bool isOptional() const { return updateType == AppUpdateType::optional; }

    static AppUpdateInfo decode(const json::ObjectReader& r);
    bool operator==(const AppUpdateInfo&) const = default;
};

MORVI_EXTERN_PAYLOAD(AppUpdateInfo)

} // namespace morvi
