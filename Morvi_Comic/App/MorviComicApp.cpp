#include "Morvi_Comic/App/MorviComicApp.h"

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Session/KeychainServiceProtocol.h"
#include "Morvi_Comic/App/AppAppearance.h"
#include "Morvi_Comic/App/AppContext.h"
#include "Morvi_Comic/App/AppScreens.h"
#include "Morvi_Comic/App/DependencyContainer.h"
#include "Morvi_Comic/App/IdleMemoryRelease.h"
#include "Morvi_Comic/App/LocaleManager.h"
#include "Morvi_Comic/App/RootViewModel.h"
#include "Morvi_Comic/Common/ScenePhase.h"
#include "Morvi_Comic/App/ThemeManager.h"
#include "Morvi_Comic/App/WindowPlacement.h"
#include "Morvi_Comic/Common/ScreenFactory.h"
#include "MorviUI/ImageLoader.h"
#include "MorviUI/KeyNames.h"
#include "MorviUI/MorviTypography.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QNetworkInformation>
#include <QDeadlineTimer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>

namespace morvi {

MorviComicApp::MorviComicApp(AppConfiguration configuration, Options options, QObject* parent)
    : QObject(parent)
{
    m_userDefaults = options.userDefaults ? std::move(options.userDefaults) : std::make_unique<SettingsUserDefaults>();

    // Pictures come from hosts checked against the same authorities as the service.
    ImageLoader::setSharedTrust(configuration.tlsTrust);
    DependencyContainer::Overrides overrides;
    overrides.keychain = std::move(options.keychain);
    m_container = std::make_unique<DependencyContainer>(std::move(configuration), *m_userDefaults, std::move(overrides));
    m_themeManager = std::make_unique<ThemeManager>(*m_userDefaults);
    m_localeManager = std::make_unique<LocaleManager>(*m_userDefaults);
    m_appearance = std::make_unique<AppAppearance>(*m_themeManager, *m_localeManager);
    m_appearance->followDesktop(QDBusConnection::sessionBus());
    m_appUpdateViewModel = std::make_unique<AppUpdateViewModel>(m_container->appUpdateService(), *m_localeManager,
        AppUpdateViewModel::BuildInfo::current(), std::move(options.vendorId));
    m_appContext = std::make_unique<AppContext>();
    m_rootViewModel = std::make_unique<RootViewModel>(*m_container, *m_themeManager, *m_localeManager,
        *m_appUpdateViewModel, *m_appContext);
    m_scenePhase = std::make_unique<ScenePhaseSource>();
    ScreenServices screenServices = screenServicesOf(*m_container);
    screenServices.scenePhase = m_scenePhase.get();
    m_screenFactory = std::make_unique<ScreenFactory>(std::move(screenServices));
    registerAppScreens(*m_screenFactory);
    m_placement = std::make_unique<WindowPlacement>(*m_userDefaults,
        options.platformName.isEmpty() ? QGuiApplication::platformName() : options.platformName);
    connect(m_scenePhase.get(), &ScenePhaseSource::phaseChanged, m_rootViewModel.get(), &RootViewModel::handleScenePhase);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &MorviComicApp::prepareForQuit);
}

MorviComicApp::~MorviComicApp()
{
    disconnect(qApp, nullptr, this, nullptr);
    // The screens first, then what they show, then the services under it. Requests still on
    // their way are cancelled as soon as no screen can start another, while everything their
    // continuations may use (the view models below, the services, the tracker) is still alive.
    m_idleRelease.reset();
    m_engine.reset();
    if (m_container)
        m_container->shutDown();
    m_placement.reset();
    m_screenFactory.reset();
    m_scenePhase.reset();
    m_rootViewModel.reset();
    m_appContext.reset();
    m_appUpdateViewModel.reset();
    m_appearance.reset();
    m_localeManager.reset();
    m_themeManager.reset();
    m_container.reset();
    m_userDefaults.reset();
}

