#pragma once

// The state behind the profile sheet: the bio editor, the avatar upload (the probe that confirms
// it lives on in the container's AvatarProbe), the image-quality setting and the log-out
// confirmation. Theme and language belong to the shell's managers; the sheet binds them itself.

#include "AvatarImageProcessor.h"
#include "MorviKit/Core/Guard.h"
#include "MorviKit/Records/Users.h"
#include "MorviKit/Stores/Outbox.h"
#include "Morvi_Comic/Common/ActionError.h"
#include "Morvi_Comic/Common/UnconfirmedWrites.h"

#include <QByteArray>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace morvi {

class AuthManager;
class AvatarProbe;
class UserDefaults;
class UserServiceProtocol;

class ProfileViewModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the shell for each presentation of the profile sheet")
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY userChanged FINAL)
    Q_PROPERTY(QString displayName READ displayName NOTIFY userChanged FINAL)
    Q_PROPERTY(QString username READ username NOTIFY userChanged FINAL)
    /// The reader's bio: the last one saved that the service has not confirmed yet, while there
    /// is one (bioPending), else the service's.
    Q_PROPERTY(QString bio READ bio NOTIFY userChanged FINAL)
    Q_PROPERTY(bool bioPending READ bioPending NOTIFY userChanged FINAL)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY userChanged FINAL)
    /// The picture picked and not confirmed yet: this run's upload's, or the one an earlier run
    /// kept (avatarPending) until it is sent.
    Q_PROPERTY(QByteArray avatarPreviewData READ avatarPreviewData NOTIFY avatarPreviewDataChanged FINAL)
    Q_PROPERTY(bool avatarPending READ avatarPending NOTIFY avatarPreviewDataChanged FINAL)
    Q_PROPERTY(bool showLogoutConfirmation READ showLogoutConfirmation WRITE setShowLogoutConfirmation NOTIFY showLogoutConfirmationChanged FINAL)
    Q_PROPERTY(bool isEditing READ isEditing WRITE setIsEditing NOTIFY isEditingChanged FINAL)
    Q_PROPERTY(QString editBio READ editBio WRITE setEditBio NOTIFY editBioChanged FINAL)
    Q_PROPERTY(int editBioCount READ editBioCount NOTIFY editBioChanged FINAL)
    /// The most characters the bio editor takes.
    Q_PROPERTY(int bioLimit READ bioLimit CONSTANT FINAL)
    Q_PROPERTY(bool editBioCountIsError READ editBioCountIsError NOTIFY editBioChanged FINAL)
    Q_PROPERTY(bool isUploadingAvatar READ isUploadingAvatar NOTIFY isUploadingAvatarChanged FINAL)
    Q_PROPERTY(bool isSavingBio READ isSavingBio NOTIFY isSavingBioChanged FINAL)
    Q_PROPERTY(QString editError READ editError WRITE setEditError NOTIFY editErrorChanged FINAL)
    Q_PROPERTY(bool hasEditError READ hasEditError NOTIFY editErrorChanged FINAL)
    Q_PROPERTY(QString imageQuality READ imageQuality WRITE setImageQuality NOTIFY imageQualityChanged FINAL)
    Q_PROPERTY(QString versionText READ versionText CONSTANT FINAL)
    /// Log Out was confirmed while changes of the reader's have not reached the service: the
    /// question whether to keep them on the device (sent at the next sign-in) or drop them.
    Q_PROPERTY(bool showUnsentQuestion READ showUnsentQuestion WRITE setShowUnsentQuestion NOTIFY showUnsentQuestionChanged FINAL)
    /// How many changes the question is about.
    Q_PROPERTY(int unsentChanges READ unsentChanges NOTIFY showUnsentQuestionChanged FINAL)

