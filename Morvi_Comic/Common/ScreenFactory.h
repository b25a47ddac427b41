#pragma once

// How one area opens another's screen without knowing it. The shell registers every screen's
// QML file under a name and hands the factory the services pushed screens are built with; a
// caller asks for a screen by name with its properties and pushes what it gets:
//
//     ScreenFactory.push(stack, "comicDetail", { comicId: comic.id })   // the page gets `stack`
//     loader.setSource(ScreenFactory.url("reader"), { episodeId: id })
//
// A screen's view model takes the factory (`screenFactory: ScreenFactory`) and reads the typed
// services from it in C++, so every caller opens a comic the same way and no area imports another.
//
// Names in use: "comicDetail", "reader", "filteredComics", "episodeList", "knightComics",
// "latestComics", "recommendations", "comicFullList", "history", "linkedComic", "commentList".

#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace morvi {

class AdServiceProtocol;
class BookmarkServiceProtocol;
class ComicServiceProtocol;
class CommentServiceProtocol;
class EngagementTrackerProtocol;
class EpisodeServiceProtocol;
class ReadingHistoryServiceProtocol;
class Outbox;
class ProgressUploader;
class ReadingProgressStore;
class RecommendationServiceProtocol;
class ScenePhaseSource;
class UserDefaults;

/// What every pushed screen is built with. Any of them may be absent (a test, a tool); screens
/// cope with that.
struct ScreenServices {
    std::shared_ptr<ComicServiceProtocol> comicService;
    std::shared_ptr<EpisodeServiceProtocol> episodeService;
    std::shared_ptr<RecommendationServiceProtocol> recommendationService;
    std::shared_ptr<BookmarkServiceProtocol> bookmarkService;
    std::shared_ptr<CommentServiceProtocol> commentService;
    EngagementTrackerProtocol* engagementTracker = nullptr;
    ReadingProgressStore* progressStore = nullptr;
    std::shared_ptr<ReadingHistoryServiceProtocol> readingHistoryService;
    /// Sends the positions readers hand over as they close; outlives every screen.
    std::shared_ptr<ProgressUploader> progressUploader;
    /// Keeps the reader's writes until the service confirms them; outlives every screen.
    std::shared_ptr<Outbox> outbox;
    /// The sponsored rows of pushed lists and the reader's settings.
    std::shared_ptr<AdServiceProtocol> adService;
    UserDefaults* userDefaults = nullptr;
    /// The web link a comic is shared by, from its short code or id; none: pages offer no link.
    std::function<QUrl(const QString&)> comicShareUrl;
    /// The signed-in reader's id ("" when none), read when asked.
    std::function<QString()> currentUserId;
    /// The app's scene phase: screens that keep something on the way out (the reader's
    /// position) save when the app leaves the foreground, the window closes or the app quits.
    ScenePhaseSource* scenePhase = nullptr;
};

class ScreenFactory : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Not default-constructible on purpose: QML must make its singleton through create().
    explicit ScreenFactory(ScreenServices services, QObject* parent = nullptr);
    ~ScreenFactory() override;

    /// The factory QML sees in `engine`; give it before the engine loads anything. The factory
    /// must outlive the engine's use of it.
    static void provide(QQmlEngine* engine, ScreenFactory* factory);
    /// What QML's `ScreenFactory` is in an engine: the one provided, else an empty factory.
    static ScreenFactory* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    const ScreenServices& services() const { return m_services; }
    void setServices(ScreenServices services) { m_services = std::move(services); }

    /// The shell's side: the QML file behind a name (replacing an earlier one).
    void registerScreen(const QString& name, const QUrl& url);

    QStringList names() const { return m_screens.keys(); }
    Q_INVOKABLE bool has(const QString& name) const { return m_screens.contains(name); }
    /// The screen's QML file; empty for a name nobody registered.
    Q_INVOKABLE QUrl url(const QString& name) const { return m_screens.value(name); }
    /// Pushes the named screen with `properties` onto `stackView` and returns the new page, which
    /// is given the stack as its `stack` property (every registered screen declares one).
    /// An unknown name or something that is not a stack is a caller's mistake: a warning naming
    /// the screen, nothing pushed, undefined returned.
    Q_INVOKABLE QJSValue push(const QJSValue& stackView, const QString& name, const QJSValue& properties = QJSValue());
    /// screenClosed() is emitted when `screen` is destroyed. Pages push() made are watched
    /// already; a screen opened some other way (the reader's cover) asks for it.
    Q_INVOKABLE void watchScreen(QObject* screen);

    /// A screen that changed the stored reading history (a deletion, a return from the reader)
    /// says so here; the home feed listens, without either knowing the other.
    Q_INVOKABLE void reportReadingHistoryChanged() { Q_EMIT readingHistoryChanged(); }

Q_SIGNALS:
    /// Asked for a screen nobody registered.
    void unknownScreen(const QString& name);
    void readingHistoryChanged();
    /// A screen this factory made or was asked to watch has been destroyed (popped off its
    /// stack, closed): what it held is free now.
    void screenClosed();

private:
    ScreenServices m_services;
    QHash<QString, QUrl> m_screens;
};

} // namespace morvi