bool MorviComicApp::load()
{
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_appearance->addEngine(m_engine.get());
    ScreenFactory::provide(m_engine.get(), m_screenFactory.get());
    const QRect geometry = m_placement->initialGeometry();
    m_engine->setInitialProperties({ { QStringLiteral("viewModel"), QVariant::fromValue(m_rootViewModel.get()) },
        { QStringLiteral("x"), geometry.x() }, { QStringLiteral("y"), geometry.y() },
        { QStringLiteral("width"), geometry.width() }, { QStringLiteral("height"), geometry.height() },
        { QStringLiteral("flags"), QVariant::fromValue(m_placement->windowFlags()) } });
    // The stored session is read (the secret store, then the service) while the window is being
    // built rather than after its first frame: the gate then opens straight onto the sign-in or
    // the main interface. The loading screen's own start is then a no-op.
    m_rootViewModel->start();
    m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/MorviComic/Main.qml")));
    QQuickWindow* shown = window();
    if (!shown) {
        m_error = QStringLiteral("the main window could not be created");
        return false;
    }
    // A session waiting for the service is asked again as soon as the network comes back. Where
    // the desktop tells nothing of the network, the gate's own pauses are all there is.
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, m_rootViewModel.get(),
            [root = m_rootViewModel.get()](QNetworkInformation::Reachability reachability) {
                if (reachability == QNetworkInformation::Reachability::Online)
                    root->networkChanged();
            });
    }
    m_scenePhase->watchWindow(shown);
    m_placement->watch(shown);
    if (qEnvironmentVariable("MORVI_IDLE_RELEASE") != QStringLiteral("0")) {
        m_idleRelease = std::make_unique<IdleMemoryRelease>(shown);
        IdleMemoryRelease* release = m_idleRelease.get();
        release->setBusy([container = m_container.get()] {
            return container->requestsInFlight() > 0 || ImageLoader::shared()->isLoading();
        });
        connect(m_screenFactory.get(), &ScreenFactory::screenClosed, release, &IdleMemoryRelease::screenClosed);
        // Another destination leaves the last one's screens behind (the wide layout drops its
        // whole stack).
        const auto watchRouter = [this, release] {
            if (AppRouter* router = m_rootViewModel->router())
                connect(router, &AppRouter::selectedTabChanged, release, &IdleMemoryRelease::screenClosed,
                    Qt::UniqueConnection);
        };
        connect(m_rootViewModel.get(), &RootViewModel::routerChanged, release, watchRouter);
        watchRouter();
    }
    if (qEnvironmentVariable("MORVI_PICTURES_BY_WINDOW") != QStringLiteral("0"))
        ImageLoader::shared()->followWindow(shown);
    // Once the first frame is out, the idle turns while the first screen waits for the service
    // open the faces its cards and every later screen draw in, and read Qt's key names once.
    connect(shown, &QQuickWindow::frameSwapped, this, [this] {
        MorviTypography::prepareFaces();
        QTimer::singleShot(0, this, [this] {
            if (m_engine)
                prepareKeyNames(*m_engine);
        });
    }, Qt::SingleShotConnection);
    return true;
}

int MorviComicApp::pauseGiveBacks() const
{
    return m_idleRelease ? m_idleRelease->releases() : 0;
}

QQuickWindow* MorviComicApp::window() const
{
    if (!m_engine || m_engine->rootObjects().isEmpty())
        return nullptr;
    return qobject_cast<QQuickWindow*>(m_engine->rootObjects().constFirst());
}

void MorviComicApp::prepareForQuit()
{
    if (m_quitPrepared)
        return;
    m_quitPrepared = true;
    // One wait for everything leaving sets off: the queued reading events and the positions the
    // open screens save on their way out.
    const QDeadlineTimer deadline(quitGrace);
    m_scenePhase->setQuitting();
    m_rootViewModel->finishBackgroundWork(quitGrace);
    m_scenePhase->waitForBackgroundWork(std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())));
}

} // namespace morvi
