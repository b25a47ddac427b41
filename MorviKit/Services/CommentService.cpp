/*
 * Maps comment operations to endpoints and returns the task that services::send starts for each.
 * The methods are plain functions, not coroutines: they copy the client and move their arguments
 * before returning, so a running request doesn't refer back to this object.
 */
#include "MorviKit/Services/CommentService.h"

#include "MorviKit/Services/ServiceRequest.h"

namespace morvi {

CommentService::CommentService(std::shared_ptr<APIClientProtocol> apiClient)
    : m_apiClient(std::move(apiClient))
{
    // A null client is a caller's mistake, caught here in debug builds instead of at the first
    // request.
    Q_ASSERT(m_apiClient);
}

QCoro::Task<CommentsListData> CommentService::listComments(QString targetType, QString targetId, qint64 pageSize,
    std::optional<QString> pageToken, std::optional<CommentSort> sort)
{
    // The endpoint is filled by position, and the first two values are both strings: swapping them
    // would still compile.
    return services::send<CommentsListData>(m_apiClient,
        APIEndpoint::ListComments { std::move(targetType), std::move(targetId), pageSize, std::move(pageToken), sort });
}

QCoro::Task<CreatedCommentData> CommentService::createComment(QString targetType, QString targetId, QString content,
    std::optional<QString> parentId)
{
    return services::send<CreatedCommentData>(m_apiClient,
        APIEndpoint::CreateComment { std::move(targetType), std::move(targetId), std::move(content),
            std::move(parentId) });
}

QCoro::Task<CommentActionData> CommentService::deleteComment(QString id)
{
    return services::send<CommentActionData>(m_apiClient, APIEndpoint::DeleteComment { std::move(id) });
}

QCoro::Task<CommentLikeData> CommentService::likeComment(QString id)
{
    return services::send<CommentLikeData>(m_apiClient, APIEndpoint::LikeComment { std::move(id) });
}

QCoro::Task<CommentLikeData> CommentService::unlikeComment(QString id)
{
    // Liking and unliking decode to the same type, so only the endpoint tells the two apart.
    return services::send<CommentLikeData>(m_apiClient, APIEndpoint::UnlikeComment { std::move(id) });
}

QCoro::Task<CommentsListData> CommentService::listReplies(QString commentId, qint64 pageSize,
    std::optional<QString> pageToken, std::optional<CommentSort> sort)
{
    // Replies are found by comment id alone, without a target type, yet decode to the same list
    // type as listComments.
    return services::send<CommentsListData>(m_apiClient,
        APIEndpoint::ListReplies { std::move(commentId), pageSize, std::move(pageToken), sort });
}

} // namespace morvi
