/*
 * Settles writes the outbox still holds for the account signed in now. sendKept groups the
 * unattended writes by lane and queues one settleKept job for each lane. When its turn comes, a
 * job looks its writes up again, reads the comic's state and lets the last write of the group
 * decide which request, if any, goes out. The account seen by sendKept travels with the job and is
 * compared again at its start and just before sending, because the account can change while a job
 * waits in its lane or for an answer.
 */
#include "Morvi_Comic/ComicDetail/ComicOutbox.h"

#include "Morvi_Comic/Common/ErrorText.h"

#include "MorviKit/Core/Guard.h"
#include "MorviKit/Networking/APIError.h"
#include "MorviKit/Records/Bookmarks.h"
#include "MorviKit/Records/Comics.h"
#include "MorviKit/Services/BookmarkServiceProtocol.h"
#include "MorviKit/Services/ComicServiceProtocol.h"

#include <QHash>
#include <QStringList>

#include <exception>
#include <utility>

namespace morvi::comicoutbox {

bool isReaction(const QString& operation)
{
    return operation == likeComic || operation == unlikeComic || operation == tolimoComic || operation == untolimoComic;
}

bool isBookmarkChange(const QString& operation)
{
    return operation == createBookmark || operation == moveBookmark || operation == deleteBookmark;
}

QString laneOf(const QString& comicId, const QString& operation)
{
    // Whatever is not a reaction falls into the bookmark lane, so sendKept filters out other
    // operations first. For comic "c1", likeComic gives "c1#reactions" and moveBookmark gives
    // "c1#bookmark". sendKept tells the two kinds apart by this ending, so both places must change
    // together.
    return comicId + (isReaction(operation) ? QStringLiteral("#reactions") : QStringLiteral("#bookmark"));
}

QCoro::Task<std::optional<bool>> folderListsComic(
    std::shared_ptr<BookmarkServiceProtocol> service, QString folderId, QString comicId)
{
    const std::optional<QString> folder = folderId;
    const qint64 pageSize = 50;
    std::optional<QString> token;
    try {
        for (;;) {
            auto listing = service->listBookmarks(folder, pageSize, token);
            const BookmarksListData page = co_await std::move(listing);
            for (const Bookmark& bookmark : page.bookmarks) {
                if (bookmark.comicId == comicId)
                    co_return true;
            }
            // An empty page ends the search even when it carries a token, so empty pages cannot
            // keep the loop going. A folder that comes as pages of 50, 50 and 20 bookmarks takes
            // three calls when the comic is on the last page or absent.
            if (!page.nextPageToken || page.bookmarks.isEmpty())
                co_return false;
            token = page.nextPageToken;
        }
    } catch (...) {
    }
    // Reached only after an exception. A failure on a later page also discards what the earlier
    // pages showed, because "not seen so far" is no proof that the comic is absent.
    co_return std::nullopt;
}

namespace {

/// The one request of `operation` on the comic; throws as the service does.
QCoro::Task<void> request(Services services, QString operation, QString comicId, QString folderId)
{
    if (operation == likeComic) {
        auto sending = services.comicService->likeComic(comicId);
        (void)co_await std::move(sending);
    } else if (operation == unlikeComic) {
        auto sending = services.comicService->unlikeComic(comicId);
        (void)co_await std::move(sending);
    } else if (operation == tolimoComic) {
        auto sending = services.comicService->tolimoComic(comicId);
        (void)co_await std::move(sending);
    } else if (operation == untolimoComic) {
        auto sending = services.comicService->untolimoComic(comicId);
        (void)co_await std::move(sending);
    } else if (operation == createBookmark) {
        // An empty folder id means the write named no folder, and the service is then given no
        // folder rather than an empty one.
        const std::optional<QString> folder = folderId.isEmpty() ? std::nullopt : std::optional<QString>(folderId);
        auto sending = services.bookmarkService->createBookmark(comicId, folder);
        (void)co_await std::move(sending);
    } else if (operation == moveBookmark) {
        auto sending = services.bookmarkService->moveBookmark(comicId, folderId);
        (void)co_await std::move(sending);
    } else if (operation == deleteBookmark) {
        auto sending = services.bookmarkService->deleteBookmark(comicId);
        (void)co_await std::move(sending);
    }
}

/// Whether the service's state holds the reaction the write asked for.
bool holdsReaction(const UserState& state, const QString& operation)
{
    if (operation == likeComic)
        return state.isLiked;
    if (operation == unlikeComic)
        return !state.isLiked;
    if (operation == tolimoComic)
        return state.isTolimo;
    // Only untolimoComic is left here, as settleKept asks this for reactions alone.
    return !state.isTolimo;
}

/// One lane's kept writes of one comic (`ids`, its reactions or its bookmark changes): the
/// service's state first, then the one request still needed, if any.
QCoro::Task<void> settleKept(Services services, QString account, QString comicId, QStringList ids, bool reactions)
{
    // A write a screen took in hand since, or one already gone, is not this one's to send.
    QList<Outbox::Write> writes;
    if (services.outbox->account() != account)
        co_return;
    // Matching against `ids` leaves out writes added after sendKept collected them; those stay in
    // the outbox untouched by this job.
    for (const Outbox::Write& each : services.outbox->writesFor(comicId)) {
        if (ids.contains(each.id) && !services.outbox->isInHand(each.id))
            writes.append(each);
    }
    if (writes.isEmpty())
        co_return;
    // Needs the check for an empty list above. After a kept like, unlike and like, only the final
    // like is compared with the service's state.
    const Outbox::Write last = writes.constLast();

    UserState state;
    try {
        auto reading = services.comicService->getComic(comicId);
        state = (co_await std::move(reading)).userState;
    } catch (...) {
        co_return; // kept: read about again at the next start or sign-in
    }

    QString needed; // empty: the service holds the reader's last choice already
    if (reactions) {
        if (!holdsReaction(state, last.operation))
            needed = last.operation;
    } else if (last.operation == deleteBookmark) {
        // A bookmark created and then deleted while nothing could be sent ends here with no
        // request: the service has no bookmark, so `needed` stays empty and both writes are
        // removed.
        if (state.isBookmarked)
            needed = deleteBookmark;
    } else if (!state.isBookmarked) {
        // Covers a kept move too: with no bookmark left to move, one is created in the folder the
        // move named.
        needed = createBookmark;
    } else if (!last.folderId.isEmpty()) {
        auto listing = folderListsComic(services.bookmarkService, last.folderId, comicId);
        const std::optional<bool> listed = co_await std::move(listing);
        // No answer about the folder is not the same as "not listed": the writes stay, and no move
        // is sent on a guess.
        if (!listed)
            co_return;
        if (!*listed)
            needed = moveBookmark;
    }
    if (!needed.isEmpty()) {
        // Sent only with the token of the account it was made in.
        if (services.outbox->account() != account)
            co_return;
        std::exception_ptr failure;
        try {
            auto sending = request(services, needed, comicId, last.folderId);
            co_await std::move(sending);
        } catch (...) {
            failure = std::current_exception();
        }
        // An error that the service itself answered with falls through to the removal below, just
        // like success, so a refused write is not repeated at each start.
        if (failure && !serviceAnswered(failure))
            co_return;
    }
    // The whole group goes, not just the last write. An earlier like left behind would be taken as
    // the reader's last choice next time and undo the unlike just settled.
    for (const Outbox::Write& each : std::as_const(writes))
        services.outbox->remove({ account, each.id });
}

} // namespace

void sendKept(const Services& services)
{
    // The bookmark service may be missing: the loop below then skips bookmark changes, which stay
    // in the outbox, and still handles reactions.
    if (!services.outbox || !services.comicService || !services.lanes)
        return;
    const QString account = services.outbox->account();
    if (account.isEmpty())
        return;
    // By lane, in the order of each lane's first write.
    QStringList lanes;
    // QHash has no order of its own, so `lanes` holds the order. A like, a bookmark and an unlike
    // of "c1" give two lanes, reactions first, with two ids in the reactions lane.
    QHash<QString, QStringList> idsOf;
    QHash<QString, QString> comicOf;
    for (const Outbox::Write& each : services.outbox->unattended()) {
        const bool reaction = isReaction(each.operation);
        if (!reaction && !(isBookmarkChange(each.operation) && services.bookmarkService))
            continue;
        const QString lane = laneOf(each.subject, each.operation);
        if (!idsOf.contains(lane))
            lanes.append(lane);
        idsOf[lane].append(each.id);
        comicOf.insert(lane, each.subject);
    }
    for (const QString& lane : std::as_const(lanes)) {
        const QString comicId = comicOf.value(lane);
        const QStringList ids = idsOf.value(lane);
        const bool reactions = lane.endsWith(QStringLiteral("#reactions"));
        // Captures are copies because the job can start after sendKept has returned. The lambda is
        // no coroutine itself: it hands the values to settleKept, whose by-value parameters
        // outlive the job object that the lane destroys early.
        ComicRequestLanes::Job job = [services, account, comicId, ids, reactions] {
            return settleKept(services, account, comicId, ids, reactions);
        };
        detached(services.lanes->run(lane, std::move(job)));
    }
}

} // namespace morvi::comicoutbox