public:
    static inline const QString imageQualityKey = QStringLiteral("image_quality");

    struct VersionInfo {
        QString version; // shown first; "?" when empty
        QString build;   // in brackets; "?" when empty
    };

    /// Everything but the view model must outlive it; `userService` may be null (nothing is sent).
    ProfileViewModel(AuthManager& authManager, std::shared_ptr<UserServiceProtocol> userService,
        UserDefaults& defaults, AvatarProbe& avatarProbe, VersionInfo version = {}, QObject* parent = nullptr);
    ~ProfileViewModel() override;

    bool isSignedIn() const;
    QString displayName() const;
    QString username() const;
    QString bio() const;
    bool bioPending() const;
    QString avatarUrl() const;
    QByteArray avatarPreviewData() const;
    /// An avatar an earlier run kept is not sent yet, and nothing of this run's shows instead.
    bool avatarPending() const;

    bool showLogoutConfirmation() const { return m_showLogoutConfirmation; }
    void setShowLogoutConfirmation(bool show);
    bool showUnsentQuestion() const { return m_showUnsentQuestion; }
    void setShowUnsentQuestion(bool show);
    int unsentChanges() const { return m_unsentChanges; }
    /// Where the reader's unconfirmed changes are kept, a bio saved among them until the service
    /// confirms it; none: Log Out asks nothing about them.
    void setOutbox(std::shared_ptr<Outbox> outbox);
    bool isEditing() const { return m_isEditing; }
    void setIsEditing(bool editing);
    QString editBio() const { return m_editBio; }
    /// A plain store: the limit applies to what the reader types (see `editBioEdited`).
    void setEditBio(const QString& text);
    int editBioCount() const { return m_editBioCount; }
    int bioLimit() const;
    bool editBioCountIsError() const;
    /// An upload is running, this sheet's or an earlier one's: it goes on when the sheet closes.
    bool isUploadingAvatar() const;
    bool isSavingBio() const { return m_isSavingBio; }
    QString editError() const { return m_editError.value_or(QString()); }
    bool hasEditError() const { return m_editError.has_value(); }
    void setEditError(const QString& error);
    void clearEditError() { setEditErrorValue(std::nullopt); }
    QString imageQuality() const { return m_imageQuality; }
    /// "hd" or "standard"; anything else is "standard". Written to the settings on every set.
    void setImageQuality(const QString& quality);
    QString versionText() const;

    /// Opens the editor with the signed-in user's bio (empty when nobody is signed in).
    Q_INVOKABLE void startEditing();
    /// Closes the editor and forgets the draft and the message; a running save or upload goes on.
    Q_INVOKABLE void cancelEditing();
    /// The reader changed the draft: stores it cut to the limit and returns what was stored.
    Q_INVOKABLE QString editBioEdited(const QString& text);
    Q_INVOKABLE void saveBio();
    /// Reads the picked file, prepares it off the GUI thread and uploads it. `crop` is the square
    /// the reader chose, in fractions of the upright picture (empty: the centred square).
    Q_INVOKABLE void chooseAvatar(const QUrl& file, const QRectF& crop = QRectF());
    /// The reader picked a file: the crop dialog is asked for (cropRequested) only when the file
    /// is a picture that can be prepared; anything else reports "Failed to upload avatar." at once.
    Q_INVOKABLE void pickAvatar(const QUrl& file);
    /// The crop dialog could not show the picked picture (its body is damaged): says so, as a
    /// picture that cannot be prepared.
    Q_INVOKABLE void reportUnreadablePicture();
    /// Log Out, confirmed: signs out, unless changes are unsent, when it asks about them first.
    Q_INVOKABLE void confirmLogout();
    /// The answers to the question about unsent changes; both sign out.
    Q_INVOKABLE void logOutKeepingUnsent() { logOut(false); }
    Q_INVOKABLE void logOutDroppingUnsent() { logOut(true); }

    // The asynchronous operations, for the invokables above and for tests.
    QCoro::Task<void> saveBioTask();
    QCoro::Task<void> uploadAvatar(QByteArray imageData, QString fileName, QString mimeType, QByteArray previewData);
    /// Prepares `fileBytes` and uploads the result, through the app's probe, so a sheet closed
    /// meanwhile loses nothing; a picture that cannot be prepared reports "Failed to upload
    /// avatar." and sends nothing.
    QCoro::Task<void> prepareAndUpload(QByteArray fileBytes, std::optional<QRectF> crop);
    QCoro::Task<void> prepareFileAndUpload(QString path, std::optional<QRectF> crop);

Q_SIGNALS:
    void userChanged();
    void avatarPreviewDataChanged();
    void showLogoutConfirmationChanged();
    void showUnsentQuestionChanged();
    void isEditingChanged();
    void editBioChanged();
    void isUploadingAvatarChanged();
    void isSavingBioChanged();
    void editErrorChanged();
    void imageQualityChanged();
    void cropRequested(const QUrl& file);

private:
    void logOut(bool dropUnsent);
    void setEditErrorValue(std::optional<QString> error);
    void setSavingBio(bool saving);
    /// A saved bio whose answer never came: not confirmed yet until the service's user settles it.
    QCoro::Task<void> awaitConfirmation(QString sent, Outbox::Kept kept);
    /// Reads the signed-in user from the service; false when it did not answer.
    QCoro::Task<bool> readUser();

    AuthManager& m_authManager;
    std::shared_ptr<UserServiceProtocol> m_userService;
    UserDefaults& m_defaults;
    AvatarProbe& m_avatarProbe;
    VersionInfo m_version;

    bool m_showLogoutConfirmation = false;
    bool m_showUnsentQuestion = false;
    int m_unsentChanges = 0;
    std::shared_ptr<Outbox> m_outbox;
    bool m_isEditing = false;
    QString m_editBio;
    int m_editBioCount = 0;
    bool m_isSavingBio = false;
    std::optional<QString> m_editError;
    QString m_imageQuality;

    // What a bio save of unknown fate says, in the editor's own error line.
    ActionError m_bioNotice { this, [this] {
        setEditErrorValue(m_bioNotice.isSet() ? std::optional<QString>(m_bioNotice.text()) : std::nullopt);
    } };
    std::optional<User> m_serviceUser; // as the last check read it

    Generation m_generation; // the view model's lifetime
    // Last, so it goes first: its checks and settlements touch the editor.
    UnconfirmedWrites m_unconfirmed { m_bioNotice, [this] { return readUser(); }, {} };

public:
    /// The bio saves of unknown fate and their checks (tests set how the pauses pass).
    UnconfirmedWrites& unconfirmedWrites() { return m_unconfirmed; }
};

} // namespace morvi
