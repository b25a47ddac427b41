/*
 * Holds the navigation state of the main interface and the models that must outlast a change of
 * layout. Tab choices go through selectTab and width changes through setWindowWidth; both end in
 * updateLiveStacks, which works out which tabs keep a navigation stack. The setters return early
 * when nothing changes, so QML bindings that write back the same value cause no further signals.
 * Separately, destination picks the container's services for each tab, and the constructor uses it
 * to feed the home and rankings models.
 */
#include "Morvi_Comic/App/AppRouter.h"

#include "MorviKit/Core/UserDefaults.h"
#include "Morvi_Comic/Common/ImageQualitySetting.h"
#include "Morvi_Comic/App/AppScreens.h"
#include "Morvi_Comic/App/DependencyContainer.h"
#include "Morvi_Comic/Home/HomeViewModel.h"
#include "Morvi_Comic/Home/LeaderboardViewModel.h"
#include "Morvi_Comic/Library/AvatarProbe.h"
#include "Morvi_Comic/Library/LibraryScreens.h"
#include "Morvi_Comic/Search/CategoryBrowsing.h"
#include "Morvi_Comic/Search/SearchViewModel.h"

#include <QCoreApplication>
#include <QVariantMap>

namespace morvi {

AppRouter::AppRouter(DependencyContainer& container, ThemeManager& themeManager, LocaleManager& localeManager,
    QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_themeManager(themeManager)
    , m_localeManager(localeManager)
    , m_sizeClassWidth(container.configuration().sizeClassWidth)
    , m_liveStacks(allAppTabs().size(), false)
{
    // The list is indexed by the tab's enum value, so those values must run from 0 without gaps,
    // one per entry of allAppTabs. The starting tab is marked by hand because selectTab returns
    // early for it.
    m_liveStacks[static_cast<int>(m_selectedTab)] = true;
    m_libraryScreens = new LibraryScreens(libraryServicesOf(container), this);

    m_searchViewModel = new SearchViewModel(container.searchService(), {}, this);
    m_searchViewModel->setAdService(container.adService());
    m_categoryGrid = new CategoryGridModel(container.categoryService(), this);

    const Destination home = destination(AppTab::Home);
    HomeViewModel::Services feed;
    feed.comicService = home.comicService;
    feed.recommendationService = home.recommendationService;
    feed.engagementService = home.engagementService;
    feed.readingHistoryService = home.readingHistoryService;
    feed.adService = home.adService;
    feed.progressStore = home.readingProgressStore;
    m_homeViewModel = new HomeViewModel(std::move(feed), this);
    m_leaderboardViewModel = new LeaderboardViewModel(destination(AppTab::Leaderboard).engagementService, this);

    // The open sheet says it itself; once it is closed, the shared notice does.
    const auto avatarFailed = [this] {
        if (!m_showProfile)
            m_avatarError.set(ErrorText(QT_TRANSLATE_NOOP("Morvi", "Failed to upload avatar.")));
    };
    // Passing this as the context ends these connections with the router, so an upload that fails
    // later cannot call into a destroyed one.
    connect(&container.avatarProbe(), &AvatarProbe::uploadFailed, this, avatarFailed);
    connect(&container.avatarProbe(), &AvatarProbe::preparationFailed, this, avatarFailed);
    connect(&container.avatarProbe(), &AvatarProbe::noticeChanged, this, [this] {
        if (!m_showProfile)
            m_avatarError.set(m_container.avatarProbe().notice());
    });
}

AppRouter::~AppRouter() = default;

// For lookups, which must return something: an index out of range, such as -1, reads as Home. The
// methods that change the selection ignore such an index instead.
AppTab AppRouter::tabAt(int index)
{
    if (index < 0 || index >= allAppTabs().size())
        return AppTab::Home;
    return static_cast<AppTab>(index);
}

void AppRouter::selectTab(AppTab tab)
{
    if (tab == m_selectedTab)
        return;
    // The order matters: leaving goes out while the old tab is still selected and its stack still
    // live, and selectedTabChanged only after the new tab's stack has been marked live.
    Q_EMIT leaving(static_cast<int>(m_selectedTab));
    m_selectedTab = tab;
    updateLiveStacks();
    Q_EMIT selectedTabChanged();
}

void AppRouter::updateLiveStacks()
{
    // Works on a copy so that the signal is sent only for a real difference. Going from Home to
    // Search leaves both marked in the tab layout; in the split layout the list is cleared first,
    // so only Search stays marked.
    QList<bool> live = m_liveStacks;
    if (splitLayout())
        live.fill(false);
    live[static_cast<int>(m_selectedTab)] = true;
    if (live == m_liveStacks)
        return;
    m_liveStacks = live;
    Q_EMIT liveStacksChanged();
}

QVariantList AppRouter::liveStacks() const
{
    QVariantList out;
    for (const bool live : m_liveStacks)
        out.append(live);
    return out;
}

void AppRouter::selectTabIndex(int index)
{
    if (index < 0 || index >= allAppTabs().size())
        return;
    selectTab(static_cast<AppTab>(index));
}

void AppRouter::chooseTab(int index)
{
    if (index < 0 || index >= allAppTabs().size())
        return;
    if (static_cast<AppTab>(index) == m_selectedTab)
        Q_EMIT returnToRootRequested(index);
    else
        selectTab(static_cast<AppTab>(index));
}

void AppRouter::setShowProfile(bool show)
{
    // Refreshed before showProfileChanged is sent, so a sheet built in answer to that signal
    // already finds the current quality.
    if (show && !m_showProfile) {
        // The profile's view model is new each time the sheet opens and reads the setting then.
        const QString quality = ImageQualitySetting::read(m_container.userDefaults());
        if (quality != m_profileImageQuality) {
            m_profileImageQuality = quality;
            Q_EMIT profileImageQualityChanged();
        }
    }
    if (show == m_showProfile)
        return;
    if (show)
        m_avatarError.clear(); // the sheet speaks for itself now
    m_showProfile = show;
    Q_EMIT showProfileChanged();
}

void AppRouter::setWindowWidth(qreal width)
{
    // qFuzzyCompare measures the difference relative to the smaller value, so against 0, the
    // initial width, only an exact match would count as equal. Adding 1 to both sides avoids that.
    if (qFuzzyCompare(width + 1, m_windowWidth + 1))
        return;
    const bool wasSplit = splitLayout();
    m_windowWidth = width;
    Q_EMIT windowWidthChanged();
    // Only crossing the size-class width matters here: if that were 700, going from 690 to 710
    // would switch the layout, and 710 to 900 would not. The stacks are updated first, so that
    // listeners to splitLayoutChanged find the list that fits the new layout.
    if (splitLayout() != wasSplit) {
        updateLiveStacks();
        Q_EMIT splitLayoutChanged();
    }
}

QVariantList AppRouter::tabs() const
{
    QVariantList out;
    for (const AppTabInfo& info : allAppTabs()) {
        // The title is handed out as its untranslated key; no translation takes place here.
        out.append(QVariantMap {
            { QStringLiteral("index"), static_cast<int>(info.tab) },
            { QStringLiteral("rawValue"), QString::fromLatin1(info.rawValue) },
            { QStringLiteral("title"), QString::fromLatin1(info.titleKey) },
            { QStringLiteral("symbol"), QString::fromLatin1(info.symbol) },
        });
    }
    return out;
}

QString AppRouter::tabTitle(int index) const
{
    return QString::fromLatin1(appTabInfo(tabAt(index)).titleKey);
}

QString AppRouter::tabSymbol(int index) const
{
    return QString::fromLatin1(appTabInfo(tabAt(index)).symbol);
}

// Built afresh on each call from the container alone, so the constructor can use it before the
// router is complete. What a tab's case does not set stays null or false: the rankings get the
// five common services and the engagement service, but no ad service and no profile button.
AppRouter::Destination AppRouter::destination(AppTab tab) const
{
    Destination d;
    // Every screen that can open a comic passes these on to the comic page. The rankings and
    // search get the recommendation service in both layouts: without it the comic pages opened
    // from them would show no similar comics.
    d.comicService = m_container.comicService();
    d.episodeService = m_container.episodeService();
    d.recommendationService = m_container.recommendationService();
    d.bookmarkService = m_container.bookmarkService();
    d.commentService = m_container.commentService();
    switch (tab) {
    case AppTab::Home:
        d.readingHistoryService = m_container.readingHistoryService();
        d.engagementService = m_container.engagementService();
        d.adService = m_container.adService();
        d.readingProgressStore = &m_container.readingProgressStore();
        d.authManager = &m_container.authManager();
        d.opensProfile = true;
        d.showsRankings = true;
        break;
    case AppTab::Leaderboard:
        d.engagementService = m_container.engagementService();
        break;
    case AppTab::Library:
        d.authManager = &m_container.authManager();
        d.opensProfile = true;
        break;
    case AppTab::Search:
        d.searchService = m_container.searchService();
        d.categoryService = m_container.categoryService();
        d.adService = m_container.adService();
        d.authManager = &m_container.authManager();
        d.opensProfile = true;
        break;
    }
    return d;
}

} // namespace morvi
