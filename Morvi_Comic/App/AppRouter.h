#pragma once

// The main interface of a signed-in reader: which destination is selected, whether the profile
// sheet is open, and whether the window is wide enough for the split layout (a sidebar beside the
// destination) rather than the tab bar. Both states belong to the router, so a resize that changes
// the layout keeps them. The router also decides what each destination screen is built with.

#include "Morvi_Comic/App/AppTab.h"
#include "Morvi_Comic/Common/ActionError.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

Q_MOC_INCLUDE("Morvi_Comic/App/LocaleManager.h")
Q_MOC_INCLUDE("Morvi_Comic/App/ThemeManager.h")
Q_MOC_INCLUDE("Morvi_Comic/Home/HomeViewModel.h")
Q_MOC_INCLUDE("Morvi_Comic/Home/LeaderboardViewModel.h")
Q_MOC_INCLUDE("Morvi_Comic/Library/LibraryScreens.h")
Q_MOC_INCLUDE("Morvi_Comic/Search/CategoryBrowsing.h")
Q_MOC_INCLUDE("Morvi_Comic/Search/SearchViewModel.h")

namespace morvi {

class AdServiceProtocol;
class AuthManager;
class BookmarkServiceProtocol;
class CategoryServiceProtocol;
class ComicServiceProtocol;
class CommentServiceProtocol;
class DependencyContainer;
class EngagementServiceProtocol;
class EpisodeServiceProtocol;
class CategoryGridModel;
class HomeViewModel;
class LeaderboardViewModel;
class LibraryScreens;
class SearchViewModel;
class LocaleManager;
class ReadingHistoryServiceProtocol;
class ReadingProgressStore;
class RecommendationServiceProtocol;
class SearchServiceProtocol;
class ThemeManager;

class AppRouter final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the root gate")
    Q_PROPERTY(int selectedTab READ selectedTabIndex WRITE selectTabIndex NOTIFY selectedTabChanged FINAL)
    Q_PROPERTY(bool showProfile READ showProfile WRITE setShowProfile NOTIFY showProfileChanged FINAL)
    Q_PROPERTY(qreal windowWidth READ windowWidth WRITE setWindowWidth NOTIFY windowWidthChanged FINAL)
    Q_PROPERTY(bool splitLayout READ splitLayout NOTIFY splitLayoutChanged FINAL)
    Q_PROPERTY(int sizeClassWidth READ sizeClassWidth CONSTANT FINAL)
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT FINAL)
    Q_PROPERTY(QVariantList liveStacks READ liveStacks NOTIFY liveStacksChanged FINAL)
    Q_PROPERTY(QString profileImageQuality READ profileImageQuality NOTIFY profileImageQualityChanged FINAL)
    /// An avatar that failed to upload (or to be prepared) after the profile sheet closed, for the
    /// shared notice: the upload outlives the sheet, so its failure is said here.
    Q_PROPERTY(QString avatarError READ avatarError NOTIFY avatarErrorChanged FINAL)
    Q_PROPERTY(morvi::ThemeManager* themeManager READ themeManager CONSTANT FINAL)
    Q_PROPERTY(morvi::LocaleManager* localeManager READ localeManager CONSTANT FINAL)
    Q_PROPERTY(morvi::LibraryScreens* libraryScreens READ libraryScreens CONSTANT FINAL)
    /// The search lives with the router, above the layout switch, so a resize keeps it.
    Q_PROPERTY(morvi::SearchViewModel* searchViewModel READ searchViewModel CONSTANT FINAL)
    Q_PROPERTY(morvi::CategoryGridModel* categoryGrid READ categoryGrid CONSTANT FINAL)
    /// So do the home feed and the rankings.
    Q_PROPERTY(morvi::HomeViewModel* homeViewModel READ homeViewModel CONSTANT FINAL)
    Q_PROPERTY(morvi::LeaderboardViewModel* leaderboardViewModel READ leaderboardViewModel CONSTANT FINAL)

