#pragma once

// Rankings of comics over a recent time window.

#include "MorviKit/Core/Json.h"
#include "MorviKit/Records/APIResponse.h"
#include "MorviKit/Records/Comics.h"
#include "MorviKit/Records/EnumStrings.h"

#include <QList>
#include <QString>

#include <optional>

namespace morvi {

/// The window a ranking is asked for, sent as the "window" query value. allCases<TimeWindow>()
/// gives the order the rankings screen offers them in.
enum class TimeWindow { last24h, last7d, last30d };

template <>
struct EnumStrings<TimeWindow> {
    static constexpr std::array<std::pair<TimeWindow, const char*>, 3> cases { {
        { TimeWindow::last24h, "24h" },
        { TimeWindow::last7d, "7d" },
        { TimeWindow::last30d, "30d" },
    } };
    static constexpr bool listsAllCases = true;
};

inline size_t qHash(TimeWindow value, size_t seed = 0) noexcept { return hashByString(value, seed); }

struct LeaderboardData {
    QString window; // plain text: a window this client does not know still decodes
    qint64 windowEndMs = 0;
    QList<Comic> comics;
    qint64 totalCount = 0;
    qint64 pageSize = 0;
    std::optional<QString> nextPageToken;

    static LeaderboardData decode(const json::ObjectReader& r);
    bool operator==(const LeaderboardData&) const = default;
};

MORVI_EXTERN_PAYLOAD(LeaderboardData)

} // namespace morvi
