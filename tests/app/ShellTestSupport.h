#pragma once

// What the app-shell tests share: a client that answers by path from a script (and can hold a
// request until the test lets it go), settings that point nowhere, a shell assembled like the app's
// over in-memory stores, and a search for items that live in a window's overlay (sheets).

#include "MorviKit/Core/AppConfiguration.h"
#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Networking/APIClientProtocol.h"
#include "MorviKit/Session/AuthManager.h"
#include "MorviKit/Session/InMemoryKeychainService.h"
#include "Morvi_Comic/App/AppContext.h"
#include "Morvi_Comic/App/AppTranslator.h"
#include "Morvi_Comic/App/AppUpdateViewModel.h"
#include "Morvi_Comic/App/DependencyContainer.h"
#include "Morvi_Comic/App/LocaleManager.h"
#include "Morvi_Comic/App/RootViewModel.h"
#include "Morvi_Comic/App/ThemeManager.h"
#include "support/HeldSleeps.h"
#include "support/QmlTestHarness.h"
#include "support/StandInService.h"
#include "support/StandInTls.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <memory>
#include <optional>

namespace morvi::test {

/// Answers each path from its own queue of answers, then from the path's standing answer, else
/// 404. Every request is recorded by path.
class ScriptedApi final : public APIClientProtocol {
public:
    struct Answer {
        QByteArray body;
        std::optional<APIError> error;
        bool hold = false; // waits for release()

        static Answer data(const QJsonValue& data)
        {
            const QJsonObject envelope { { "statusCode", 200 }, { "message", "ok" }, { "data", data } };
            return { QJsonDocument(envelope).toJson(QJsonDocument::Compact), std::nullopt, false };
        }
        static Answer fail(APIError error) { return { {}, std::move(error), false }; }
        static Answer held() { return { {}, std::nullopt, true }; }
    };

    ~ScriptedApi() override
    {
        // Held requests fail as a reply arriving after its caller has gone would: left held, their
        // frames and those of every caller awaiting them would never be freed.
        while (release(Answer::fail(APIError::networkError(QStringLiteral("never answered"))))) { }
    }

    void queue(const QString& path, Answer answer) { m_queued[path].append(std::move(answer)); }
    void standing(const QString& path, Answer answer) { m_standing.insert(path, std::move(answer)); }

    QCoro::Task<QByteArray> requestData(APIEndpoint endpoint) override
    {
        const QString path = endpoint.path();
        sent.append(path);
        endpoints.append(endpoint);
        Answer answer = Answer::fail(APIError::notFound());
        if (!m_queued[path].isEmpty())
            answer = m_queued[path].takeFirst();
        else if (m_standing.contains(path))
            answer = m_standing.value(path);
        if (answer.hold)
            answer = co_await m_held.park();
        if (answer.error)
            throw *answer.error;
        co_return answer.body;
    }

    QCoro::Task<QByteArray> uploadMultipartData(QString, QByteArray, QString, QString, QString) override
    {
        throw APIError::notFound();
        co_return {};
    }

    /// Answers the oldest held request; false when none is held.
    bool release(const Answer& answer) { return m_held.resumeFirst(answer); }
    qsizetype heldCount() const { return m_held.size(); }
    qsizetype count(const QString& path) const { return sent.count(path); }

