/*
 * Builds canned records for a comic page and wires a set of fake services into the dependencies of
 * its view model. The make functions fill the fields the tests compare and derive titles from ids,
 * while the idsOf overloads reduce a loaded list back to its ids, so one expectation can check
 * content and order together. ComicDetailServices owns the fakes, the settings and the request
 * lanes, and gives the same instances to each view model built from it, so a test steers the fakes
 * while the page uses them. It must outlive those view models, because the settings are passed as
 * a plain address.
 */
#pragma once

// Records and a view-model fixture over the gated fakes, shared by the comic page's tests.

#include "Morvi_Comic/ComicDetail/ComicDetailViewModel.h"

#include "MorviKit/Core/UserDefaults.h"
#include "fakes/FakeServices.h"
#include "support/Await.h"

#include <QStringList>

#include <memory>

namespace morvi::test {

inline Comic makeComic(const QString& id, qint64 likes = 0, qint64 tolimo = 0, qint64 bookmarks = 0)
{
    Comic comic;
    comic.id = id;
    comic.title = QStringLiteral("Title of ") + id;
    comic.authors = { QStringLiteral("Author") };
    comic.totalLikes = likes;
    comic.totalTolimo = tolimo;
    comic.totalBookmarks = bookmarks;
    // No address: the screens' tests load no pictures.
    return comic;
}

// The creator is fixed, so a test can expect the username "uploader" without passing one.
inline ComicDetailData makeDetail(Comic comic, UserState state = {})
{
    Creator creator;
    creator.id = QStringLiteral("u-1");
    creator.displayName = QStringLiteral("Uploader");
    creator.username = QStringLiteral("uploader");
    return { std::move(comic), creator, std::move(state) };
}

inline Episode makeEpisode(const QString& id, qint64 order = 1, qint64 pages = 10)
{
    Episode episode;
    episode.id = id;
    // Fixed to the comic the tests' page opens, whatever the episode id.
    episode.comicId = QStringLiteral("c-1");
    episode.title = QStringLiteral("Episode ") + id;
    episode.order = order;
    episode.pagesCount = pages;
    return episode;
}

// Orders count up from 1 along ids, so { "e1", "e2" } gives e1 order 1 and e2 order 2. Leaving out
// next makes this the last page.
inline EpisodesListData makeEpisodePage(const QStringList& ids, std::optional<QString> next = std::nullopt)
{
    EpisodesListData page;
    qint64 order = 1;
    for (const QString& id : ids)
        page.episodes.append(makeEpisode(id, order++));
    page.nextPageToken = std::move(next);
    // Counts this page only, even when next promises more.
    page.totalCount = ids.size();
    return page;
}

inline HomeRecommendationsData makeSimilar(const QStringList& ids)
{
    HomeRecommendationsData data;
    for (const QString& id : ids)
        data.comics.append(makeComic(id));
    data.totalCount = ids.size();
    return data;
}

// total is passed apart from ids because the page asks for a few latest comments while the total
// covers the whole comic, as with three ids and a total of 7.
inline CommentsListData makeComments(const QStringList& ids, qint64 total)
{
    CommentsListData data;
    for (const QString& id : ids) {
        Comment comment;
        comment.id = id;
        comment.targetType = QStringLiteral("comic");
        comment.targetId = QStringLiteral("c-1");
        comment.content = QStringLiteral("Comment ") + id;
        comment.user.displayName = QStringLiteral("Reader");
        comment.user.username = QStringLiteral("reader");
        data.comments.append(comment);
    }
    data.totalCount = total;
    return data;
}

inline Ad makeAd(const QString& title)
{
    return { title, QStringLiteral("https://ads.test/go"), QStringLiteral("https://ads.test/a.jpg") };
}

inline BookmarkFolder makeFolder(const QString& id, bool isDefault = false)
{
    BookmarkFolder folder;
    folder.id = id;
    folder.name = QStringLiteral("Folder ") + id;
    folder.isDefault = isDefault;
    return folder;
}

inline QStringList idsOf(const QList<Episode>& episodes)
{
    QStringList ids;
    for (const Episode& e : episodes)
        ids.append(e.id);
    return ids;
}

inline QStringList idsOf(const QList<Comic>& comics)
{
    QStringList ids;
    for (const Comic& c : comics)
        ids.append(c.id);
    return ids;
}

inline QStringList idsOf(const QList<Comment>& comments)
{
    QStringList ids;
    for (const Comment& c : comments)
        ids.append(c.id);
    return ids;
}

/// A comic page for "c-1" over gated fakes with its own request lanes.
struct ComicDetailServices {
    std::shared_ptr<FakeComicService> comics = std::make_shared<FakeComicService>();
    std::shared_ptr<FakeEpisodeService> episodes = std::make_shared<FakeEpisodeService>();
    std::shared_ptr<FakeRecommendationService> recommendations = std::make_shared<FakeRecommendationService>();
    std::shared_ptr<FakeBookmarkService> bookmarks = std::make_shared<FakeBookmarkService>();
    std::shared_ptr<FakeCommentService> comments = std::make_shared<FakeCommentService>();
    std::shared_ptr<FakeAdService> ads = std::make_shared<FakeAdService>();
    std::shared_ptr<ComicRequestLanes> lanes = std::make_shared<ComicRequestLanes>();
    InMemoryUserDefaults defaults;

    // Copies the pointers and not the fakes, so two view models built from one object share
    // request counts, settings and lanes.
    ComicDetailDependencies dependencies()
    {
        ComicDetailDependencies d;
        d.comicService = comics;
        d.episodeService = episodes;
        d.recommendationService = recommendations;
        d.bookmarkService = bookmarks;
        d.commentService = comments;
        d.adService = ads;
        d.userDefaults = &defaults;
        // Positions saved by a test must use this same account, or the page won't find them.
        d.progressAccount = QStringLiteral("reader-1");
        d.requestLanes = lanes;
        return d;
    }

    /// Every fetch of a load answers at once with the given values.
    void answerLoad(const ComicDetailData& detail, const EpisodesListData& page = makeEpisodePage({ "e1", "e2" }))
    {
        // An answer stays in force for later calls too, until another answer, failWith or gate
        // replaces it, so a second load needs no new setup.
        comics->getComicCalls.answer(detail);
        episodes->listEpisodesCalls.answer(page);
        recommendations->getSimilarComicsCalls.answer(makeSimilar({ "s1" }));
        comments->listCommentsCalls.answer(makeComments({ "m1" }, 1));
        ads->fetchAdCalls.answer(std::nullopt);
    }
};

} // namespace morvi::test
