#pragma once

// The comments and replies a reader posted as the outbox keeps them, and what is sent of them when
// their account starts or signs in.
//
// A post is kept under its comic, with its words, the comment it replies to, and the reader's own
// comments with the same words the list showed before it went (`known`). Nothing kept is posted
// blindly: each comic's list is read first, and a comment of the reader's with those words under
// that target that was not listed before shows the post landed (its answer was lost), so it goes
// from the outbox unsent; otherwise it is posted once. A post the service refuses is dropped; one
// whose answer does not come stays kept, with the posts after it, to be read about again at the
// next start or sign-in.

#include "MorviKit/Records/Comments.h"
#include "MorviKit/Stores/Outbox.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>

namespace morvi {

class CommentServiceProtocol;

namespace commentoutbox {

/// The operation, by the endpoint's name.
inline const QString createComment = QStringLiteral("createComment");

/// The comment in `comments` (or among their latest replies) by `author` with the post's words
/// under its target that is not among the post's `known` ones nor in `taken`; empty when none is.
QString landedAs(const QList<Comment>& comments, const Outbox::Write& post, const QString& author,
    const QSet<QString>& taken = {});

/// Sends what the outbox kept of posts for the account signed in now and no screen has in hand
/// (see above), only while that account is still the one signed in.
void sendKept(std::shared_ptr<CommentServiceProtocol> service, std::shared_ptr<Outbox> outbox);

} // namespace commentoutbox

} // namespace morvi
