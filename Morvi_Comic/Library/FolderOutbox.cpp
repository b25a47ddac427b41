#include "Morvi_Comic/Library/FolderOutbox.h"

#include "Morvi_Comic/Common/ErrorText.h"

#include "MorviKit/Core/Guard.h"
#include "MorviKit/Networking/APIError.h"
#include "MorviKit/Records/Bookmarks.h"
#include "MorviKit/Services/BookmarkServiceProtocol.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

#include <exception>
#include <optional>
#include <utility>

namespace morvi::folderoutbox {

namespace {

/// Every folder the service holds, page after page; nothing when it did not answer.
QCoro::Task<std::optional<QList<BookmarkFolder>>> allFolders(std::shared_ptr<BookmarkServiceProtocol> service)
{
    const qint64 pageSize = 50;
    std::optional<QString> token;
    QList<BookmarkFolder> folders;
    try {
        for (;;) {
            auto listing = service->listFolders(pageSize, token);
            const FoldersListData page = co_await std::move(listing);
            folders.append(page.folders);
            if (!page.nextPageToken || page.folders.isEmpty())
                break;
            token = page.nextPageToken;
        }
    } catch (...) {
        co_return std::nullopt;
    }
    co_return folders;
}

qsizetype indexOf(const QList<BookmarkFolder>& folders, const QString& folderId)
{
    for (qsizetype i = 0; i < folders.size(); ++i) {
        if (folders.at(i).id == folderId)
            return i;
    }
    return -1;
}

bool hasNamed(const QList<BookmarkFolder>& folders, const QString& name)
{
    for (const BookmarkFolder& folder : folders) {
        if (!folder.isDefault && folder.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

/// Sends one change; throws as the service does. A folder made joins `folders`.
QCoro::Task<void> request(std::shared_ptr<BookmarkServiceProtocol> service, Outbox::Write write,
    QList<BookmarkFolder>* folders)
{
    if (write.operation == createFolder) {
        auto sending = service->createFolder(write.text);
        BookmarkFolder made = co_await std::move(sending);
        folders->append(std::move(made));
    } else if (write.operation == renameFolder) {
        auto sending = service->renameFolder(write.folderId, write.text);
        (void)co_await std::move(sending);
    } else if (write.operation == deleteFolder) {
        auto sending = service->deleteFolder(write.folderId);
        (void)co_await std::move(sending);
    }
}

QCoro::Task<void> settleKept(
    std::shared_ptr<BookmarkServiceProtocol> service, std::shared_ptr<Outbox> outbox, QString account, QStringList ids)
{
    auto reading = allFolders(service);
    std::optional<QList<BookmarkFolder>> folders = co_await std::move(reading);
    if (!folders)
        co_return; // kept: read about again at the next start or sign-in
    const QList<Outbox::Write> kept = outbox->writesFor(subject);
    for (const Outbox::Write& write : kept) {
        // Sent only with the token of the account it was made in; one a screen took in hand since
        // is that screen's.
        if (outbox->account() != account)
            co_return;
        if (!ids.contains(write.id) || outbox->isInHand(write.id))
            continue;
        const qsizetype at = indexOf(*folders, write.folderId);
        bool needed = false;
        if (write.operation == createFolder)
            needed = !hasNamed(*folders, write.text);
        else if (write.operation == renameFolder)
            needed = at >= 0 && folders->at(at).name != write.text;
        else if (write.operation == deleteFolder)
            needed = at >= 0;
        if (needed) {
            std::exception_ptr failure;
            try {
                auto sending = request(service, write, &*folders);
                co_await std::move(sending);
            } catch (...) {
                failure = std::current_exception();
            }
            // No answer: it and the changes after it wait for the next start or sign-in.
            if (failure && !serviceAnswered(failure))
                co_return;
        }
        // What the folders look like after it, for the changes that follow.
        if (at >= 0 && write.operation == renameFolder)
            (*folders)[at].name = write.text;
        else if (at >= 0 && write.operation == deleteFolder)
            folders->removeAt(at);
        outbox->remove({ account, write.id });
    }
}

} // namespace

void sendKept(std::shared_ptr<BookmarkServiceProtocol> service, std::shared_ptr<Outbox> outbox)
{
    if (!service || !outbox || outbox->account().isEmpty())
        return;
    QStringList ids;
    for (const Outbox::Write& write : outbox->unattended()) {
        if (write.subject == subject)
            ids.append(write.id);
    }
    if (ids.isEmpty())
        return;
    detached(settleKept(std::move(service), outbox, outbox->account(), ids));
}

} // namespace morvi::folderoutbox
