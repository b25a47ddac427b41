#pragma once

// The comments of one comic: pages of 20 in most-updated order, a draft posted as a comment or as
// a reply and followed by a fresh first page, and the like and second-reaction state of every
// comment and latest reply, kept here per comment id so that each tap is decided from what the
// reader last did and a failed request puts the display back.
//
// A post is kept in the outbox from the moment it is sent until the service answers it (or the
// service's list settles it): one left unanswered at quit goes at the next start or sign-in
// (CommentOutbox), once. Meanwhile the posts kept by an earlier run (or another screen) are shown
// above the list (keptPosts), marked pending; once the outbox lets one go, the list is read again.

#include "Morvi_Comic/Common/ActionError.h"
#include "Morvi_Comic/Common/UnconfirmedWrites.h"
#include "Morvi_Comic/Common/PageCursor.h"

#include "MorviKit/Core/Guard.h"
#include "MorviKit/Records/Comments.h"
#include "MorviKit/Stores/Outbox.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace morvi {

class CommentServiceProtocol;

class CommentListViewModel final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the comic page with its comment service")
    /// Why the last next page failed ("" when none did): the list's footer shows it with Retry.
    /// The page's token is kept, so Retry or the end of the list coming into view asks again.
    Q_PROPERTY(QString failedPageError READ failedPageError NOTIFY failedPageChanged FINAL)
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged FINAL)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY isLoadingMoreChanged FINAL)
    Q_PROPERTY(bool hasNextPage READ hasNextPage NOTIFY nextPageTokenChanged FINAL)
    Q_PROPERTY(qint64 totalCount READ totalCount NOTIFY totalCountChanged FINAL)
    /// At most maxCommentLength user-perceived characters: a longer text is cut.
    Q_PROPERTY(QString commentText READ commentText WRITE setCommentText NOTIFY commentTextChanged FINAL)
    Q_PROPERTY(int commentLimit READ commentLimit CONSTANT FINAL)
    Q_PROPERTY(bool isSending READ isSending NOTIFY isSendingChanged FINAL)
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged FINAL)
    /// A post whose answer never came: not confirmed yet, and the service's list is asked until it
    /// says whether it landed (see UnconfirmedWrites); the same words are not sent again without
    /// the reader's word.
    Q_PROPERTY(bool postFateUnknown READ postFateUnknown NOTIFY postFateChanged FINAL)
    /// Send was pressed on words whose earlier post is not confirmed yet: the screen asks whether
    /// to send them again (sendAgainAnyway) or keep waiting (keepWaiting).
    Q_PROPERTY(bool askingToResend READ askingToResend NOTIFY askingToResendChanged FINAL)
    Q_PROPERTY(bool isReplying READ isReplying NOTIFY replyingToChanged FINAL)
    Q_PROPERTY(QString replyBarText READ replyBarText NOTIFY replyingToChanged FINAL)
    Q_PROPERTY(QString inputPlaceholder READ inputPlaceholder NOTIFY replyingToChanged FINAL)
    Q_PROPERTY(bool showsPlaceholders READ showsPlaceholders NOTIFY displayStateChanged FINAL)
    Q_PROPERTY(bool showsEmptyState READ showsEmptyState NOTIFY displayStateChanged FINAL)
    Q_PROPERTY(int placeholderCount READ placeholderCount CONSTANT FINAL)
    /// A first page that failed with nothing to show: the error state with Retry.
    Q_PROPERTY(bool showsErrorState READ showsErrorState NOTIFY displayStateChanged FINAL)
    Q_PROPERTY(QString loadError READ loadError NOTIFY displayStateChanged FINAL)
    /// Why the reader's last post or like failed, for the kit's notice; "" when it did not.
    Q_PROPERTY(QString actionError READ actionError NOTIFY actionErrorChanged FINAL)
    /// The reader's posts on this comic that the outbox keeps and this list did not make (an
    /// earlier run's, not sent or not confirmed yet), oldest first: maps with the keys of the
    /// roles, shown pending above the list.
    Q_PROPERTY(QVariantList keptPosts READ keptPosts NOTIFY keptPostsChanged FINAL)

