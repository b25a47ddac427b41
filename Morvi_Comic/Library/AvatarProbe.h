#pragma once

// Waits until a freshly uploaded avatar is really served before the session shows its address.
//
// The file server may answer with the old picture, an error page or nothing for a while after the
// upload. The probe asks for the new address up to six times (waits 0, 0.5, 1, 2, 4, 8 s), each
// time with a fresh "cb" item so no cache answers, and only a 2xx reply of an image type counts.
// The request is plain: no token, API key or cookie goes to the file server.
//
// One probe object lives as long as the app (the container holds it). It also sends the upload
// itself, so the upload and everything after it (the probe, the new address in the session's
// user) go on when the profile sheet closes: an avatar uploaded or confirmed after the sheet
// closed still reaches the session. A newer upload, a sign-out or another
// user signing in makes a running probe's result worthless; it is then dropped. Leaving the
// session (or switching users) also clears the picked picture shown in place of the avatar.
//
// An upload whose answer never came keeps the picked picture, says it is not confirmed yet and is
// settled by the service's user (UnconfirmedWrites): an avatar address other than the one before
// the upload means it landed, and that address is probed; one the service never took takes the
// picture away. Nothing is sent again.
//
// An upload is kept in the outbox (the picture's bytes in the account's own data folder) from the
// moment it is sent until the service answers it or its checks settle it: one left unanswered at
// quit goes at the next start or sign-in (ProfileOutbox).

#include "AvatarImageProcessor.h"
#include "MorviKit/Core/Guard.h"
#include "Morvi_Comic/Common/ActionError.h"
#include "Morvi_Comic/Common/UnconfirmedWrites.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace morvi {

class AuthManager;
class Outbox;
class UserServiceProtocol;

class AvatarProbe final : public QObject {
    Q_OBJECT
public:
    /// One attempt: true when the address serves a picture now.
    using Check = std::function<QCoro::Task<bool>(QUrl url)>;
    using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds wait)>;
    /// Milliseconds since 1970.
    using Clock = std::function<qint64()>;

    static constexpr std::chrono::milliseconds attemptTimeout { 3000 };

    AvatarProbe(AuthManager& authManager, QNetworkAccessManager* network, QObject* parent = nullptr);
    ~AvatarProbe() override;

    /// Where each upload is kept until the service confirms it; none: nothing is kept.
    void setOutbox(std::shared_ptr<Outbox> outbox) { m_outbox = std::move(outbox); }
    void setCheck(Check check) { m_check = std::move(check); }
    void setSleep(Sleep sleep) { m_sleep = std::move(sleep); }
    void setClock(Clock clock) { m_clock = std::move(clock); }

    /// The waits before each attempt.
    static QList<std::chrono::milliseconds> waits();

    /// `url` with every "cb" item replaced by one "cb" = `nowMs` at the end; unchanged when it
    /// does not parse.
    static QString probeUrl(const QString& url, qint64 nowMs);
    /// The app's rule for what it fetches (isFetchableUrl).
    static bool isAcceptedAvatarUrl(const QUrl& url);
    /// A 2xx status and a type beginning with "image/", in any case.
    static bool confirms(int status, const QString& mimeType);

    /// Drops the effect of any running probe. Called before each upload.
    void cancel() { m_generation.invalidate(); }

    /// Starts probing `avatarUrl` for the signed-in user; a newer start or cancel supersedes it.
    void start(const QString& avatarUrl);

    /// The probe itself; `start` runs it without waiting.
    QCoro::Task<void> run(QString avatarUrl);

    /// Shows `previewData` as the signed-in user's avatar at once, uploads the picture and
    /// probes the address the service answers. A newer upload or another session supersedes it;
    /// a failed upload takes the preview away and says so with uploadFailed().
    QCoro::Task<void> upload(std::shared_ptr<UserServiceProtocol> service, QByteArray imageData, QString fileName,
        QString mimeType, QByteArray previewData);
    /// Awaits a picture being prepared, then uploads it as upload() does; nothing of the sheet
    /// that picked it is needed, so a sheet closed meanwhile loses nothing. A picture that could
    /// not be prepared is said with preparationFailed(). A sign-out or another user meanwhile drops
    /// it, as it drops an upload.
    QCoro::Task<void> uploadWhenPrepared(std::shared_ptr<UserServiceProtocol> service,
        QCoro::Task<AvatarResult> preparing);
    /// A picture is being prepared or uploaded.
    bool isUploading() const { return m_uploading || m_preparing > 0; }
    /// Where an upload of unknown fate stands ("Not confirmed yet — checking"), or what became
    /// of it when the service did not take it; empty otherwise.
    const ErrorText& notice() const { return m_notice.error(); }
    /// The uploads of unknown fate and their checks (tests set how the pauses pass).
    UnconfirmedWrites& unconfirmedWrites() { return m_unconfirmed; }

Q_SIGNALS:
    /// After each probe that was still wanted at its end: whether the avatar was confirmed.
    void finished(bool confirmed);
    void uploadingChanged();
    void uploadFailed();
    void preparationFailed();
    void noticeChanged();

private:
    QCoro::Task<bool> checkOverNetwork(QUrl url);
    void sessionChanged();
    void setUploading(bool uploading);
    /// Reads the signed-in user's avatar address from the service; false when it did not answer.
    QCoro::Task<bool> readServiceAvatar();

    AuthManager& m_authManager;
    QPointer<QNetworkAccessManager> m_network;
    Check m_check;
    Sleep m_sleep; // before the generations: a wait still running ends after its tickets
    Clock m_clock;
    QString m_sessionUserId;
    Generation m_generation;
    Generation m_uploads; // the latest upload
    Generation m_lifetime; // only ends with the probe
    bool m_uploading = false;
    int m_preparing = 0;

    std::shared_ptr<Outbox> m_outbox;
    std::shared_ptr<UserServiceProtocol> m_checkedService; // the unconfirmed upload's
    std::optional<QString> m_serviceAvatarUrl;              // as the last check read it
    ActionError m_notice { this, [this] { Q_EMIT noticeChanged(); } };
    // Last, so it goes first: its checks and settlements touch the session and the probe.
    UnconfirmedWrites m_unconfirmed { m_notice, [this] { return readServiceAvatar(); }, {} };
};

} // namespace morvi
