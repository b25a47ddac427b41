#pragma once

// The four top-level destinations, in the order of the tabs and of the sidebar rows.

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace morvi {

class AppTabs {
    Q_GADGET
public:
    enum class Tab { Home, Leaderboard, Library, Search };
    Q_ENUM(Tab)
};

using AppTab = AppTabs::Tab;

struct AppTabInfo {
    AppTab tab;
    const char* rawValue;
    const char* titleKey; // a catalogue key
    const char* symbol;
};

const QList<AppTabInfo>& allAppTabs();
const AppTabInfo& appTabInfo(AppTab tab);
/// Only the four raw values name a tab.
std::optional<AppTab> appTabFromRawValue(const QString& raw);

} // namespace morvi
