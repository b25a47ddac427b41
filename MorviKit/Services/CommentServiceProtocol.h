/*
 * Declares the awaitable comment operations without tying callers to a network client.
 */
#pragma once

#include "MorviKit/Records/Comments.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace morvi {

// Arguments are taken by value because an implementation may suspend: a reference to a caller's
// temporary could dangle before the coroutine resumes.
class CommentServiceProtocol {
public:
    virtual ~CommentServiceProtocol() = default;

    virtual QCoro::Task<CommentsListData> listComments(QString targetType, QString targetId, qint64 pageSize,
        std::optional<QString> pageToken, std::optional<CommentSort> sort)
        = 0;
    virtual QCoro::Task<CreatedCommentData> createComment(QString targetType, QString targetId, QString content,
        std::optional<QString> parentId)
        = 0;
    virtual QCoro::Task<CommentActionData> deleteComment(QString id) = 0;
    virtual QCoro::Task<CommentLikeData> likeComment(QString id) = 0;
    virtual QCoro::Task<CommentLikeData> unlikeComment(QString id) = 0;
    // Returns the same list type as listComments, so one piece of calling code can handle both
    // results.
    virtual QCoro::Task<CommentsListData> listReplies(QString commentId, qint64 pageSize,
        std::optional<QString> pageToken, std::optional<CommentSort> sort)
        = 0;
};

} // namespace morvi
