#include "ProfileViewModel.h"

#include "AvatarImageProcessor.h"
#include "AvatarProbe.h"
#include "BioLimit.h"
#include "ProfileOutbox.h"

#include "MorviKit/Core/UserDefaults.h"
#include "Morvi_Comic/Common/ImageQualitySetting.h"
#include "Morvi_Comic/Common/KeptWrites.h"
#include "MorviKit/Networking/APIError.h"
#include "MorviKit/Services/UserServiceProtocol.h"
#include "MorviKit/Session/AuthManager.h"
#include "MorviKit/Stores/Outbox.h"

#include <QCoreApplication>
#include <QFile>

namespace morvi {

namespace {

// What the editor trims: white space and line breaks at both ends, as a text field would.
QString trimmedBio(const QString& text)
{
    return text.trimmed();
}

} // namespace

ProfileViewModel::ProfileViewModel(AuthManager& authManager, std::shared_ptr<UserServiceProtocol> userService,
    UserDefaults& defaults, AvatarProbe& avatarProbe, VersionInfo version, QObject* parent)
    : QObject(parent)
    , m_authManager(authManager)
    , m_userService(std::move(userService))
    , m_defaults(defaults)
    , m_avatarProbe(avatarProbe)
    , m_version(std::move(version))
{
    m_imageQuality = ImageQualitySetting::read(defaults);
    connect(&authManager, &AuthManager::stateChanged, this, &ProfileViewModel::userChanged);
    connect(&authManager, &AuthManager::currentUserChanged, this, &ProfileViewModel::userChanged);
    connect(&authManager, &AuthManager::avatarPreviewDataChanged, this, &ProfileViewModel::avatarPreviewDataChanged);
    connect(&avatarProbe, &AvatarProbe::uploadingChanged, this, &ProfileViewModel::isUploadingAvatarChanged);
    connect(&avatarProbe, &AvatarProbe::uploadFailed, this,
        [this] { setEditErrorValue(QCoreApplication::translate("Morvi", "Failed to upload avatar.")); });
    // The same words for a picture that could not be prepared: to the reader both are a picture
    // that did not become the avatar.
    connect(&avatarProbe, &AvatarProbe::preparationFailed, this, &ProfileViewModel::reportUnreadablePicture);
    if (!avatarProbe.notice().isNull())
        m_editError = avatarProbe.notice().text();
    // An upload of unknown fate says where it stands in the same line.
    connect(&avatarProbe, &AvatarProbe::noticeChanged, this, [this] {
        const ErrorText& notice = m_avatarProbe.notice();
        setEditErrorValue(notice.isNull() ? std::nullopt : std::optional<QString>(notice.text()));
    });
}

ProfileViewModel::~ProfileViewModel() = default;

bool ProfileViewModel::isUploadingAvatar() const
{
    return m_avatarProbe.isUploading();
}

bool ProfileViewModel::isSignedIn() const { return m_authManager.isAuthenticated(); }
QString ProfileViewModel::displayName() const { return m_authManager.currentUserDisplayName(); }
QString ProfileViewModel::username() const { return m_authManager.currentUserUsername(); }
QString ProfileViewModel::bio() const
{
    const std::optional<QString> kept = m_outbox ? profileoutbox::keptBio(*m_outbox) : std::nullopt;
    return kept.value_or(m_authManager.currentUserBio());
}

bool ProfileViewModel::bioPending() const
{
    return m_outbox && profileoutbox::keptBio(*m_outbox).has_value();
}

void ProfileViewModel::setOutbox(std::shared_ptr<Outbox> outbox)
{
    m_outbox = std::move(outbox);
    if (!m_outbox)
        return;
    connect(m_outbox.get(), &Outbox::changed, this, [this](const QString& subject) {
        if (subject != profileoutbox::subject)
            return;
        Q_EMIT userChanged();
        Q_EMIT avatarPreviewDataChanged();
    });
    Q_EMIT userChanged();
    Q_EMIT avatarPreviewDataChanged();
}
QString ProfileViewModel::avatarUrl() const { return m_authManager.currentUserAvatarUrl(); }
QByteArray ProfileViewModel::avatarPreviewData() const
{
    const QByteArray picked = m_authManager.avatarPreviewBytes();
    if (!picked.isEmpty() || !m_outbox)
        return picked;
    return profileoutbox::keptAvatar(*m_outbox).value_or(QByteArray());
}

bool ProfileViewModel::avatarPending() const
{
    return m_outbox && m_authManager.avatarPreviewBytes().isEmpty() && profileoutbox::keptAvatar(*m_outbox).has_value();
}

void ProfileViewModel::setShowLogoutConfirmation(bool show)
{
    if (m_showLogoutConfirmation == show)
        return;
    m_showLogoutConfirmation = show;
    Q_EMIT showLogoutConfirmationChanged();
}

void ProfileViewModel::setIsEditing(bool editing)
{
    if (m_isEditing == editing)
        return;
    m_isEditing = editing;
    Q_EMIT isEditingChanged();
}

void ProfileViewModel::setEditBio(const QString& text)
{
    if (m_editBio == text)
        return;
    m_editBio = text;
    m_editBioCount = int(bio::characterCount(text));
    Q_EMIT editBioChanged();
}

int ProfileViewModel::bioLimit() const
{
    return int(bio::maxCharacters);
}

bool ProfileViewModel::editBioCountIsError() const
{
    return m_editBioCount >= bio::warningFrom;
}

void ProfileViewModel::setEditError(const QString& error)
{
    setEditErrorValue(error);
}

void ProfileViewModel::setEditErrorValue(std::optional<QString> error)
{
    if (m_editError == error)
        return;
    m_editError = std::move(error);
    Q_EMIT editErrorChanged();
}

void ProfileViewModel::setSavingBio(bool saving)
{
    if (m_isSavingBio == saving)
        return;
    m_isSavingBio = saving;
    Q_EMIT isSavingBioChanged();
}

void ProfileViewModel::setImageQuality(const QString& quality)
{
    const QString value = quality == QLatin1String("hd") ? QStringLiteral("hd") : QStringLiteral("standard");
    if (m_imageQuality != value) {
        m_imageQuality = value;
        Q_EMIT imageQualityChanged();
    }
    ImageQualitySetting::write(m_defaults, m_imageQuality);
}

QString ProfileViewModel::versionText() const
{
    const QString version = m_version.version.isEmpty() ? QStringLiteral("?") : m_version.version;
    const QString build = m_version.build.isEmpty() ? QStringLiteral("?") : m_version.build;
    return QCoreApplication::translate("Morvi", "v%1 (%2)").arg(version, build);
}

void ProfileViewModel::startEditing()
{
    setIsEditing(true);
    setEditBio(m_authManager.isAuthenticated() ? bio() : QString());
    clearEditError();
}

void ProfileViewModel::cancelEditing()
{
    setIsEditing(false);
    setEditBio(QString());
    clearEditError();
}

QString ProfileViewModel::editBioEdited(const QString& text)
{
    setEditBio(bio::limited(text));
    return m_editBio;
}

void ProfileViewModel::saveBio()
{
    [](ProfileViewModel* self) -> QCoro::Task<void> { co_await self->saveBioTask(); }(this);
}

QCoro::Task<void> ProfileViewModel::saveBioTask()
{
    if (!m_userService)
        co_return;
    const QString sent = trimmedBio(m_editBio);
    if (sent.isEmpty()) {
        setEditErrorValue(QCoreApplication::translate("Morvi", "Bio cannot be empty."));
        co_return;
    }
    auto ticket = m_generation.current();
    setSavingBio(true);
    clearEditError();

    // Kept before it goes: a quit while it is on its way loses nothing.
    Outbox::Kept kept;
    if (m_outbox)
        kept = m_outbox->add({ profileoutbox::updateBio, profileoutbox::subject, {}, sent, {} });
    bool answerLost = false;
    try {
        auto saving = m_userService->updateBio(sent);
        auto updating = keptwrites::leavingOutboxWhenAnswered(m_userService, std::move(saving), m_outbox, kept);
        auto updated = co_await guarded(ticket, std::move(updating));
        if (!updated)
            co_return;
    } catch (const APIError& error) {
        setSavingBio(false);
        answerLost = error.kind() == APIError::Kind::NetworkError;
        if (!answerLost) {
            // A refusal says why (the service's own words, under the app's): the reader can mend
            // the text rather than try the same again.
            QString message = QCoreApplication::translate("Morvi", "Failed to update bio.");
            if (error.kind() == APIError::Kind::BadRequest && !error.text().trimmed().isEmpty())
                message += QLatin1Char('\n') + error.text().trimmed();
            setEditErrorValue(std::move(message));
            co_return;
        }
    }
    if (answerLost) {
        // Perhaps saved, the answer lost: the service's user settles it; nothing is sent again.
        auto confirming = awaitConfirmation(sent, kept);
        co_await guarded(ticket, std::move(confirming));
        co_return;
    }

    std::optional<User> fetched;
    try {
        auto fetching = m_userService->getCurrentUser();
        auto user = co_await guarded(ticket, std::move(fetching));
        if (!user)
            co_return;
        fetched = std::move(*user);
    } catch (const APIError&) {
        // The bio is saved; only the fresh copy of the user is missing. The session's user takes
        // the text that was sent, so the screen shows what the service now holds.
        if (const std::optional<User>& current = m_authManager.currentUser()) {
            User user = *current;
            user.bio = sent;
            fetched = std::move(user);
        }
    }
    if (fetched)
        m_authManager.updateUser(*fetched);
    setIsEditing(false);
    setSavingBio(false);
}

QCoro::Task<void> ProfileViewModel::awaitConfirmation(QString sent, Outbox::Kept kept)
{
    auto ticket = m_generation.current();
    auto adding = m_unconfirmed.add({ [this, sent] { return m_serviceUser && m_serviceUser->bio == sent; },
        [this, kept](bool held) {
            if (m_outbox)
                m_outbox->remove(kept);
            if (!held)
                return; // the draft stays for another try
            m_authManager.updateUser(*m_serviceUser);
            setIsEditing(false);
        },
        {} });
    co_await guarded(ticket, std::move(adding));
}

QCoro::Task<bool> ProfileViewModel::readUser()
{
    auto ticket = m_generation.current();
    try {
        auto fetching = m_userService->getCurrentUser();
        auto user = co_await guarded(ticket, std::move(fetching));
        if (!user)
            co_return false;
        m_serviceUser = std::move(*user);
    } catch (...) {
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> ProfileViewModel::uploadAvatar(QByteArray imageData, QString fileName, QString mimeType,
    QByteArray previewData)
{
    if (!m_userService)
        co_return;
    clearEditError();
    // The app's probe sends it and sees it through: closing the sheet loses nothing. Nothing of
    // this view model is touched after the wait.
    auto uploading = m_avatarProbe.upload(m_userService, std::move(imageData), std::move(fileName), std::move(mimeType),
        std::move(previewData));
    co_await std::move(uploading);
}

QCoro::Task<void> ProfileViewModel::prepareAndUpload(QByteArray fileBytes, std::optional<QRectF> crop)
{
    clearEditError();
    // Prepared and uploaded by the app's probe: a sheet closed meanwhile loses nothing.
    auto preparing = AvatarImageProcessor::processInBackground(std::move(fileBytes), crop);
    return m_avatarProbe.uploadWhenPrepared(m_userService, std::move(preparing));
}

QCoro::Task<void> ProfileViewModel::prepareFileAndUpload(QString path, std::optional<QRectF> crop)
{
    clearEditError();
    auto preparing = AvatarImageProcessor::processFileInBackground(std::move(path), crop);
    return m_avatarProbe.uploadWhenPrepared(m_userService, std::move(preparing));
}

void ProfileViewModel::reportUnreadablePicture()
{
    setEditErrorValue(QCoreApplication::translate("Morvi", "Failed to upload avatar."));
}

void ProfileViewModel::chooseAvatar(const QUrl& file, const QRectF& crop)
{
    std::optional<QRectF> chosen;
    if (crop.isValid() && !crop.isEmpty())
        chosen = crop;
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
    [](ProfileViewModel* self, QString path, std::optional<QRectF> chosen) -> QCoro::Task<void> {
        co_await self->prepareFileAndUpload(std::move(path), chosen);
    }(this, path, chosen);
}

void ProfileViewModel::pickAvatar(const QUrl& file)
{
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
    QFile picked(path);
    // The header is all the crop dialog needs to know the picture exists; a picture cut short is
    // refused when it is prepared.
    constexpr qint64 headBytes = 4 * 1024 * 1024;
    const bool preparable = picked.open(QIODevice::ReadOnly) && picked.size() <= AvatarImageProcessor::maxFileBytes
        && AvatarImageProcessor::looksPreparable(picked.read(headBytes));
    if (!preparable) {
        reportUnreadablePicture();
        return;
    }
    clearEditError();
    Q_EMIT cropRequested(file);
}

void ProfileViewModel::setShowUnsentQuestion(bool show)
{
    if (m_showUnsentQuestion == show)
        return;
    m_showUnsentQuestion = show;
    Q_EMIT showUnsentQuestionChanged();
}

void ProfileViewModel::confirmLogout()
{
    setShowLogoutConfirmation(false);
    const qsizetype unsent = m_outbox ? m_outbox->writes().size() : 0;
    if (unsent > 0) {
        // Signing out would leave them behind unasked: they are the reader's to keep or drop.
        m_unsentChanges = int(unsent);
        setShowUnsentQuestion(true);
        return;
    }
    logOut(false);
}

void ProfileViewModel::logOut(bool dropUnsent)
{
    setShowUnsentQuestion(false);
    // Kept, they stay on the device under the account, and go at its next sign-in.
    if (dropUnsent && m_outbox)
        m_outbox->dropAll();
    // Not tied to the sheet: the sign-out goes on while the interface is taken down.
    [](AuthManager* auth) -> QCoro::Task<void> { co_await auth->logout(); }(&m_authManager);
}

} // namespace morvi
