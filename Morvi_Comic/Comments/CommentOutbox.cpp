#include "Morvi_Comic/Comments/CommentOutbox.h"

#include "Morvi_Comic/Common/ErrorText.h"

#include "MorviKit/Core/Guard.h"
#include "MorviKit/Services/CommentServiceProtocol.h"

#include <QCoroTask>
#include <QHash>
#include <QStringList>

#include <exception>
#include <optional>
#include <utility>

namespace morvi::commentoutbox {

namespace {

const QString kTargetType = QStringLiteral("comic");
const qint64 kPageSize = 20;

QCoro::Task<void> settleKept(
    std::shared_ptr<CommentServiceProtocol> service, std::shared_ptr<Outbox> outbox, QString account, QString comicId, QStringList ids)
{
    // The newest first: a post that landed, comment or reply, is at the top of its comic's list.
    CommentsListData listed;
    try {
        auto listing = service->listComments(kTargetType, comicId, kPageSize, std::nullopt, CommentSort::mostUpdated);
        listed = co_await std::move(listing);
    } catch (...) {
        co_return; // kept: read about again at the next start or sign-in
    }
    QSet<QString> taken; // each comment listed settles one post only
    for (const Outbox::Write& post : outbox->writesFor(comicId)) {
        // Sent only with the token of the account it was made in; one a screen took in hand since
        // is that screen's.
        if (outbox->account() != account)
            co_return;
        if (!ids.contains(post.id) || outbox->isInHand(post.id))
            continue;
        const QString landed = landedAs(listed.comments, post, account, taken);
        if (landed.isEmpty()) {
            std::exception_ptr failure;
            try {
                const std::optional<QString> parentId
                    = post.replyTo.isEmpty() ? std::nullopt : std::optional<QString>(post.replyTo);
                auto posting = service->createComment(kTargetType, comicId, post.text, parentId);
                (void)co_await std::move(posting);
            } catch (...) {
                failure = std::current_exception();
            }
            // No answer: it and the posts after it wait for the next start or sign-in.
            if (failure && !serviceAnswered(failure))
                co_return;
        } else {
            taken.insert(landed);
        }
        outbox->remove({ account, post.id });
    }
}

} // namespace

QString landedAs(const QList<Comment>& comments, const Outbox::Write& post, const QString& author, const QSet<QString>& taken)
{
    const std::optional<QString> parentId = post.replyTo.isEmpty() ? std::nullopt : std::optional<QString>(post.replyTo);
    const auto matches = [&](const Comment& comment) {
        return comment.content.trimmed() == post.text && comment.parentId == parentId && comment.user.id == author
            && !post.known.contains(comment.id) && !taken.contains(comment.id);
    };
    for (const Comment& comment : comments) {
        if (matches(comment))
            return comment.id;
        for (const Comment& reply : comment.latestReplies.value_or(QList<Comment>())) {
            if (matches(reply))
                return reply.id;
        }
    }
    return {};
}

void sendKept(std::shared_ptr<CommentServiceProtocol> service, std::shared_ptr<Outbox> outbox)
{
    if (!service || !outbox || outbox->account().isEmpty())
        return;
    // By comic, in the order of each comic's first post.
    QStringList comics;
    QHash<QString, QStringList> idsOf;
    for (const Outbox::Write& write : outbox->unattended()) {
        if (write.operation != createComment)
            continue;
        if (!idsOf.contains(write.subject))
            comics.append(write.subject);
        idsOf[write.subject].append(write.id);
    }
    for (const QString& comicId : std::as_const(comics))
        detached(settleKept(service, outbox, outbox->account(), comicId, idsOf.value(comicId)));
}

} // namespace morvi::commentoutbox
