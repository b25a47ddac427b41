#include "CommentListViewModel.h"

#include "Morvi_Comic/Comments/CommentOutbox.h"
#include "Morvi_Comic/Common/CommentCellRules.h"
#include "Morvi_Comic/Common/KeptWrites.h"

#include "Morvi_Comic/Common/ErrorText.h"

#include "MorviKit/Networking/APIError.h"
#include "MorviKit/Services/CommentServiceProtocol.h"
#include "MorviUI/GraphemeText.h"

#include <QCoreApplication>

#include <algorithm>

#include <utility>

namespace morvi {

namespace {

const QString kTargetType = QStringLiteral("comic");

const Comment* findComment(const QList<Comment>& comments, const QString& id)
{
    for (const Comment& comment : comments) {
        if (comment.id == id)
            return &comment;
    }
    for (const Comment& comment : comments) {
        if (!comment.latestReplies)
            continue;
        for (const Comment& reply : *comment.latestReplies) {
            if (reply.id == id)
                return &reply;
        }
    }
    return nullptr;
}

} // namespace

CommentListViewModel::CommentListViewModel(QString comicId, std::shared_ptr<CommentServiceProtocol> service,
    std::function<QString()> currentUserId, QObject* parent)
    : QAbstractListModel(parent)
    , m_comicId(std::move(comicId))
    , m_service(std::move(service))
    , m_currentUserId(std::move(currentUserId))
{
    // The error state's text is worded when shown.
    connect(LanguageChangeNotifier::instance(), &LanguageChangeNotifier::languageChanged, this, [this] {
        if (!m_loadError.isNull())
            Q_EMIT displayStateChanged();
    });
}

CommentListViewModel::~CommentListViewModel() = default;

// ---- the outbox ----

void CommentListViewModel::setOutbox(std::shared_ptr<Outbox> outbox)
{
    m_outbox = std::move(outbox);
    if (!m_outbox)
        return;
    connect(m_outbox.get(), &Outbox::changed, this, [this](const QString& subject) {
        if (subject == m_comicId)
            keptChanged();
    });
    m_keptElsewhere = keptElsewhere();
    Q_EMIT keptPostsChanged();
}

Outbox::Kept CommentListViewModel::keep(
    const QString& content, const std::optional<QString>& parentId, const QSet<QString>& listedBefore)
{
    if (!m_outbox)
        return {};
    Outbox::Write write { commentoutbox::createComment, m_comicId, {}, content, {} };
    write.replyTo = parentId.value_or(QString());
    write.known = QStringList(listedBefore.cbegin(), listedBefore.cend());
    m_keeping = true;
    const Outbox::Kept kept = m_outbox->add(std::move(write));
    m_keeping = false;
    m_ownKept.insert(kept.id);
    return kept;
}

void CommentListViewModel::dropKept(const Outbox::Kept& kept)
{
    m_ownKept.remove(kept.id);
    if (m_outbox)
        m_outbox->remove(kept);
}

QList<Outbox::Write> CommentListViewModel::keptElsewhere() const
{
    if (!m_outbox)
        return {};
    return keptwrites::keptElsewhere(m_outbox->writesFor(m_comicId), m_ownKept,
        [](const Outbox::Write& write) { return write.operation == commentoutbox::createComment; });
}

void CommentListViewModel::keptChanged()
{
    if (m_keeping)
        return;
    const QList<Outbox::Write> now = keptElsewhere();
    if (now == m_keptElsewhere)
        return;
    const bool settled = keptwrites::anyLetGo(m_keptElsewhere, now);
    m_keptElsewhere = now;
    Q_EMIT keptPostsChanged();
    // One went: the list shows it where the service holds it.
    if (settled)
        reload();
}

QVariantList CommentListViewModel::keptPosts() const
{
    QVariantList posts;
    for (const Outbox::Write& write : m_keptElsewhere) {
        posts.append(QVariantMap {
            { QStringLiteral("commentId"), QStringLiteral("kept:") + write.id },
            { QStringLiteral("displayName"), QCoreApplication::translate("Morvi", "You") },
            { QStringLiteral("handle"), QString() },
            { QStringLiteral("avatarUrl"), QString() },
            { QStringLiteral("content"), write.text },
            { QStringLiteral("createdAt"), write.madeAt },
            { QStringLiteral("isLiked"), false },
            { QStringLiteral("likeCount"), 0 },
            { QStringLiteral("isTolimo"), false },
            { QStringLiteral("tolimoCount"), 0 },
            { QStringLiteral("reactionBusy"), false },
            { QStringLiteral("repliesLabel"), QString() },
            { QStringLiteral("replies"), QVariantList() },
        });
    }
    return posts;
}

// ---- list model ----

int CommentListViewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_comments.size());
}

