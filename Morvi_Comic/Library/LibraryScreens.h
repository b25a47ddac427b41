#pragma once

// What the shell hands the library area: the services its screens need, once. Screens ask it for
// a new view model for each presentation; the view model belongs to the item passed as `owner`
// and goes with it.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

Q_MOC_INCLUDE("Morvi_Comic/Library/FolderBookmarksViewModel.h")
Q_MOC_INCLUDE("Morvi_Comic/Library/FolderPickerViewModel.h")
Q_MOC_INCLUDE("Morvi_Comic/Library/LibraryViewModel.h")
Q_MOC_INCLUDE("Morvi_Comic/Library/ProfileViewModel.h")
Q_MOC_INCLUDE("Morvi_Comic/Library/ReadingHistoryListViewModel.h")

namespace morvi {

class AdServiceProtocol;
class AuthManager;
class AvatarProbe;
class BookmarkServiceProtocol;
class FolderBookmarksViewModel;
class FolderPickerViewModel;
class LibraryViewModel;
class Outbox;
class ProfileViewModel;
class ReadingHistoryListViewModel;
class ReadingHistoryServiceProtocol;
class ReadingProgressStore;
class UserDefaults;
class UserServiceProtocol;

class LibraryScreens final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the shell")
    Q_PROPERTY(QString currentUserAvatarUrl READ currentUserAvatarUrl NOTIFY avatarChanged)
    Q_PROPERTY(QByteArray avatarPreviewData READ avatarPreviewData NOTIFY avatarChanged)

public:
    struct Services {
        AuthManager* authManager = nullptr; // required
        UserDefaults* defaults = nullptr;   // required
        AvatarProbe* avatarProbe = nullptr; // required
        std::shared_ptr<UserServiceProtocol> userService;
        std::shared_ptr<BookmarkServiceProtocol> bookmarkService;
        std::shared_ptr<ReadingHistoryServiceProtocol> readingHistoryService;
        std::shared_ptr<AdServiceProtocol> adService;
        ReadingProgressStore* readingProgressStore = nullptr;
        /// The reader's unconfirmed changes, which Log Out asks about.
        std::shared_ptr<Outbox> outbox;
        QString version;
        QString build;
    };

    explicit LibraryScreens(Services services, QObject* parent = nullptr);
    ~LibraryScreens() override;

    QString currentUserAvatarUrl() const;
    QByteArray avatarPreviewData() const;

    Q_INVOKABLE morvi::ProfileViewModel* newProfileViewModel(QObject* owner);
    Q_INVOKABLE morvi::LibraryViewModel* newLibraryViewModel(QObject* owner);
    /// An empty `folderId` lists the bookmarks of all folders.
    Q_INVOKABLE morvi::FolderBookmarksViewModel* newFolderBookmarksViewModel(const QString& folderId, QObject* owner);
    Q_INVOKABLE morvi::FolderPickerViewModel* newFolderPickerViewModel(QObject* owner);
    Q_INVOKABLE morvi::ReadingHistoryListViewModel* newReadingHistoryViewModel(QObject* owner);

Q_SIGNALS:
    void avatarChanged();

private:
    Services m_services;
};

} // namespace morvi
