#include "Morvi_Comic/Library/ProfileOutbox.h"

#include "Morvi_Comic/Common/ErrorText.h"

#include "MorviKit/Core/Guard.h"
#include "MorviKit/Records/ProfileUpdates.h"
#include "MorviKit/Records/Users.h"
#include "MorviKit/Services/UserServiceProtocol.h"
#include "MorviKit/Session/AuthManager.h"

#include <QCoroTask>
#include <QStringList>

#include <exception>
#include <utility>

namespace morvi::profileoutbox {

namespace {

/// The kept writes of `operation` among `ids` that no screen took in hand since.
QList<Outbox::Write> keptOf(const Outbox& outbox, const QString& operation, const QStringList& ids)
{
    QList<Outbox::Write> writes;
    for (const Outbox::Write& each : outbox.writesFor(subject)) {
        if (each.operation == operation && ids.contains(each.id) && !outbox.isInHand(each.id))
            writes.append(each);
    }
    return writes;
}

/// Brings about the last of `writes` on `held` (the service's user) unless it holds it already;
/// false when the service did not answer.
QCoro::Task<bool> sendLast(std::shared_ptr<UserServiceProtocol> service, std::shared_ptr<Outbox> outbox,
    QList<Outbox::Write> writes, User* held)
{
    const Outbox::Write last = writes.constLast();
    std::exception_ptr failure;
    try {
        if (last.operation == updateBio && held->bio != last.text) {
            auto saving = service->updateBio(last.text);
            (void)co_await std::move(saving);
            held->bio = last.text;
        } else if (last.operation == uploadAvatar && held->avatarUrl == last.known.value(0)) {
            // A picture whose bytes are gone cannot go: it is dropped.
            const std::optional<QByteArray> picture = outbox->bytesOf(last);
            if (picture) {
                auto uploading = service->uploadAvatar(*picture, last.text, last.mediaType);
                held->avatarUrl = (co_await std::move(uploading)).avatarUrl;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    co_return !failure || serviceAnswered(failure);
}

/// The kept writes of one kind (the bio, or the avatar): each kind goes on its own, so an avatar
/// never waits behind a bio.
QCoro::Task<void> settleKept(std::shared_ptr<UserServiceProtocol> service, std::shared_ptr<Outbox> outbox,
    AuthManager* auth, QString account, QStringList ids, QString operation)
{
    User held;
    try {
        auto reading = service->getCurrentUser();
        held = co_await std::move(reading);
    } catch (...) {
        co_return; // kept: read about again at the next start or sign-in
    }
    // A write a screen took in hand since, or one already gone, is not this one's to send; and it
    // is sent only with the token of the account it was made in.
    const QList<Outbox::Write> writes = keptOf(*outbox, operation, ids);
    if (writes.isEmpty() || outbox->account() != account)
        co_return;
    auto sending = sendLast(service, outbox, writes, &held);
    const bool answered = co_await std::move(sending);
    if (!answered)
        co_return;
    // The signed-in reader's profile shows what the service holds now, of this kind only: the
    // other kind may have been settled meanwhile.
    if (auth->isAuthenticated() && auth->currentUserId() == account && auth->currentUser()) {
        User shown = *auth->currentUser();
        if (operation == updateBio)
            shown.bio = held.bio;
        else
            shown.avatarUrl = held.avatarUrl;
        auth->updateUser(shown);
    }
    for (const Outbox::Write& each : writes)
        outbox->remove({ account, each.id });
}

} // namespace

std::optional<QByteArray> keptAvatar(const Outbox& outbox)
{
    const QList<Outbox::Write> writes = outbox.writesFor(subject);
    for (auto it = writes.crbegin(); it != writes.crend(); ++it) {
        if (it->operation == uploadAvatar)
            return outbox.bytesOf(*it);
    }
    return std::nullopt;
}

std::optional<QString> keptBio(const Outbox& outbox)
{
    const QList<Outbox::Write> writes = outbox.writesFor(subject);
    for (auto it = writes.crbegin(); it != writes.crend(); ++it) {
        if (it->operation == updateBio)
            return it->text;
    }
    return std::nullopt;
}

void sendKept(std::shared_ptr<UserServiceProtocol> service, std::shared_ptr<Outbox> outbox, AuthManager& auth)
{
    if (!service || !outbox || outbox->account().isEmpty())
        return;
    for (const QString& operation : { updateBio, uploadAvatar }) {
        QStringList ids;
        for (const Outbox::Write& write : outbox->unattended()) {
            if (write.subject == subject && write.operation == operation)
                ids.append(write.id);
        }
        if (!ids.isEmpty())
            detached(settleKept(service, outbox, &auth, outbox->account(), ids, operation));
    }
}

} // namespace morvi::profileoutbox