QVariantMap CommentListViewModel::cellValues(const Comment& comment) const
{
    const Reaction shown = reaction(comment.id).value_or(Reaction {});
    return {
        { QStringLiteral("commentId"), comment.id },
        { QStringLiteral("displayName"), comment.user.displayName },
        { QStringLiteral("handle"), handleText(comment.user.username) },
        { QStringLiteral("avatarUrl"), comment.user.avatarUrl },
        { QStringLiteral("content"), comment.content },
        { QStringLiteral("createdAt"), comment.createdAt },
        { QStringLiteral("isLiked"), shown.isLiked },
        { QStringLiteral("likeCount"), shown.likeCount },
        { QStringLiteral("isTolimo"), shown.isTolimo },
        { QStringLiteral("tolimoCount"), shown.tolimoCount },
        { QStringLiteral("reactionBusy"), isReactionBusy(comment.id) },
    };
}

QVariant CommentListViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_comments.size())
        return {};
    const Comment& comment = m_comments.at(index.row());
    const auto shown = [&] { return reaction(comment.id).value_or(Reaction {}); };
    switch (role) {
    case CommentIdRole: return comment.id;
    case DisplayNameRole: return comment.user.displayName;
    case HandleRole: return handleText(comment.user.username);
    case AvatarUrlRole: return comment.user.avatarUrl;
    case ContentRole: return comment.content;
    case CreatedAtRole: return comment.createdAt;
    case IsLikedRole: return shown().isLiked;
    case LikeCountRole: return shown().likeCount;
    case IsTolimoRole: return shown().isTolimo;
    case TolimoCountRole: return shown().tolimoCount;
    case ReactionBusyRole: return isReactionBusy(comment.id);
    case RepliesLabelRole: return repliesSection(comment).label;
    case RepliesRole: {
        QVariantList replies;
        const qsizetype shownReplies = repliesSection(comment).shownReplies;
        for (qsizetype i = 0; i < shownReplies; ++i)
            replies.append(cellValues(comment.latestReplies->at(i)));
        return replies;
    }
    default: return {};
    }
}

QHash<int, QByteArray> CommentListViewModel::roleNames() const
{
    return {
        { CommentIdRole, "commentId" },
        { DisplayNameRole, "displayName" },
        { HandleRole, "handle" },
        { AvatarUrlRole, "avatarUrl" },
        { ContentRole, "content" },
        { CreatedAtRole, "createdAt" },
        { IsLikedRole, "isLiked" },
        { LikeCountRole, "likeCount" },
        { IsTolimoRole, "isTolimo" },
        { TolimoCountRole, "tolimoCount" },
        { ReactionBusyRole, "reactionBusy" },
        { RepliesLabelRole, "repliesLabel" },
        { RepliesRole, "replies" },
    };
}

// ---- state ----

void CommentListViewModel::setReplyingTo(std::optional<Comment> comment)
{
    m_replyingTo = std::move(comment);
    Q_EMIT replyingToChanged();
}

void CommentListViewModel::setCommentText(const QString& text)
{
    // What the service takes, in user-perceived characters as the service counts them. The
    // field drops what does not fit before it goes in; a longer text set from elsewhere is cut
    // here and the field gets the cut text back.
    QString bounded = text.left(GraphemeText::prefixLength(text, maxCommentLength));
    if (m_commentText == bounded) {
        if (bounded.size() != text.size())
            Q_EMIT commentTextChanged();
        return;
    }
    const bool couldSend = canSend();
    m_commentText = std::move(bounded);
    Q_EMIT commentTextChanged();
    if (couldSend != canSend())
        Q_EMIT canSendChanged();
}

