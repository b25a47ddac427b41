#pragma once

// The operations of the service. Each case carries its arguments and derives everything the API
// client needs to build the request: method, path, query items, JSON body, whether the bearer
// token goes along and whether the request is signed.
//
// Callers build a case and pass it on, e.g. `client.request<ComicDetailData>(APIEndpoint::
// ComicDetail { comicId })`; every case compares with `==`, so fakes can check what was sent.

#include "MorviKit/Networking/HTTPMethod.h"
#include "MorviKit/Records/Comics.h"
#include "MorviKit/Records/Comments.h"
#include "MorviKit/Records/Engagement.h"
#include "MorviKit/Records/Leaderboards.h"
#include "MorviKit/Records/ReadingHistory.h"
#include "MorviKit/Records/Search.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <utility>
#include <variant>

namespace morvi {

/// Name and value, both unencoded: percent-encoding is the client's job.
using QueryItems = QList<std::pair<QString, QString>>;

/// The bytes of a payload body, or why the payload could not be written.
struct PayloadBytes {
    std::optional<QByteArray> bytes; // absent when the case sends no payload record
    std::optional<QString> error;    // set when the payload cannot be written as JSON (bytes absent)

    bool failed() const { return error.has_value(); }
};

class APIEndpoint {
public:
    // ---- authentication ----
    struct Login {
        QString username;
        QString password;
        bool operator==(const Login&) const = default;
    };
    struct Register {
        QString username;
        QString password;
        QString displayName;
        bool operator==(const Register&) const = default;
    };
    struct RefreshToken {
        QString refreshToken;
        bool operator==(const RefreshToken&) const = default;
    };
    struct Logout {
        QString refreshToken;
        bool operator==(const Logout&) const = default;
    };
    struct ForgotPassword {
        QString username;
        QString recoveryCode;
        QString newPassword;
        bool operator==(const ForgotPassword&) const = default;
    };
    struct ChangePassword {
        QString currentPassword;
        QString newPassword;
        bool operator==(const ChangePassword&) const = default;
    };

    // ---- comics and episodes ----
    struct Comics {
        qint64 pageSize = 0;
        std::optional<QString> pageToken;
        std::optional<ComicSort> sort;
        std::optional<QString> category;
        QStringList tags; // one "tags" item each; empty sends none
        std::optional<QString> creatorId;
        std::optional<QString> author;
        std::optional<QString> translationTeam;
        bool operator==(const Comics&) const = default;
    };
    struct ComicDetail {
        QString comicId;
        bool operator==(const ComicDetail&) const = default;
    };
    struct LikeComic {
        QString comicId;
        bool operator==(const LikeComic&) const = default;
    };
    struct UnlikeComic {
        QString comicId;
        bool operator==(const UnlikeComic&) const = default;
    };
    struct TolimoComic {
        QString comicId;
        bool operator==(const TolimoComic&) const = default;
    };
    struct UntolimoComic {
        QString comicId;
        bool operator==(const UntolimoComic&) const = default;
    };
    struct Episodes {
        QString comicId;
        qint64 pageSize = 0;
        std::optional<QString> pageToken;
        std::optional<QString> sortOrder;
        bool operator==(const Episodes&) const = default;
    };
    struct EpisodeDetail {
        QString episodeId;
        bool operator==(const EpisodeDetail&) const = default;
    };
    struct EpisodeReaderContext {
        QString episodeId;
        qint64 beforeCount = 0;
        qint64 afterCount = 0;
        bool operator==(const EpisodeReaderContext&) const = default;
    };
    struct ComicPages {
        QString episodeId;
        qint64 pageSize = 0;
        std::optional<QString> pageToken;
        bool operator==(const ComicPages&) const = default;
    };