    QStringList sent;
    QList<APIEndpoint> endpoints;

private:
    QHash<QString, QList<Answer>> m_queued;
    QHash<QString, Answer> m_standing;
    morvi::WaitQueue<Answer> m_held;
};

inline const QString kMePath = QStringLiteral("/users/me");
inline const QString kUpdatePath = QStringLiteral("/app-updates/check");
inline const QString kRefreshPath = QStringLiteral("/auth/refresh");
inline const QString kEventsPath = QStringLiteral("/engagement/events");

inline QJsonObject userJson(const QString& id, const QString& displayName = QStringLiteral("Reader"))
{
    return { { "id", id }, { "displayName", displayName }, { "username", "user_" + id }, { "bio", "" },
        { "avatarUrl", "" }, { "createdAt", "2024-01-01T00:00:00Z" } };
}

inline QJsonObject updateJson(bool hasUpdate, const QString& type, const QJsonObject& extra = {})
{
    QJsonObject out { { "hasUpdate", hasUpdate }, { "updateType", type } };
    for (auto it = extra.begin(); it != extra.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

/// The English catalogue, installed for as long as it exists (the dotted keys of the update
/// screens read as English text only through it).
class EnglishCatalogue {
public:
    EnglishCatalogue()
    {
        m_translator.loadLanguage(QStringLiteral("en"));
        QCoreApplication::installTranslator(&m_translator);
    }
    ~EnglishCatalogue() { QCoreApplication::removeTranslator(&m_translator); }

private:
    AppTranslator m_translator;
};

/// Settings that point at nothing; nothing here goes on the network.
inline AppConfiguration testConfiguration()
{
    AppConfiguration c;
    c.apiBaseUrl = QUrl(QStringLiteral("https://api.morvi.invalid"));
    c.apiKey = QStringLiteral("0123456789abcdef0123456789abcdef");
    c.signingKey = QByteArray(64, 'k');
    c.keychainService = QStringLiteral("morvi.tests");
    c.adHost = QUrl(QStringLiteral("https://ads.morvi.invalid"));
    c.shareHost = QUrl(QStringLiteral("https://share.morvi.invalid"));
    c.sizeClassWidth = 700;
    return c;
}

/// The same, pointing at a running stand-in.
inline AppConfiguration configurationFor(const StandInService& service)
{
    AppConfiguration configuration = testConfiguration();
    configuration.apiBaseUrl = service.baseUrl();
    configuration.apiKey = service.apiKey();
    configuration.signingKey = service.signingKey();
    configuration.adHost = service.adHost();
    if (!service.caFile().isEmpty())
        configuration.tlsTrust = standInTrust(service);
    return configuration;
}

/// The app's objects, built as the app builds them, over a scripted client and in-memory stores.
struct Shell {
    InMemoryUserDefaults defaults;
    std::shared_ptr<ScriptedApi> api = std::make_shared<ScriptedApi>();
    InMemoryKeychainService* keychain = nullptr; // owned by the container
    std::unique_ptr<DependencyContainer> container;
    std::unique_ptr<ThemeManager> theme;
    std::unique_ptr<LocaleManager> locale;
    std::unique_ptr<AppUpdateViewModel> update;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<RootViewModel> root;

    /// `scripted` false: the real client against the service the configuration names.
    explicit Shell(bool signedInBefore = false, AppConfiguration configuration = testConfiguration(), bool scripted = true)
    {
        auto store = std::make_unique<InMemoryKeychainService>();
        keychain = store.get();
        if (signedInBefore) {
            store->setItem(AuthManager::accessTokenKey, "access-1");
            store->setItem(AuthManager::refreshTokenKey, "refresh-1");
        }
        DependencyContainer::Overrides overrides;
        overrides.keychain = std::move(store);
        if (scripted)
            overrides.apiClient = api;
        container = std::make_unique<DependencyContainer>(std::move(configuration), defaults, std::move(overrides));
        theme = std::make_unique<ThemeManager>(defaults);
        locale = std::make_unique<LocaleManager>(defaults, [] { return QLocale(QLocale::English); });
        update = std::make_unique<AppUpdateViewModel>(container->appUpdateService(), *locale,
            AppUpdateViewModel::BuildInfo { QStringLiteral("42"), QStringLiteral("1.4.0") },
            [] { return QByteArrayLiteral("0123456789abcdef0123456789abcdef"); });
        context = std::make_unique<AppContext>();
        root = std::make_unique<RootViewModel>(*container, *theme, *locale, *update, *context);
    }

    ~Shell()
    {
        root.reset();
        context.reset();
        update.reset();
        locale.reset();
        theme.reset();
        container.reset();
    }

    AuthManager& auth() const { return container->authManager(); }
};

/// Every item with this object name anywhere in the window, the overlay (sheets) included.
inline QList<QQuickItem*> findAllInWindow(QQuickWindow* window, const QString& objectName)
{
    QList<QQuickItem*> found;
    if (!window)
        return found;
    QList<QQuickItem*> queue { window->contentItem() };
    while (!queue.isEmpty()) {
        QQuickItem* item = queue.takeFirst();
        if (item->objectName() == objectName)
            found.append(item);
        queue.append(item->childItems());
    }
    return found;
}

/// The first of them (breadth first), or null.
inline QQuickItem* findInWindow(QQuickWindow* window, const QString& objectName)
{
    const QList<QQuickItem*> found = findAllInWindow(window, objectName);
    return found.isEmpty() ? nullptr : found.first();
}

/// Whether the item and all its ancestors are visible.
inline bool isShown(const QQuickItem* item)
{
    return item && item->isVisible() && item->opacity() > 0;
}

/// The first item of that name that is shown, anywhere in the window.
inline QQuickItem* shownInWindow(QQuickWindow* window, const QString& objectName)
{
    for (QQuickItem* item : findAllInWindow(window, objectName)) {
        if (isShown(item))
            return item;
    }
    return nullptr;
}

/// The first shown item (breadth first) whose object name starts with the prefix, or null: one of
/// a list's delegates, named by their row's id.
inline QQuickItem* shownStartingWithInWindow(QQuickWindow* window, const QString& prefix)
{
    QList<QQuickItem*> queue { window->contentItem() };
    while (!queue.isEmpty()) {
        QQuickItem* item = queue.takeFirst();
        if (item->objectName().startsWith(prefix) && isShown(item))
            return item;
        queue.append(item->childItems());
    }
    return nullptr;
}

/// Shown and wholly inside its window: a sheet has finished sliding in.
inline bool isOnScreen(const QQuickItem* item)
{
    if (!isShown(item) || !item->window())
        return false;
    const QRectF window(QPointF(0, 0), QSizeF(item->window()->size()));
    return window.contains(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())));
}

/// Scrolls every flickable that holds the item until all of it is inside it (centred where it
/// fits), as a reader scrolls to what they are about to press. Settle the window afterwards.
inline void scrollIntoView(QQuickItem* item)
{
    for (QQuickItem* p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
        if (!p->inherits("QQuickFlickable"))
            continue;
        const QRectF r = item->mapRectToItem(p, QRectF(0, 0, item->width(), item->height()));
        const auto scroll = [&](const char* content, const char* origin, const char* extent, qreal start, qreal end, qreal size) {
            if (start >= 0 && end <= size)
                return;
            const qreal lowest = p->property(origin).toReal();
            const qreal highest = std::max(lowest, lowest + p->property(extent).toReal() - size);
            const qreal wanted = p->property(content).toReal() + start - std::max<qreal>(0, (size - (end - start)) / 2);
            p->setProperty(content, std::clamp(wanted, lowest, highest));
        };
        scroll("contentY", "originY", "contentHeight", r.top(), r.bottom(), p->height());
        scroll("contentX", "originX", "contentWidth", r.left(), r.right(), p->width());
    }
}

/// The first shown item whose object name starts with the prefix, scrolled into view, once the same
/// item has stayed where it is for a few frames (a list that loads again as it appears remakes
/// its delegates, and one taken at once may be gone before it is pressed); null when none comes
/// to rest.
inline QPointer<QQuickItem> restingItemStartingWith(QmlTestHarness& qml, const QString& prefix)
{
    QPointer<QQuickItem> item;
    QRectF was;
    for (int still = 0, round = 0; still < 3 && round < 200; ++round) {
        QQuickItem* now = shownStartingWithInWindow(qml.window(), prefix);
        scrollIntoView(now);
        qml.waitFor([] { return false; }, 30);
        qml.settle();
        const QRectF at = now ? now->mapRectToScene(QRectF(0, 0, now->width(), now->height())) : QRectF();
        still = now && now == item.data() && at == was ? still + 1 : 0;
        item = now;
        was = at;
    }
    return item;
}

/// The app's window (Main.qml over the shell's root view model) in a window of `size`, signed in
/// through its login screen as the stand-in's demo user, as a reader signs in; false (and the
/// window as it is) when the main interface does not come within `waitMs`.
inline bool signInThroughTheWindow(QmlTestHarness& qml, Shell& shell, QSize size, int waitMs)
{
    const auto shown = [&](const char* name) { return shownInWindow(qml.window(), QString::fromLatin1(name)); };
    if (!qml.loadUrl(QUrl(QStringLiteral("qrc:/qt/qml/MorviComic/Main.qml")), size,
            { { QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(shell.root.get()) } })
        || !qml.waitFor([&] { return shown("loginButton") != nullptr; }, waitMs))
        return false;
    qml.typeText(shown("usernameField"), QStringLiteral("demo"));
    qml.typeText(shown("passwordField"), QStringLiteral("demo-password"));
    qml.click(shown("loginButton"));
    return qml.waitFor([&] { return shell.root->content() == RootViewModel::Content::Main; }, waitMs);
}

} // namespace morvi::test