bool CommentListViewModel::canSend() const
{
    return !m_isSending && !m_commentText.trimmed().isEmpty();
}

QString CommentListViewModel::replyBarText() const
{
    if (!m_replyingTo)
        return {};
    return QCoreApplication::translate("Morvi", "Replying to @%1").arg(m_replyingTo->user.username);
}

QString CommentListViewModel::inputPlaceholder() const
{
    return m_replyingTo ? QCoreApplication::translate("Morvi", "Write a reply...")
                        : QCoreApplication::translate("Morvi", "Write a comment...");
}

void CommentListViewModel::replaceComments(QList<Comment> comments)
{
    beginResetModel();
    m_comments = std::move(comments);
    endResetModel();
    Q_EMIT countChanged();
    Q_EMIT displayStateChanged();
}

void CommentListViewModel::appendComments(const QList<Comment>& comments)
{
    if (comments.isEmpty())
        return;
    beginInsertRows({}, int(m_comments.size()), int(m_comments.size() + comments.size() - 1));
    m_comments.append(comments);
    endInsertRows();
    Q_EMIT countChanged();
    Q_EMIT displayStateChanged();
}

void CommentListViewModel::setTotalCount(qint64 total)
{
    if (m_totalCount == total)
        return;
    m_totalCount = total;
    Q_EMIT totalCountChanged();
}

void CommentListViewModel::setIsSending(bool value)
{
    if (m_isSending == value)
        return;
    m_isSending = value;
    Q_EMIT isSendingChanged();
    Q_EMIT canSendChanged();
    Q_EMIT postFateChanged();
}

void CommentListViewModel::setLoadError(ErrorText error)
{
    if (m_loadError == error)
        return;
    m_loadError = std::move(error);
    Q_EMIT displayStateChanged();
}

QSet<QString> CommentListViewModel::ownComments(const QString& content, const std::optional<QString>& parentId) const
{
    const QString me = m_currentUserId ? m_currentUserId() : QString();
    QSet<QString> ids;
    const auto consider = [&](const Comment& comment) {
        if (comment.content.trimmed() == content && comment.parentId == parentId
            && (me.isEmpty() || comment.user.id == me))
            ids.insert(comment.id);
    };
    for (const Comment& comment : m_comments) {
        consider(comment);
        if (comment.latestReplies) {
            for (const Comment& reply : *comment.latestReplies)
                consider(reply);
        }
    }
    return ids;
}

// ---- reactions ----

std::optional<CommentListViewModel::Reaction> CommentListViewModel::listedReaction(const QString& commentId) const
{
    const Comment* comment = findComment(m_comments, commentId);
    if (!comment)
        return std::nullopt;
    return Reaction { comment->isLiked, comment->totalLikes, comment->isTolimo, comment->totalTolimo };
}

std::optional<CommentListViewModel::Reaction> CommentListViewModel::reaction(const QString& commentId) const
{
    if (const auto found = m_overrides.constFind(commentId); found != m_overrides.cend())
        return *found;
    return listedReaction(commentId);
}

void CommentListViewModel::setReaction(const QString& commentId, const Reaction& reaction)
{
    m_overrides.insert(commentId, reaction);
    notifyComment(commentId);
}

void CommentListViewModel::notifyComment(const QString& commentId)
{
    for (int row = 0; row < m_comments.size(); ++row) {
        const Comment& comment = m_comments.at(row);
        bool holds = comment.id == commentId;
        if (!holds && comment.latestReplies) {
            for (const Comment& reply : *comment.latestReplies)
                holds = holds || reply.id == commentId;
        }
        if (holds)
            Q_EMIT dataChanged(index(row), index(row));
    }
}

void CommentListViewModel::settleOverrides()
{
    for (auto it = m_overrides.begin(); it != m_overrides.end();) {
        const auto fresh = listedReaction(it.key());
        if (m_likesInFlight.contains(it.key()) || !fresh) {
            ++it; // still on its way, or not on this page: the reader's state stays
        } else if (m_tolimoTouched.contains(it.key())) {
            ++it; // what the reader made of it stays, the like it turned off included
        } else {
            it = m_overrides.erase(it);
        }
    }
}

