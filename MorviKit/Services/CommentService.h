/*
 * Declares the comment service that works through an API client; it keeps no comments or page
 * tokens itself, so a caller must pass the token for each page.
 */
#pragma once

#include "MorviKit/Networking/APIClientProtocol.h"
#include "MorviKit/Services/CommentServiceProtocol.h"

#include <memory>

namespace morvi {

class CommentService final : public CommentServiceProtocol {
public:
    explicit CommentService(std::shared_ptr<APIClientProtocol> apiClient);

    QCoro::Task<CommentsListData> listComments(QString targetType, QString targetId, qint64 pageSize,
        std::optional<QString> pageToken, std::optional<CommentSort> sort) override;
    QCoro::Task<CreatedCommentData> createComment(QString targetType, QString targetId, QString content,
        std::optional<QString> parentId) override;
    QCoro::Task<CommentActionData> deleteComment(QString id) override;
    QCoro::Task<CommentLikeData> likeComment(QString id) override;
    QCoro::Task<CommentLikeData> unlikeComment(QString id) override;
    QCoro::Task<CommentsListData> listReplies(QString commentId, qint64 pageSize, std::optional<QString> pageToken,
        std::optional<CommentSort> sort) override;

private:
    // The only state here. It is shared with the coroutines of running requests, so destroying the
    // service doesn't pull the client from under them.
    std::shared_ptr<APIClientProtocol> m_apiClient;
};

} // namespace morvi
