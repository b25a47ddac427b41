/*
 * Keeps the set of running picture loads matched to the tabs around the current one. A setter that
 * changes its value, rows inserted into the tabs model and a reset of it all lead to update(),
 * which works out the wanted set afresh. It carries over requests already running under the same
 * key, starts the ones lacking and cancels the rest through dropAll(). A request leaves m_requests
 * when it ends or is dropped, so update() can run again after any change.
 */
#include "Morvi_Comic/Reader/ReaderPagerPrefetch.h"

#include "MorviUI/ImageLoader.h"
#include "Morvi_Comic/Reader/ReaderLayout.h"

#include <QSet>

#include <cmath>

namespace morvi {

namespace {

// Behind every picture an item on screen waits for, nearest first.
constexpr int kAheadPriority = -10;
// Priority falls by one with each page of distance, so up to 90 pages ahead (-100) still come
// before the first page behind (-101).
constexpr int kBehindPriority = -100;

// The box is part of the key: the same picture at 800x1200 and at 801x1200 counts as two loads.
// When a new page space or pixel ratio changes the box, the old request no longer matches and
// update() cancels it.
QString keyOf(const QUrl& url, QSize box)
{
    return url.toString() + QLatin1Char('@') + QString::number(box.width()) + QLatin1Char('x') + QString::number(box.height());
}

} // namespace

ReaderPagerPrefetch::ReaderPagerPrefetch(QObject* parent)
    : QObject(parent)
{
}

ReaderPagerPrefetch::~ReaderPagerPrefetch()
{
    dropAll();
}

void ReaderPagerPrefetch::setTabs(ReaderTabsModel* tabs)
{
    if (m_tabs == tabs)
        return;
    // Without this the model left behind would go on calling update() for tabs no longer read.
    if (m_tabs)
        disconnect(m_tabs, nullptr, this, nullptr);
    m_tabs = tabs;
    if (m_tabs) {
        // Pages appended at the end are ahead of a reader near it; other changes move everything.
        connect(m_tabs, &QAbstractItemModel::rowsInserted, this, &ReaderPagerPrefetch::update);
        connect(m_tabs, &QAbstractItemModel::modelReset, this, &ReaderPagerPrefetch::update);
    }
    Q_EMIT tabsChanged();
    update();
}

void ReaderPagerPrefetch::setCurrentTab(int tab)
{
    if (m_currentTab == tab)
        return;
    // Compared before m_currentTab is overwritten: 3 to 4 reads forward, 4 to 3 backward. A move
    // from or to -1 tells no direction, so the last one stands.
    if (m_currentTab >= 0 && tab >= 0)
        m_forward = tab > m_currentTab;
    m_currentTab = tab;
    Q_EMIT currentTabChanged();
    update();
}

void ReaderPagerPrefetch::setPageSpace(QSizeF space)
{
    if (m_pageSpace == space)
        return;
    m_pageSpace = space;
    Q_EMIT pageSpaceChanged();
    update();
}

void ReaderPagerPrefetch::setDevicePixelRatio(qreal ratio)
{
    if (m_devicePixelRatio == ratio)
        return;
    m_devicePixelRatio = ratio;
    Q_EMIT devicePixelRatioChanged();
    update();
}

void ReaderPagerPrefetch::setAhead(int pages)
{
    if (m_ahead == pages)
        return;
    m_ahead = pages;
    Q_EMIT aheadChanged();
    update();
}

void ReaderPagerPrefetch::setBehind(int pages)
{
    if (m_behind == pages)
        return;
    m_behind = pages;
    Q_EMIT behindChanged();
    update();
}

QSize ReaderPagerPrefetch::decodeBox(qreal pageWidth, qreal pageHeight, QSizeF space, qreal devicePixelRatio)
{
    // As the page's item sizes itself: fitted into the pager, rounded up to whole device pixels.
    const QSizeF fitted = ReaderLayout::pagerPageSize(pageWidth, pageHeight, space.width(), space, devicePixelRatio);
    // A fitted width of 333.4 at a ratio of 1.5 is 500.1 device pixels and gives 501.
    return { int(std::ceil(fitted.width() * devicePixelRatio)), int(std::ceil(fitted.height() * devicePixelRatio)) };
}

void ReaderPagerPrefetch::update()
{
    ImageLoader* loader = ImageLoader::shared();
    const int count = m_tabs ? m_tabs->rowCount() : 0;
    // A default QSizeF is -1 by -1, so nothing loads until the pager has given its size. Past this
    // check count is above zero, which also means m_tabs is set.
    if (!loader || count == 0 || m_currentTab < 0 || m_currentTab >= count || m_pageSpace.width() < 1 || m_pageSpace.height() < 1) {
        dropAll();
        return;
    }
    QHash<QString, QPointer<ImageRequest>> wanted;
    const auto want = [&](int tab, int priority) {
        if (tab < 0 || tab >= count)
            return;
        // The tab of the pages still to come reports page index -1 as an ad does. Such a tab uses
        // up its place in the count; no page further on is fetched instead.
        const QModelIndex index = m_tabs->index(tab);
        if (index.data(ReaderTabsModel::PageIndexRole).toInt() < 0)
            return; // an ad
        const QUrl url = ImageLoader::parseSource(index.data(ReaderTabsModel::MediaUrlRole).toString());
        if (!ImageLoader::isLoadable(url))
            return;
        const QSize box = decodeBox(index.data(ReaderTabsModel::PageWidthRole).toReal(),
            index.data(ReaderTabsModel::PageHeightRole).toReal(), m_pageSpace, m_devicePixelRatio);
        const QString key = keyOf(url, box);
        // Taken out of m_requests, so that the dropAll() at the end of update() does not cancel
        // it. A request destroyed meanwhile reads as null here and is loaded anew.
        if (QPointer<ImageRequest> running = m_requests.take(key)) {
            running->setPriority(priority);
            wanted.insert(key, running);
            return;
        }
        if (!loader->cachedImage(url, box).isNull())
            return;
        ImageRequest* request = loader->load(url, box, true, priority, ImageMemoryPool::Pages);
        if (!request)
            return;
        // The picture is in the loader's memory once it arrives; nothing here holds it.
        const auto done = [this, key, request] {
            // The key may by now belong to a newer request for the same picture, which must stay
            // listed.
            if (m_requests.value(key) == request)
                m_requests.remove(key);
            // Deleted later because this runs inside one of the request's own signals.
            request->deleteLater();
        };
        connect(request, &ImageRequest::ready, this, done);
        connect(request, &ImageRequest::tiled, this, done); // drawn in tiles near the view when shown
        connect(request, &ImageRequest::failed, this, done);
        wanted.insert(key, request);
    };
    // At tab 5 reading forward, with two ahead and one behind, this asks for 6 (-11), 7 (-12) and
    // 4 (-101); reading backward it asks for 4, 3 and 6.
    const int step = m_forward ? 1 : -1;
    for (int i = 1; i <= m_ahead; ++i)
        want(m_currentTab + step * i, kAheadPriority - i);
    for (int i = 1; i <= m_behind; ++i)
        want(m_currentTab - step * i, kBehindPriority - i);
    // What is no longer near stops: the reader jumped or turned back.
    dropAll();
    // Only after dropAll(), which would otherwise cancel the requests just carried over or
    // started.
    m_requests = std::move(wanted);
}

void ReaderPagerPrefetch::dropAll()
{
    // The member is emptied before the first cancel, so it never lists a request already being
    // dropped.
    for (const QPointer<ImageRequest>& request : std::exchange(m_requests, {})) {
        if (request) {
            // Disconnected before cancel(), so that no signal it may raise runs the done handler.
            request->disconnect(this);
            request->cancel();
            request->deleteLater();
        }
    }
}

} // namespace morvi
