/*
 * Builds the comment records from JSON objects, reading members by name through the reader passed
 * in. A page decodes a list of comments, a comment decodes its author, and the reply preview leads
 * back into the same comment decoder, so a whole thread comes out of one call. The decoders share
 * no state and return fresh values.
 */
#include "MorviKit/Records/Comments.h"

namespace morvi {

CommentUser CommentUser::decode(const json::ObjectReader& r)
{
    CommentUser out;
    out.id = r.required<QString>("id");
    out.displayName = r.required<QString>("displayName");
    out.username = r.required<QString>("username");
    out.bio = r.required<QString>("bio");
    out.avatarUrl = r.required<QString>("avatarUrl");
    out.createdAt = r.required<QString>("createdAt");
    return out;
}

// Recursive through `latestReplies`: the descent ends at a comment whose preview is absent or
// empty. A comment with two replies that carry no preview takes three calls, one for itself and
// one for each reply.
Comment Comment::decode(const json::ObjectReader& r)
{
    Comment out;
    out.id = r.required<QString>("id");
    out.targetType = r.required<QString>("targetType");
    out.targetId = r.required<QString>("targetId");
    out.user = r.required<CommentUser>("user");
    out.parentId = r.optional<QString>("parentId");
    out.content = r.required<QString>("content");
    out.createdAt = r.required<QString>("createdAt");
    out.updatedAt = r.required<QString>("updatedAt");
    out.totalLikes = r.required<qint64>("totalLikes");
    out.totalReplies = r.required<qint64>("totalReplies");
    out.latestReplies = r.optional<QList<Comment>>("latestReplies");
    out.isLiked = r.required<bool>("isLiked");
    out.isTolimo = r.required<bool>("isTolimo");
    out.totalTolimo = r.required<qint64>("totalTolimo");
    return out;
}

CommentsListData CommentsListData::decode(const json::ObjectReader& r)
{
    CommentsListData out;
    out.comments = r.required<QList<Comment>>("comments");
    out.nextPageToken = r.optional<QString>("nextPageToken");
    out.totalCount = r.required<qint64>("totalCount");
    return out;
}

// Comment::decode cannot read this object, because it requires a nested `user` and the counters,
// while here the author is just `userId`.
CreatedCommentData CreatedCommentData::decode(const json::ObjectReader& r)
{
    CreatedCommentData out;
    out.id = r.required<QString>("id");
    out.targetType = r.required<QString>("targetType");
    out.targetId = r.required<QString>("targetId");
    out.userId = r.required<QString>("userId");
    out.parentId = r.optional<QString>("parentId");
    out.content = r.required<QString>("content");
    out.createdAt = r.required<QString>("createdAt");
    out.updatedAt = r.required<QString>("updatedAt");
    return out;
}

CommentActionData CommentActionData::decode(const json::ObjectReader& r)
{
    CommentActionData out;
    out.success = r.required<bool>("success");
    return out;
}

CommentLikeData CommentLikeData::decode(const json::ObjectReader& r)
{
    CommentLikeData out;
    out.commentId = r.required<QString>("commentId");
    out.isLiked = r.required<bool>("isLiked");
    out.changed = r.required<bool>("changed");
    out.stateVersion = r.required<qint64>("stateVersion");
    return out;
}

// These names match the MORVI_EXTERN_PAYLOAD lines in Comments.h; keep both lists in step. Comment
// and CommentUser are in neither, being read as parts of other records.
MORVI_INSTANTIATE_PAYLOAD(CommentsListData)
MORVI_INSTANTIATE_PAYLOAD(CommentLikeData)
MORVI_INSTANTIATE_PAYLOAD(CreatedCommentData)
MORVI_INSTANTIATE_PAYLOAD(CommentActionData)

} // namespace morvi
