#pragma once

// The comment area: comments with their authors and a preview of their latest replies, a page of
// comments, the results of posting, deleting and liking, and the order of a comment list.

#include "MorviKit/Core/Json.h"
#include "MorviKit/Records/APIResponse.h"
#include "MorviKit/Records/EnumStrings.h"

#include <QList>
#include <QString>

#include <optional>

namespace morvi {

struct CommentUser {
    QString id;
    QString displayName;
    QString username;
    QString bio; // may be empty, never missing
    QString avatarUrl;
    QString createdAt;

    static CommentUser decode(const json::ObjectReader& r);
    bool operator==(const CommentUser&) const = default;
};

/// One comment, top level or a reply; identified by `id`, never compared field by field.
struct Comment {
    QString id;
    QString targetType; // "comic" for comments on a comic
    QString targetId;
    CommentUser user;
    std::optional<QString> parentId; // none on a top-level comment
    QString content;
    QString createdAt;
    QString updatedAt;
    qint64 totalLikes = 0;
    qint64 totalReplies = 0;
    // Absent and empty differ: no preview was sent, or a preview with no replies. Each reply is a
    // full comment and may carry replies of its own.
    std::optional<QList<Comment>> latestReplies;
    bool isLiked = false;
    bool isTolimo = false;
    qint64 totalTolimo = 0;

    static Comment decode(const json::ObjectReader& r);
    bool operator==(const Comment&) const = default;
};

struct CommentsListData {
    QList<Comment> comments;
    std::optional<QString> nextPageToken;
    qint64 totalCount = 0;

    static CommentsListData decode(const json::ObjectReader& r);
    bool operator==(const CommentsListData&) const = default;
};

/// The result of posting: the author by id only, no counters or replies.
struct CreatedCommentData {
    QString id;
    QString targetType;
    QString targetId;
    QString userId;
    std::optional<QString> parentId;
    QString content;
    QString createdAt;
    QString updatedAt;

    static CreatedCommentData decode(const json::ObjectReader& r);
    bool operator==(const CreatedCommentData&) const = default;
};

struct CommentActionData {
    bool success = false;

    static CommentActionData decode(const json::ObjectReader& r);
    bool operator==(const CommentActionData&) const = default;
};

struct CommentLikeData {
    QString commentId;
    bool isLiked = false;
    bool changed = false;
    qint64 stateVersion = 0;

    static CommentLikeData decode(const json::ObjectReader& r);
    bool operator==(const CommentLikeData&) const = default;
};

/// The order of a comment list, sent as the "sort" query value.
enum class CommentSort { mostUpdated, mostLiked };

template <>
struct EnumStrings<CommentSort> {
    static constexpr std::array<std::pair<CommentSort, const char*>, 2> cases { {
        { CommentSort::mostUpdated, "most_updated" },
        { CommentSort::mostLiked, "most_liked" },
    } };
    static constexpr bool listsAllCases = false;
};

inline size_t qHash(CommentSort value, size_t seed = 0) noexcept { return hashByString(value, seed); }

MORVI_EXTERN_PAYLOAD(CommentsListData)
MORVI_EXTERN_PAYLOAD(CommentLikeData)
MORVI_EXTERN_PAYLOAD(CreatedCommentData)
MORVI_EXTERN_PAYLOAD(CommentActionData)

} // namespace morvi