public:
    static constexpr qint64 pageSize = 20;
    /// The longest comment or reply the service takes, in user-perceived characters.
    static constexpr qsizetype maxCommentLength = 2000;
    static constexpr int placeholderRows = 8;

    enum Role {
        CommentIdRole = Qt::UserRole + 1,
        DisplayNameRole,
        HandleRole,
        AvatarUrlRole,
        ContentRole, // as written; CommentTextView adds the links
        CreatedAtRole,
        IsLikedRole,
        LikeCountRole,
        IsTolimoRole,
        TolimoCountRole,
        ReactionBusyRole,
        RepliesLabelRole,
        RepliesRole, // list of maps with the keys of the roles above, for the reply cells
    };

    /// What a cell shows for its like and second reaction.
    struct Reaction {
        bool isLiked = false;
        qint64 likeCount = 0;
        bool isTolimo = false;
        qint64 tolimoCount = 0;

        bool operator==(const Reaction&) const = default;
    };

    /// `currentUserId` names the signed-in reader: a post whose reply was lost counts as done only
    /// when a comment of theirs with the same text and target is on the service.
    CommentListViewModel(QString comicId, std::shared_ptr<CommentServiceProtocol> service,
        std::function<QString()> currentUserId = {}, QObject* parent = nullptr);
    ~CommentListViewModel() override;

    /// Keeps every post until the service confirms it, and shows those kept elsewhere.
    void setOutbox(std::shared_ptr<Outbox> outbox);
    QVariantList keptPosts() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QString& comicId() const { return m_comicId; }
    const QList<Comment>& comments() const { return m_comments; }
    int count() const { return int(m_comments.size()); }
    bool isLoading() const { return m_pages.isLoading(); }
    bool isLoadingMore() const { return m_pages.isLoadingMore(); }
    const std::optional<QString>& nextPageToken() const { return m_pages.nextToken(); }
    bool hasNextPage() const { return m_pages.hasMore(); }
    qint64 totalCount() const { return m_totalCount; }
    const std::optional<Comment>& replyingTo() const { return m_replyingTo; }
    void setReplyingTo(std::optional<Comment> comment);
    const QString& commentText() const { return m_commentText; }
    int commentLimit() const { return int(maxCommentLength); }
    void setCommentText(const QString& text);
    bool isSending() const { return m_isSending; }
    /// The draft without white space and line breaks at both ends is not empty and no post runs;
    /// or a post's fate is unknown, when the button asks the service again.
    bool canSend() const;
    bool postFateUnknown() const { return m_unconfirmed.isPending(); }
    bool askingToResend() const { return m_askingToResend; }
    /// The post checks (tests set how their pauses pass).
    UnconfirmedWrites& unconfirmedWrites() { return m_unconfirmed; }
    bool isReplying() const { return m_replyingTo.has_value(); }
    /// "Replying to @name" while a reply target is set.
    QString replyBarText() const;
    QString inputPlaceholder() const;
    bool showsPlaceholders() const { return m_pages.isLoading() && m_comments.isEmpty(); }
    bool showsEmptyState() const { return !m_pages.isLoading() && m_comments.isEmpty() && m_loadError.isNull(); }
    bool showsErrorState() const { return !m_pages.isLoading() && m_comments.isEmpty() && !m_loadError.isNull(); }
    QString loadError() const { return m_loadError.text(); }
    QString actionError() const { return m_actionError.text(); }
    int placeholderCount() const { return placeholderRows; }

    /// The like and reaction a cell shows for a comment or latest reply; nothing for an id that
    /// is in no loaded comment.
    std::optional<Reaction> reaction(const QString& commentId) const;
    /// A like request for the comment runs: its reaction buttons take no tap meanwhile.
    bool isReactionBusy(const QString& commentId) const { return m_likesInFlight.contains(commentId); }

    // ---- operations ----
    /// The first page, replacing the list. A newer load or a new first page supersedes older ones.
    QCoro::Task<void> load();
    /// The next page, appended; nothing without a token or while a page loads.
    QCoro::Task<void> loadMore();
    /// Posts the trimmed draft (as a reply to the reply target, if any), then reloads. A post
    /// whose answer was lost stays unconfirmed until the service's list settles it; sending the
    /// same words meanwhile only asks the reader (askingToResend).
    QCoro::Task<void> send();
    /// Asks the service's list once whether a post not confirmed yet landed: shown and the draft
    /// cleared when it did; otherwise it stays unconfirmed.
    QCoro::Task<void> checkPost();
    /// Like or unlike, decided from the comment's current state; shown at once, put back on failure.
    QCoro::Task<void> toggleLike(QString commentId);
    /// The second reaction is shown only and nothing is sent; turning it on turns the shown like
    /// off (its count one lower, not below 0), as a cell does on its own.
    QCoro::Task<void> toggleTolimo(QString commentId);

    // ---- what the screen calls ----
    /// Each time the screen is shown, and by pull to refresh; `loadFinished` when it ends.
    Q_INVOKABLE void reload();
    /// A cell came into view: the last one asks for the next page.
    Q_INVOKABLE void rowShown(int row);
    /// The list's end is in view (NextPageTrigger): the next page, when there is one.
    Q_INVOKABLE void requestNextPage();
    Q_INVOKABLE void sendDraft();
    Q_INVOKABLE void checkPostAgain();
    /// The reader's answer to askingToResend: the words go again, or nothing goes.
    Q_INVOKABLE void sendAgainAnyway();
    Q_INVOKABLE void keepWaiting() { setAskingToResend(false); }
    Q_INVOKABLE void like(const QString& commentId);
    Q_INVOKABLE void tolimo(const QString& commentId);
    Q_INVOKABLE void replyTo(int row);
    Q_INVOKABLE void cancelReply() { setReplyingTo(std::nullopt); }
    /// The row showing the comment: its own, or that of the comment it is a shown reply to; -1
    /// when no row shows it.
    Q_INVOKABLE int rowShowing(const QString& commentId) const;
    Q_INVOKABLE void dismissActionError() { m_actionError.clear(); }

    QString failedPageError() const { return m_pages.failedPage().text(); }
    /// The footer's Retry: the failed page again.
    Q_INVOKABLE void retryFailedPage() { (void)loadMore(); }

