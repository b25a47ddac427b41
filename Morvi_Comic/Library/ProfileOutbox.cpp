#include "Morvi_Comic/Library/ProfileOutbox.h"

#include "Morvi_Comic/Common/ErrorText.h"

#include "MorviKit/Core/Guard.h"
#include "MorviKit/Records/Users.h"
#include "MorviKit/Services/UserServiceProtocol.h"
#include "MorviKit/Session/AuthManager.h"

#include <QCoroTask>
#include <QStringList>

#include <exception>
#include <utility>

namespace morvi::profileoutbox {

namespace {

QCoro::Task<void> settleKept(std::shared_ptr<UserServiceProtocol> service, std::shared_ptr<Outbox> outbox,
    AuthManager* auth, QString account, QStringList ids)
{
    User held;
    try {
        auto reading = service->getCurrentUser();
        held = co_await std::move(reading);
    } catch (...) {
        co_return; // kept: read about again at the next start or sign-in
    }
    // A write a screen took in hand since, or one already gone, is not this one's to send.
    QList<Outbox::Write> writes;
    for (const Outbox::Write& each : outbox->writesFor(subject)) {
        if (ids.contains(each.id) && !outbox->isInHand(each.id))
            writes.append(each);
    }
    if (writes.isEmpty() || outbox->account() != account)
        co_return;
    const QString bio = writes.constLast().text;
    if (held.bio != bio) {
        std::exception_ptr failure;
        try {
            auto saving = service->updateBio(bio);
            (void)co_await std::move(saving);
            held.bio = bio;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure && !serviceAnswered(failure))
            co_return;
    }
    // The signed-in reader's profile shows what the service holds now.
    if (auth->isAuthenticated() && auth->currentUserId() == account && held.id == account)
        auth->updateUser(held);
    for (const Outbox::Write& each : std::as_const(writes))
        outbox->remove({ account, each.id });
}

} // namespace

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
    QStringList ids;
    for (const Outbox::Write& write : outbox->unattended()) {
        if (write.subject == subject && write.operation == updateBio)
            ids.append(write.id);
    }
    if (ids.isEmpty())
        return;
    detached(settleKept(std::move(service), outbox, &auth, outbox->account(), ids));
}

} // namespace morvi::profileoutbox
