#pragma once

// The app itself: owns the settings, the dependency container, the appearance and language
// settings, the update check and the root gate, and opens the one window whose content is the
// root gate. The QML engine goes first when the app ends, so no screen outlives what it shows.

#include "MorviKit/Core/AppConfiguration.h"
#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Session/KeychainServiceProtocol.h"
#include "Morvi_Comic/App/AppUpdateViewModel.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class QQmlApplicationEngine;
class QQuickWindow;

namespace morvi {

class AppAppearance;
class AppContext;
class DependencyContainer;
class LocaleManager;
class RootViewModel;
class ScenePhaseSource;
class ScreenFactory;
class ThemeManager;
class WindowPlacement;
class IdleMemoryRelease;

class MorviComicApp final : public QObject {
    Q_OBJECT
public:
    /// How long quitting waits for queued reading events and positions to go out: a service that
    /// answers does so well within it, and a hung one never keeps the app from ending within a
    /// second of its window closing (what is not sent stays on the device and goes next time).
    static constexpr std::chrono::milliseconds quitGrace { 600 };

    /// What tools and tests replace; by default the desktop's secret store and the app's settings.
    struct Options {
        std::unique_ptr<KeychainServiceProtocol> keychain;
        std::unique_ptr<UserDefaults> userDefaults;
        AppUpdateViewModel::VendorId vendorId;
        /// The platform the window's placement is decided for; empty: the one the app runs on.
        QString platformName;
    };

    explicit MorviComicApp(AppConfiguration configuration, Options options = {}, QObject* parent = nullptr);
    ~MorviComicApp() override;

    /// Opens the window. False, with errorString(), when the interface could not be built.
    bool load();
    QString errorString() const { return m_error; }

    QQuickWindow* window() const;
    QQmlApplicationEngine* engine() const { return m_engine.get(); }
    DependencyContainer& container() const { return *m_container; }
    ThemeManager& themeManager() const { return *m_themeManager; }
    LocaleManager& localeManager() const { return *m_localeManager; }
    AppUpdateViewModel& appUpdateViewModel() const { return *m_appUpdateViewModel; }
    AppContext& appContext() const { return *m_appContext; }
    RootViewModel& rootViewModel() const { return *m_rootViewModel; }
    ScenePhaseSource& scenePhase() const { return *m_scenePhase; }
    ScreenFactory& screenFactory() const { return *m_screenFactory; }
    /// How many pauses have given memory back so far (see IdleMemoryRelease); 0 before the
    /// window is up.
    int pauseGiveBacks() const;

private:
    void prepareForQuit();

    std::unique_ptr<UserDefaults> m_userDefaults;
    std::unique_ptr<DependencyContainer> m_container;
    std::unique_ptr<ThemeManager> m_themeManager;
    std::unique_ptr<LocaleManager> m_localeManager;
    std::unique_ptr<AppAppearance> m_appearance;
    std::unique_ptr<AppUpdateViewModel> m_appUpdateViewModel;
    std::unique_ptr<AppContext> m_appContext;
    std::unique_ptr<RootViewModel> m_rootViewModel;
    std::unique_ptr<ScenePhaseSource> m_scenePhase;
    std::unique_ptr<ScreenFactory> m_screenFactory;
    std::unique_ptr<WindowPlacement> m_placement;
    std::unique_ptr<IdleMemoryRelease> m_idleRelease;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QString m_error;
    bool m_quitPrepared = false;
};

} // namespace morvi