QCoro::Task<void> CommentListViewModel::toggleLike(QString commentId)
{
    // One request per comment at a time, so that each tap is decided from a settled state and a
    // rollback never undoes a later tap.
    if (m_likesInFlight.contains(commentId))
        co_return;
    const auto current = reaction(commentId);
    if (!current)
        co_return;
    const Reaction before = *current;
    Reaction after = before;
    after.isLiked = !before.isLiked;
    after.likeCount = before.likeCount + (before.isLiked ? -1 : 1);
    if (after.isLiked && before.isTolimo) {
        after.isTolimo = false;
        after.tolimoCount = std::max<qint64>(0, before.tolimoCount - 1);
    }
    m_actionError.clear();
    m_likesInFlight.insert(commentId);
    setReaction(commentId, after);

    auto ticket = m_lifetime.current();
    try {
        auto request = before.isLiked ? m_service->unlikeComment(commentId) : m_service->likeComment(commentId);
        auto reply = co_await guarded(ticket, std::move(request));
        if (!reply)
            co_return;
        m_likesInFlight.remove(commentId);
        notifyComment(commentId);
    } catch (const APIError&) {
        m_likesInFlight.remove(commentId);
        setReaction(commentId, before);
        m_actionError.set(std::current_exception());
    }
}

QCoro::Task<void> CommentListViewModel::toggleTolimo(QString commentId)
{
    if (m_likesInFlight.contains(commentId))
        co_return;
    const auto current = reaction(commentId);
    if (!current)
        co_return;
    // Only the display changes: the reaction is never sent, and the like it turns off stays on
    // the service (the reader asked for no unlike).
    Reaction after = *current;
    after.isTolimo = !current->isTolimo;
    after.tolimoCount = current->tolimoCount + (current->isTolimo ? -1 : 1);
    if (after.isTolimo && current->isLiked) {
        after.isLiked = false;
        after.likeCount = std::max<qint64>(0, current->likeCount - 1);
    }
    m_tolimoTouched.insert(commentId);
    setReaction(commentId, after);
}

// ---- loading and posting ----

QCoro::Task<void> CommentListViewModel::load()
{
    auto loading = loadFirstPage();
    co_await std::move(loading);
}

QCoro::Task<PageCursor::Outcome> CommentListViewModel::loadFirstPage()
{
    co_return co_await m_pages.firstPage<CommentsListData>(
        [this](std::optional<QString> token) {
            return m_service->listComments(kTargetType, m_comicId, pageSize, std::move(token), CommentSort::mostUpdated);
        },
        {},
        [this](CommentsListData& page) {
            // The token first: the rows built for the new list ask for the next page with it.
            m_pages.setNextToken(page.nextPageToken);
            setTotalCount(page.totalCount);
            setLoadError({});
            replaceComments(std::move(page.comments));
            settleOverrides();
            // A list the service gave for any reason settles a post whose fate was unknown and
            // that it shows.
            m_unconfirmed.settleHeld();
            settleUnconfirmedPost();
        },
        // The comments shown stay; with none the error state offers Retry (never "No comments").
        [this](const std::exception_ptr&) { setLoadError(ErrorText(QT_TRANSLATE_NOOP("Morvi", "Failed to load comments."))); });
}

QCoro::Task<void> CommentListViewModel::loadMore()
{
    co_await m_pages.nextPage<CommentsListData>(
        [this](std::optional<QString> token) {
            return m_service->listComments(kTargetType, m_comicId, pageSize, std::move(token), CommentSort::mostUpdated);
        },
        {},
        [this](CommentsListData& page) {
            appendComments(page.comments);
            setTotalCount(page.totalCount);
            return true; // one page a trigger: every comment is a row
        },
        {}); // the token stays: the same page is asked for when the last cell shows again
}

QCoro::Task<void> CommentListViewModel::send()
{
    co_await post(false);
}

