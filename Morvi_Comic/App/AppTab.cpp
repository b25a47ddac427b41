/*
 * Keeps one static table of the four tabs, which both lookups read: one uses the enum value as an
 * index, the other scans for the raw name.
 */
#include "Morvi_Comic/App/AppTab.h"

#include <QCoreApplication>

namespace morvi {

const QList<AppTabInfo>& allAppTabs()
{
    static const QList<AppTabInfo> tabs {
        { AppTab::Home, "home", QT_TRANSLATE_NOOP("Morvi", "Home"), "house.fill" },
        { AppTab::Leaderboard, "leaderboard", QT_TRANSLATE_NOOP("Morvi", "Rankings"), "chart.bar.fill" },
        { AppTab::Library, "library", QT_TRANSLATE_NOOP("Morvi", "Library"), "books.vertical.fill" },
        { AppTab::Search, "search", QT_TRANSLATE_NOOP("Morvi", "Search"), "magnifyingglass" },
    };
    return tabs;
}

const AppTabInfo& appTabInfo(AppTab tab)
{
    // The enum value is the row index, so the rows must stay in the enum's order: Library is 2 and
    // reads the third row.
    return allAppTabs().at(static_cast<int>(tab));
}

std::optional<AppTab> appTabFromRawValue(const QString& raw)
{
    for (const AppTabInfo& info : allAppTabs()) {
        if (raw == QLatin1String(info.rawValue))
            return info.tab;
    }
    return std::nullopt;
}

} // namespace morvi
