#pragma once

// The comic page's writes (a like or tolimo taken or given, a bookmark made, moved or removed)
// as the outbox keeps them, and what is sent of them when their account starts or signs in.
//
// Each comic has two lanes, one for its reactions and one for its bookmark: a bookmark never
// waits for a like, while two likes of one comic leave in the order they were made. What the
// outbox kept for a comic goes in the same lanes, so a write made on the page meanwhile leaves
// after it.
//
// Nothing kept is sent blindly. For each comic, the service's state is read first; the last of
// its kept reactions, and the last of its kept bookmark changes, is what the reader chose in the
// end: when the service holds that already, the writes go from the outbox unsent; otherwise the
// one request that brings it about is sent, once (a bookmark in another folder is moved there, a
// missing one made). A request the service refuses is dropped with its writes; one whose answer
// does not come stays kept, to be read about again at the next start or sign-in.

#include "Morvi_Comic/ComicDetail/ComicRequestLanes.h"
#include "Morvi_Comic/Common/KeptWrites.h"

#include "MorviKit/Stores/Outbox.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace morvi {

class BookmarkServiceProtocol;
class ComicServiceProtocol;

namespace comicoutbox {

// The operations, by the endpoint's names.
inline const QString likeComic = QStringLiteral("likeComic");
inline const QString unlikeComic = QStringLiteral("unlikeComic");
inline const QString tolimoComic = QStringLiteral("tolimoComic");
inline const QString untolimoComic = QStringLiteral("untolimoComic");
using keptwrites::createBookmark;
using keptwrites::deleteBookmark;
using keptwrites::moveBookmark;

bool isReaction(const QString& operation);
bool isBookmarkChange(const QString& operation);
/// The comic's lane for the operation's kind.
QString laneOf(const QString& comicId, const QString& operation);

/// Whether the folder's bookmarks list the comic, page after page; nothing when the service did
/// not answer.
QCoro::Task<std::optional<bool>> folderListsComic(
    std::shared_ptr<BookmarkServiceProtocol> service, QString folderId, QString comicId);

struct Services {
    std::shared_ptr<ComicServiceProtocol> comicService;
    std::shared_ptr<BookmarkServiceProtocol> bookmarkService;
    std::shared_ptr<ComicRequestLanes> lanes;
    std::shared_ptr<Outbox> outbox;
};

/// Sends what the outbox kept for the account signed in now and no screen has in hand (see
/// above); a write goes only while its account is still the one signed in.
void sendKept(const Services& services);

} // namespace comicoutbox

} // namespace morvi