QCoro::Task<void> CommentListViewModel::post(bool evenIfPending)
{
    const QString content = m_commentText.trimmed();
    if (content.isEmpty() || m_isSending)
        co_return;
    const std::optional<QString> parentId = m_replyingTo ? std::optional<QString>(m_replyingTo->id) : std::nullopt;
    if (!evenIfPending && pendingPostOf(content, parentId)) {
        // These words went out and the service has not said whether it took them: it may well
        // have. The reader decides whether they go again.
        setAskingToResend(true);
        co_return;
    }
    setAskingToResend(false);
    m_actionError.clear();
    setIsSending(true);
    auto ticket = m_lifetime.current();
    if (m_unconfirmedPost && m_unconfirmedPost->content == content && m_unconfirmedPost->parentId == parentId) {
        // The same words as a post whose answer never came and that was not listed when last
        // asked: it may have landed since. The service's list is asked first, and these words go
        // out only when it still does not show them.
        auto reload = loadFirstPage();
        auto reloaded = co_await guarded(ticket, std::move(reload));
        if (!reloaded)
            co_return;
        if (!m_unconfirmedPost) {
            // It landed: the list shows it, and the draft is done.
            setIsSending(false);
            co_return;
        }
        if (*reloaded != PageCursor::Outcome::Applied) {
            // The list could not be had: the earlier post is unconfirmed again.
            PendingPost again = *std::exchange(m_unconfirmedPost, std::nullopt);
            setIsSending(false);
            auto confirming = awaitConfirmation(std::move(again));
            co_await guarded(ticket, std::move(confirming));
            co_return;
        }
    }
    // The reader's own comments like this one already listed: a lost reply is settled only by a
    // new one.
    const QSet<QString> listedBefore = ownComments(content, parentId);
    // Kept before it goes: a quit while it is on its way loses nothing.
    const Outbox::Kept kept = keep(content, parentId, listedBefore);
    std::exception_ptr failure;
    QString createdId;
    try {
        auto creating = m_service->createComment(kTargetType, m_comicId, content, parentId);
        auto request = keptwrites::leavingOutboxWhenAnswered(m_service, std::move(creating), m_outbox, kept);
        auto created = co_await guarded(ticket, std::move(request));
        if (!created)
            co_return;
        createdId = created->id;
    } catch (const APIError&) {
        failure = std::current_exception();
    }
    if (!failure || !isUnknownFate(failure))
        m_ownKept.remove(kept.id);
    if (failure && !isUnknownFate(failure)) {
        // The draft and the reply target stay, as typed, for another try.
        setIsSending(false);
        m_actionError.set(failure);
        co_return;
    }
    // Posted, or of unknown fate and so settled as this post from now on.
    m_unconfirmedPost.reset();
    if (!failure) {
        setCommentText({});
        setReplyingTo(std::nullopt);
        // Posted: the fresh first page shows it.
        auto reload = load();
        auto reloaded = co_await guarded(ticket, std::move(reload));
        if (!reloaded)
            co_return;
        setIsSending(false);
        Q_EMIT posted(createdId);
        co_return;
    }
    // Perhaps posted with the answer lost (or the time up): the service's list decides. Until it
    // does, the draft stays and these words are not sent again without the reader's word.
    setIsSending(false);
    PendingPost pending { content, parentId, listedBefore, failure, kept };
    auto confirming = awaitConfirmation(std::move(pending));
    co_await guarded(ticket, std::move(confirming));
}

QCoro::Task<void> CommentListViewModel::awaitConfirmation(PendingPost post)
{
    const quint64 id = ++m_lastPendingPost;
    m_pendingPosts.insert(id, post);
    Q_EMIT canSendChanged();
    auto ticket = m_lifetime.current();
    auto adding = m_unconfirmed.add({ [this, post] { return landed(post.content, post.parentId, post.listedBefore); },
        [this, id, post](bool held) {
            m_pendingPosts.remove(id);
            dropKept(post.kept);
            Q_EMIT canSendChanged();
            if (!held) {
                // Not listed after all this time: the draft and the reply target stay for another
                // try, and the same words go again only once the list still lacks them.
                m_unconfirmedPost = post;
                return;
            }
            if (m_commentText.trimmed() == post.content) {
                setCommentText({});
                if (post.parentId && m_replyingTo && m_replyingTo->id == *post.parentId)
                    setReplyingTo(std::nullopt);
            }
            if (!pendingPostOf(m_commentText.trimmed(), m_replyingTo ? std::optional<QString>(m_replyingTo->id) : std::nullopt))
                setAskingToResend(false);
        },
        post.failure });
    co_await guarded(ticket, std::move(adding));
}

