#pragma once

// The library's folder changes (a folder made, renamed or deleted) as the outbox keeps them, and
// what is sent of them when their account starts or signs in.
//
// Nothing kept is sent blindly: the service's folders are read first, and each change, in the
// order made, is taken as held when they show it already (a folder of that name, the folder under
// its new name, the folder gone), as moot when the folder it renames is gone, and otherwise sent
// once. A change the service refuses is dropped; one whose answer does not come stays kept, with
// the changes after it, to be read about again at the next start or sign-in.

#include "MorviKit/Stores/Outbox.h"

#include <QString>

#include <memory>

namespace morvi {

class BookmarkServiceProtocol;

namespace folderoutbox {

/// Every folder change is kept under this subject.
inline const QString subject = QStringLiteral("bookmarkFolders");
// The operations, by the endpoint's names.
inline const QString createFolder = QStringLiteral("createFolder");
inline const QString renameFolder = QStringLiteral("renameFolder");
inline const QString deleteFolder = QStringLiteral("deleteFolder");

/// Sends what the outbox kept of folder changes for the account signed in now and no screen has
/// in hand (see above), only while that account is still the one signed in.
void sendKept(std::shared_ptr<BookmarkServiceProtocol> service, std::shared_ptr<Outbox> outbox);

} // namespace folderoutbox

} // namespace morvi
