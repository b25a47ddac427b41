#pragma once

// How every screen opens the reader (the comic page, continue reading, the history): a new view
// model built from the app's services and the stored reader settings, shown by a new reader
// screen as a cover over the whole window. The app gives the launcher its services once.

#include "Morvi_Comic/Common/ScreenFactory.h"
#include "Morvi_Comic/Reader/ReaderViewModel.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include <QQuickItem>

namespace morvi {

class ReaderLauncher : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the app")

public:
    struct Services {
        std::shared_ptr<EpisodeServiceProtocol> episodeService;
        std::shared_ptr<AdServiceProtocol> adService;
        EngagementTrackerProtocol* engagementTracker = nullptr;
        ReadingProgressStore* readingProgressStore = nullptr;
        std::shared_ptr<ReadingHistoryServiceProtocol> readingHistoryService;
        std::shared_ptr<ProgressUploader> progressUploader;
        UserDefaults* userDefaults = nullptr;
        ScenePhaseSource* scenePhase = nullptr;
        ReaderViewModel::Environment environment = ReaderViewModel::Environment::system();
    };

    explicit ReaderLauncher(Services services, QObject* parent = nullptr);
    /// With the services every screen of the app is built with.
    static Services servicesOf(const ScreenServices& services);

    /// The view model every opener builds: this episode, the page count the opener knows (0 when
    /// it does not), whose episode it is when the opener knows, the app's services.
    std::unique_ptr<ReaderViewModel> makeViewModel(const QString& episodeId, qint64 totalPages,
        const QString& comicId = QString(),
        std::optional<ReaderViewModel::Dependencies::EpisodeLabel> episodeLabel = std::nullopt) const;

    /// Opens the reader over the window of `anchor` and returns the cover; it deletes itself
    /// (with its view model) once closed. Nothing happens without a window.
    Q_INVOKABLE QObject* open(QQuickItem* anchor, const QString& episodeId, int totalPages,
        const QString& comicId = QString());

private:
    Services m_services;
};

/// The reader's view models as the "reader" screen of the screen factory makes them.
class ReaderSessions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ReaderSessions(QObject* parent = nullptr) : QObject(parent) { }

    /// A new view model over the factory's services; it belongs to whoever holds it in QML. An
    /// `episodeOrder` below 0 says the opener does not know the episode's order and title.
    Q_INVOKABLE morvi::ReaderViewModel* make(morvi::ScreenFactory* factory, const QString& episodeId, int totalPages,
        const QString& comicId = QString(), int episodeOrder = -1, const QString& episodeTitle = QString());
};

} // namespace morvi