bool CommentListViewModel::pendingPostOf(const QString& content, const std::optional<QString>& parentId) const
{
    return std::any_of(m_pendingPosts.cbegin(), m_pendingPosts.cend(),
        [&](const PendingPost& post) { return post.content == content && post.parentId == parentId; });
}

void CommentListViewModel::setAskingToResend(bool asking)
{
    if (asking == m_askingToResend)
        return;
    m_askingToResend = asking;
    Q_EMIT askingToResendChanged();
}

QCoro::Task<bool> CommentListViewModel::readList()
{
    auto ticket = m_lifetime.current();
    auto reload = loadFirstPage();
    auto reloaded = co_await guarded(ticket, std::move(reload));
    co_return reloaded && *reloaded == PageCursor::Outcome::Applied;
}

QCoro::Task<void> CommentListViewModel::checkPost()
{
    co_await m_unconfirmed.checkNow();
}

void CommentListViewModel::settleUnconfirmedPost()
{
    if (!m_unconfirmedPost || !landed(m_unconfirmedPost->content, m_unconfirmedPost->parentId, m_unconfirmedPost->listedBefore))
        return;
    const PendingPost post = *std::exchange(m_unconfirmedPost, std::nullopt);
    if (m_commentText.trimmed() == post.content) {
        setCommentText({});
        if (post.parentId && m_replyingTo && m_replyingTo->id == *post.parentId)
            setReplyingTo(std::nullopt);
    }
}

bool CommentListViewModel::landed(const QString& content, const std::optional<QString>& parentId,
    const QSet<QString>& listedBefore) const
{
    return !(ownComments(content, parentId) - listedBefore).isEmpty();
}

// ---- what the screen calls ----

void CommentListViewModel::reload()
{
    [](CommentListViewModel* self, Ticket ticket) -> QCoro::Task<void> {
        auto loading = self->load();
        auto done = co_await guarded(ticket, std::move(loading));
        if (!done)
            co_return;
        Q_EMIT self->loadFinished();
    }(this, m_lifetime.current());
}

void CommentListViewModel::rowShown(int row)
{
    if (row >= 0 && row == m_comments.size() - 1)
        requestNextPage();
}

void CommentListViewModel::requestNextPage()
{
    if (!m_pages.hasMore())
        return;
    [](CommentListViewModel* self) -> QCoro::Task<void> { co_await self->loadMore(); }(this);
}

void CommentListViewModel::sendDraft()
{
    [](CommentListViewModel* self) -> QCoro::Task<void> { co_await self->send(); }(this);
}

void CommentListViewModel::checkPostAgain()
{
    m_unconfirmed.checkAgain();
}

void CommentListViewModel::sendAgainAnyway()
{
    [](CommentListViewModel* self) -> QCoro::Task<void> { co_await self->post(true); }(this);
}

void CommentListViewModel::like(const QString& commentId)
{
    [](CommentListViewModel* self, QString id) -> QCoro::Task<void> {
        co_await self->toggleLike(std::move(id));
    }(this, commentId);
}

void CommentListViewModel::tolimo(const QString& commentId)
{
    [](CommentListViewModel* self, QString id) -> QCoro::Task<void> {
        co_await self->toggleTolimo(std::move(id));
    }(this, commentId);
}

int CommentListViewModel::rowShowing(const QString& commentId) const
{
    for (qsizetype row = 0; row < m_comments.size(); ++row) {
        const Comment& comment = m_comments.at(row);
        if (comment.id == commentId)
            return int(row);
        const qsizetype shownReplies = repliesSection(comment).shownReplies;
        for (qsizetype i = 0; i < shownReplies; ++i) {
            if (comment.latestReplies->at(i).id == commentId)
                return int(row);
        }
    }
    return -1;
}

void CommentListViewModel::replyTo(int row)
{
    if (row < 0 || row >= m_comments.size())
        return;
    setReplyingTo(m_comments.at(row));
}

} // namespace morvi