public:
    static inline const QString imageQualityKey = QStringLiteral("image_quality");

    /// The container's services as one destination screen receives them; absent members are
    /// services that screen is not given.
    struct Destination {
        std::shared_ptr<ComicServiceProtocol> comicService;
        std::shared_ptr<EpisodeServiceProtocol> episodeService;
        std::shared_ptr<RecommendationServiceProtocol> recommendationService;
        std::shared_ptr<BookmarkServiceProtocol> bookmarkService;
        std::shared_ptr<CommentServiceProtocol> commentService;
        std::shared_ptr<ReadingHistoryServiceProtocol> readingHistoryService;
        std::shared_ptr<EngagementServiceProtocol> engagementService;
        std::shared_ptr<SearchServiceProtocol> searchService;
        std::shared_ptr<CategoryServiceProtocol> categoryService;
        std::shared_ptr<AdServiceProtocol> adService;
        ReadingProgressStore* readingProgressStore = nullptr;
        AuthManager* authManager = nullptr;
        bool opensProfile = false;  // has a profile button
        bool showsRankings = false; // has a shortcut to the rankings
    };

    AppRouter(DependencyContainer& container, ThemeManager& themeManager, LocaleManager& localeManager,
        QObject* parent = nullptr);
    ~AppRouter() override;

    AppTab selectedTab() const { return m_selectedTab; }
    void selectTab(AppTab tab);
    int selectedTabIndex() const { return static_cast<int>(m_selectedTab); }
    void selectTabIndex(int index);
    /// The reader chose a destination in the tab bar or the sidebar: another one is selected; the
    /// one already shown goes back to its first screen (returnToRootRequested).
    Q_INVOKABLE void chooseTab(int index);

    bool showProfile() const { return m_showProfile; }
    /// Also what a swipe that closes the sheet writes.
    void setShowProfile(bool show);

    qreal windowWidth() const { return m_windowWidth; }
    void setWindowWidth(qreal width);
    /// A window at least as wide as the size-class width is "regular".
    bool splitLayout() const { return m_windowWidth >= m_sizeClassWidth; }
    int sizeClassWidth() const { return m_sizeClassWidth; }

    QVariantList tabs() const;
    /// Which destinations have a navigation stack now, by tab index (booleans). The tab layout
    /// keeps each tab's stack, with what was pushed on it, from the tab's first showing on; the
    /// split layout has only the selected destination's, and selecting another starts that one
    /// anew. A change of layout keeps the selected destination's stack as it is, so whatever
    /// was opened from it (a pushed list, a sheet, the reader) stays open with its opener.
    QVariantList liveStacks() const;
    bool hasLiveStack(AppTab tab) const { return m_liveStacks.at(static_cast<int>(tab)); }
    Q_INVOKABLE QString tabTitle(int index) const;
    Q_INVOKABLE QString tabSymbol(int index) const;
    Q_INVOKABLE bool opensProfile(int index) const { return destination(tabAt(index)).opensProfile; }
    Q_INVOKABLE bool showsRankings(int index) const { return destination(tabAt(index)).showsRankings; }

    /// The callbacks handed to the destination screens.
    Q_INVOKABLE void openProfile() { setShowProfile(true); }
    Q_INVOKABLE void closeProfile() { setShowProfile(false); }
    Q_INVOKABLE void showRankings() { selectTab(AppTab::Leaderboard); }

    QString avatarError() const { return m_avatarError.text(); }
    Q_INVOKABLE void dismissAvatarError() { m_avatarError.clear(); }

    /// Read from the settings each time the sheet opens: "hd" only for exactly "hd".
    QString profileImageQuality() const { return m_profileImageQuality; }

    /// What the destination's screen is built with, in the current layout.
    Destination destination(AppTab tab) const;

    ThemeManager* themeManager() const { return &m_themeManager; }
    LocaleManager* localeManager() const { return &m_localeManager; }
    /// The library area's screens (library, folder bookmarks, history, profile) and their models.
    LibraryScreens* libraryScreens() const { return m_libraryScreens; }
    SearchViewModel* searchViewModel() const { return m_searchViewModel; }
    CategoryGridModel* categoryGrid() const { return m_categoryGrid; }
    HomeViewModel* homeViewModel() const { return m_homeViewModel; }
    LeaderboardViewModel* leaderboardViewModel() const { return m_leaderboardViewModel; }

Q_SIGNALS:
    void selectedTabChanged();
    void showProfileChanged();
    void windowWidthChanged();
    void splitLayoutChanged();
    void liveStacksChanged();
    void profileImageQualityChanged();
    /// The destination's stack is to drop everything pushed on it and show its first screen.
    void returnToRootRequested(int index);
    /// The destination at `index` is about to be left for another (its stack may go with it).
    void leaving(int index);
    void avatarErrorChanged();

private:
    static AppTab tabAt(int index);
    void updateLiveStacks();

    DependencyContainer& m_container;
    ThemeManager& m_themeManager;
    LocaleManager& m_localeManager;
    const int m_sizeClassWidth;
    AppTab m_selectedTab = AppTab::Home;
    bool m_showProfile = false;
    QList<bool> m_liveStacks;
    qreal m_windowWidth = 0;
    QString m_profileImageQuality = QStringLiteral("standard");
    LibraryScreens* m_libraryScreens = nullptr; // a child
    SearchViewModel* m_searchViewModel = nullptr; // a child
    CategoryGridModel* m_categoryGrid = nullptr; // a child
    HomeViewModel* m_homeViewModel = nullptr; // a child
    LeaderboardViewModel* m_leaderboardViewModel = nullptr; // a child
    ActionError m_avatarError { this, [this] { Q_EMIT avatarErrorChanged(); } };
};

} // namespace morvi