    // ---- search, categories, tags, rankings ----
    struct Search {
        QString query;
        ::morvi::SearchFilters filters;
        std::optional<QString> pageToken;
        bool operator==(const Search&) const = default;
    };
    struct Autocomplete {
        QString query; // sent as "prefix"
        bool operator==(const Autocomplete&) const = default;
    };
    struct SearchFilters {
        std::optional<QString> query;
        bool operator==(const SearchFilters&) const = default;
    };
    struct Categories {
        qint64 pageSize = 0;
        std::optional<QString> pageToken;
        bool operator==(const Categories&) const = default;
    };
    struct Tags {
        qint64 pageSize = 0;
        std::optional<QString> pageToken;
        std::optional<QString> keyword;
        bool operator==(const Tags&) const = default;
    };
    struct Leaderboards {
        TimeWindow window = TimeWindow::last24h;
        bool operator==(const Leaderboards&) const = default;
    };
    struct BookmarkLeaderboards {
        TimeWindow window = TimeWindow::last24h;
        bool operator==(const BookmarkLeaderboards&) const = default;
    };
    struct EngagementEvents {
        EngagementEventsPayload payload;
        bool operator==(const EngagementEvents&) const;
    };

    // ---- reading history, recommendations, users ----
    struct ReadingHistories {
        qint64 pageSize = 0;
        std::optional<QString> pageToken;
        bool operator==(const ReadingHistories&) const = default;
    };
    struct ReadingHistory {
        QString comicId;
        bool operator==(const ReadingHistory&) const = default;
    };
    struct DeleteReadingHistory {
        QString comicId;
        bool operator==(const DeleteReadingHistory&) const = default;
    };
    struct UpsertReadingHistory {
        QString comicId;
        UpsertReadingHistoryPayload payload;
        bool operator==(const UpsertReadingHistory&) const = default;
    };
    struct HomeRecommendations {
        qint64 pageSize = 0;
        std::optional<QString> pageToken;
        bool operator==(const HomeRecommendations&) const = default;
    };
    struct SimilarComics {
        QString comicId;
        qint64 pageSize = 0;
        bool operator==(const SimilarComics&) const = default;
    };
    struct UserProfile {
        QString userId;
        bool operator==(const UserProfile&) const = default;
    };
    struct UpdateBio {
        QString bio;
        bool operator==(const UpdateBio&) const = default;
    };

    // ---- bookmarks and folders ----
    struct CreateBookmark {
        QString comicId;
        std::optional<QString> folderId;
        bool operator==(const CreateBookmark&) const = default;
    };
    struct DeleteBookmark {
        QString comicId;
        bool operator==(const DeleteBookmark&) const = default;
    };
    struct MoveBookmark {
        QString comicId;
        QString toFolderId;
        bool operator==(const MoveBookmark&) const = default;
    };
    struct ListBookmarks {
        std::optional<QString> folderId;
        qint64 pageSize = 0;
        std::optional<QString> pageToken;
        bool operator==(const ListBookmarks&) const = default;
    };
    struct ListFolders {
        qint64 pageSize = 0;
        std::optional<QString> pageToken;
        bool operator==(const ListFolders&) const = default;
    };
    struct CreateFolder {
        QString name;
        bool operator==(const CreateFolder&) const = default;
    };
    struct RenameFolder {
        QString folderId;
        QString name;
        bool operator==(const RenameFolder&) const = default;
    };
    struct DeleteFolder {
        QString folderId;
        bool operator==(const DeleteFolder&) const = default;
    };

    // ---- comments ----
    struct ListComments {
        QString targetType;
        QString targetId;
        qint64 pageSize = 0;
        std::optional<QString> pageToken;
        std::optional<CommentSort> sort;
        bool operator==(const ListComments&) const = default;
    };
    struct CreateComment {
        QString targetType;
        QString targetId;
        QString content;
        std::optional<QString> parentId;
        bool operator==(const CreateComment&) const = default;
    };
    struct DeleteComment {
        QString commentId;
        bool operator==(const DeleteComment&) const = default;
    };
    struct LikeComment {
        QString commentId;
        bool operator==(const LikeComment&) const = default;
    };
    struct UnlikeComment {
        QString commentId;
        bool operator==(const UnlikeComment&) const = default;
    };
    struct ListReplies {
        QString commentId;
        qint64 pageSize = 0;
        std::optional<QString> pageToken;
        std::optional<CommentSort> sort;
        bool operator==(const ListReplies&) const = default;
    };