Q_SIGNALS:
    void failedPageChanged();
    void countChanged();
    void isLoadingChanged();
    void isLoadingMoreChanged();
    void nextPageTokenChanged();
    void totalCountChanged();
    void commentTextChanged();
    void isSendingChanged();
    void canSendChanged();
    void replyingToChanged();
    void displayStateChanged();
    void loadFinished();
    void actionErrorChanged();
    void postFateChanged();
    void askingToResendChanged();
    /// The reader's comment or reply went out and the list has been read again since: the
    /// screen puts the reader on it (in the list when the first page holds it).
    void posted(const QString& commentId);
    void keptPostsChanged();

private:
    /// A post whose answer never came, until the service's list shows whether it landed.
    struct PendingPost {
        QString content;
        std::optional<QString> parentId;
        QSet<QString> listedBefore; // the reader's comments like it that were listed already
        std::exception_ptr failure;
        Outbox::Kept kept; // what the outbox keeps of it
    };
    /// Kept in the outbox before it is sent, in hand; invalid without an outbox.
    Outbox::Kept keep(const QString& content, const std::optional<QString>& parentId, const QSet<QString>& listedBefore);
    void dropKept(const Outbox::Kept& kept);
    /// The posts on this comic the outbox keeps that this list did not make, oldest first.
    QList<Outbox::Write> keptElsewhere() const;
    /// The outbox's writes on this comic came or went: those made elsewhere are shown anew, and
    /// once one is settled the list is read again.
    void keptChanged();
    std::optional<Reaction> listedReaction(const QString& commentId) const;
    QVariantMap cellValues(const Comment& comment) const;
    void setReaction(const QString& commentId, const Reaction& reaction);
    void notifyComment(const QString& commentId);
    void replaceComments(QList<Comment> comments);
    void settleOverrides();
    void appendComments(const QList<Comment>& comments);
    void setTotalCount(qint64 total);
    void setIsSending(bool value);
    void setLoadError(ErrorText error);
    /// Ids of the reader's comments with this text under this target (a comment, or none for the
    /// comic) among those loaded.
    QSet<QString> ownComments(const QString& content, const std::optional<QString>& parentId) const;
    /// The first page, and how its load ended.
    QCoro::Task<PageCursor::Outcome> loadFirstPage();
    /// With the list just loaded: whether a post not found when its fate was settled has landed
    /// since. Shown then, and the draft of those words is done.
    void settleUnconfirmedPost();
    /// Whether the reader's comments with these words under this target include one not listed
    /// in `listedBefore`.
    bool landed(const QString& content, const std::optional<QString>& parentId, const QSet<QString>& listedBefore) const;
    QCoro::Task<void> post(bool evenIfPending);
    /// A post of unknown fate: pending until the service's list settles it.
    QCoro::Task<void> awaitConfirmation(PendingPost post);
    bool pendingPostOf(const QString& content, const std::optional<QString>& parentId) const;
    void setAskingToResend(bool asking);
    /// Loads the first page; true when the service gave it.
    QCoro::Task<bool> readList();

    QString m_comicId;
    std::shared_ptr<CommentServiceProtocol> m_service;

    QList<Comment> m_comments;
    // Loading before the first request goes out: the placeholders show at once.
    PageCursor m_pages { true, { [this] {
                                    Q_EMIT isLoadingChanged();
                                    Q_EMIT displayStateChanged();
                                },
                                   [this] { Q_EMIT isLoadingMoreChanged(); }, [this] { Q_EMIT nextPageTokenChanged(); }, [this] { Q_EMIT failedPageChanged(); } } };
    qint64 m_totalCount = 0;
    std::optional<Comment> m_replyingTo;
    QString m_commentText;
    bool m_isSending = false;
    /// Posts not confirmed yet, by their turn.
    QHash<quint64, PendingPost> m_pendingPosts;
    quint64 m_lastPendingPost = 0;
    bool m_askingToResend = false;
    /// A post whose answer never came and that the service's list did not show when it was
    /// settled: it may still land (a hung service stores it late). Sending the same words again
    /// asks the list first; the post is forgotten once it shows or the words are posted again.
    std::optional<PendingPost> m_unconfirmedPost;
    ErrorText m_loadError;
    std::shared_ptr<Outbox> m_outbox;
    QSet<QString> m_ownKept;              // this list's posts the outbox keeps
    QList<Outbox::Write> m_keptElsewhere; // the rest on this comic, oldest first
    bool m_keeping = false;               // handing a post of its own to the outbox
    std::function<QString()> m_currentUserId;
    ActionError m_actionError { this, [this] { Q_EMIT actionErrorChanged(); } };

    // What the reader did, per comment id, over what the service last sent. Likes the service has
    // confirmed give way to the next first page; a comment whose second reaction the reader
    // touched keeps all it shows, since that reaction (and the like it hid) never reached the
    // service.
    QHash<QString, Reaction> m_overrides;
    QSet<QString> m_tolimoTouched;
    QSet<QString> m_likesInFlight;

    Generation m_lifetime;  // posts and likes: they must only not outlive the model
    // Last, so it goes first: its checks and settlements touch the model.
    UnconfirmedWrites m_unconfirmed { m_actionError, [this] { return readList(); },
        [this] { Q_EMIT postFateChanged(); } };
};

} // namespace morvi
