/*
 * Builds the view models of the library screens from one set of services and passes on the
 * signed-in user's avatar. Each factory method makes a new object with the caller's item as its
 * owner and marks it as C++-owned before QML receives it; three of them also hand over the outbox.
 * The avatar is not stored here: both getters ask the auth manager, whose signals are forwarded as
 * avatarChanged.
 */
#include "LibraryScreens.h"

#include "FolderBookmarksViewModel.h"
#include "FolderPickerViewModel.h"
#include "LibraryViewModel.h"
#include "ProfileViewModel.h"
#include "ReadingHistoryListViewModel.h"

#include "MorviKit/Session/AuthManager.h"

#include <QQmlEngine>

namespace morvi {

namespace {

// Made for QML but owned by the item that asked: the engine must not collect it early.
template <typename T>
T* owned(T* object)
{
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}

} // namespace

LibraryScreens::LibraryScreens(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // Both avatar properties notify through one signal, so a binding reads them again after any of
    // these three. The manager must be set before construction, being the sender here and the
    // source of both getters.
    connect(m_services.authManager, &AuthManager::currentUserChanged, this, &LibraryScreens::avatarChanged);
    connect(m_services.authManager, &AuthManager::stateChanged, this, &LibraryScreens::avatarChanged);
    connect(m_services.authManager, &AuthManager::avatarPreviewDataChanged, this, &LibraryScreens::avatarChanged);
}

LibraryScreens::~LibraryScreens() = default;

QString LibraryScreens::currentUserAvatarUrl() const
{
    return m_services.authManager->currentUserAvatarUrl();
}

QByteArray LibraryScreens::avatarPreviewData() const
{
    return m_services.authManager->avatarPreviewBytes();
}

ProfileViewModel* LibraryScreens::newProfileViewModel(QObject* owner)
{
    auto* profile = new ProfileViewModel(*m_services.authManager, m_services.userService, *m_services.defaults,
        *m_services.avatarProbe, { m_services.version, m_services.build }, owner);
    // The outbox is not a constructor argument, so it is set before QML can use the object.
    profile->setOutbox(m_services.outbox);
    return owned(profile);
}

LibraryViewModel* LibraryScreens::newLibraryViewModel(QObject* owner)
{
    auto* library = new LibraryViewModel(m_services.bookmarkService, owner);
    library->setOutbox(m_services.outbox);
    return owned(library);
}

FolderBookmarksViewModel* LibraryScreens::newFolderBookmarksViewModel(const QString& folderId, QObject* owner)
{
    // An empty id becomes nullopt here, so the view model is never given "" as a folder.
    auto* bookmarks = new FolderBookmarksViewModel(m_services.bookmarkService,
        folderId.isEmpty() ? std::nullopt : std::optional(folderId), m_services.adService, owner);
    bookmarks->setOutbox(m_services.outbox);
    return owned(bookmarks);
}

FolderPickerViewModel* LibraryScreens::newFolderPickerViewModel(QObject* owner)
{
    return owned(new FolderPickerViewModel(m_services.bookmarkService, owner));
}

ReadingHistoryListViewModel* LibraryScreens::newReadingHistoryViewModel(QObject* owner)
{
    return owned(new ReadingHistoryListViewModel(m_services.readingHistoryService, m_services.readingProgressStore, owner));
}

} // namespace morvi