    // ---- public pages, updates, the signed-in user ----
    struct SharePreview {
        QString comicId;
        bool operator==(const SharePreview&) const = default;
    };
    struct SharePreviewByMorCode {
        QString morCode;
        bool operator==(const SharePreviewByMorCode&) const = default;
    };
    struct CheckAppUpdate {
        QString appCode;
        qint64 buildNumber = 0;
        QString versionName;
        QString deviceIdHash;
        std::optional<QString> channel;
        std::optional<QString> locale;
        bool operator==(const CheckAppUpdate&) const = default;
    };
    struct DeleteAllReadingHistories {
        bool operator==(const DeleteAllReadingHistories&) const = default;
    };
    struct CurrentUser {
        /// Sent instead of the session's token, and never refreshed: a sign-in asks for its user
        /// with the token it has just been given, before that becomes the app's session.
        std::optional<QString> bearerToken;
        bool operator==(const CurrentUser&) const = default;
    };

    using Case = std::variant<Login, Register, RefreshToken, Logout, ForgotPassword, ChangePassword,
        Comics, ComicDetail, LikeComic, UnlikeComic, TolimoComic, UntolimoComic, Episodes,
        EpisodeDetail, EpisodeReaderContext, ComicPages, Search, Autocomplete, SearchFilters,
        Categories, Tags, Leaderboards, BookmarkLeaderboards, EngagementEvents, ReadingHistories,
        ReadingHistory, DeleteReadingHistory, UpsertReadingHistory, HomeRecommendations,
        SimilarComics, UserProfile, UpdateBio, CreateBookmark, DeleteBookmark, MoveBookmark,
        ListBookmarks, ListFolders, CreateFolder, RenameFolder, DeleteFolder, ListComments,
        CreateComment, DeleteComment, LikeComment, UnlikeComment, ListReplies, SharePreview,
        SharePreviewByMorCode, CheckAppUpdate, DeleteAllReadingHistories, CurrentUser>;

    template <typename C>
        requires std::is_constructible_v<Case, C&&>
    APIEndpoint(C&& c) : m_case(std::forward<C>(c)) // NOLINT: a case converts implicitly
    {
    }

    const Case& value() const { return m_case; }

    /// The case's arguments if it is a C, else nullptr.
    template <typename C>
    const C* as() const
    {
        return std::get_if<C>(&m_case);
    }

    HTTPMethod method() const;

    /// Begins with "/"; the arguments are inserted unescaped, so check pathArguments() first.
    QString path() const;

    /// The arguments inserted into path(), in order. A URL is only sound when every one passes
    /// isValidPathArgument.
    QStringList pathArguments() const;

    QueryItems queryItems() const;

    /// The JSON object of the cases that send one; absent (never `{}`) for all others, including
    /// the two that send a payload record through bodyData().
    std::optional<QJsonObject> body() const;

    /// The encoded payload record of `EngagementEvents` and `UpsertReadingHistory`. When the record
    /// cannot be written (a number JSON cannot hold), the result carries the error and no bytes:
    /// the call must fail without sending anything.
    PayloadBytes bodyData() const;

    bool requiresAuth() const;
    bool requiresSignature() const;
    /// The token this one request carries in place of the session's, if it names one.
    std::optional<QString> ownBearerToken() const;

    /// False for an id that would change which resource the path names: empty, "." or "..", or
    /// holding "/", "?", "#", "%", a space or a control character.
    static bool isValidPathArgument(QStringView argument);

    bool operator==(const APIEndpoint&) const = default;

private:
    Case m_case;
};

} // namespace morvi
