#include "Morvi_Comic/Reader/ReaderLayout.h"

#include "Morvi_Comic/Reader/ReaderPagesModel.h"
#include "MorviUI/ImageDecoder.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace morvi {

namespace reader {

namespace {

// What a page without a usable size is given: 500 points on a screen-wide row.
constexpr double kFallbackRowHeight = 500.0;

std::optional<qint64> dimension(qreal value)
{
    return value < 0 ? std::nullopt : std::optional<qint64>(qint64(value));
}

} // namespace

double pageAspectRatio(std::optional<qint64> width, std::optional<qint64> height, double screenWidth)
{
    if (!width || !height || *width < 1)
        return kFallbackRowHeight / std::max(screenWidth, 1.0);
    return double(*height) / double(*width);
}

double referenceLine(double contentY, double viewportHeight, double zoom)
{
    const double scale = zoom > 1 ? zoom : 1;
    return (contentY + viewportHeight * 0.5) / scale;
}

int rowNearestTo(const std::vector<double>& tops, const std::vector<double>& heights, double line)
{
    if (tops.empty())
        return -1;
    int best = 0;
    double bestDistance = std::abs(tops[0] + heights[0] * 0.5 - line);
    for (size_t i = 1; i < tops.size(); ++i) {
        const double distance = std::abs(tops[i] + heights[i] * 0.5 - line);
        if (distance < bestDistance) {
            best = int(i);
            bestDistance = distance;
        }
    }
    return best;
}

std::optional<double> scrollOffsetForRow(const std::vector<double>& tops, int row, double zoom, double contentHeight,
    double viewportHeight)
{
    if (row < 0 || row >= int(tops.size()))
        return std::nullopt;
    double y = std::max(zoom, 1.0) * tops[size_t(row)];
    y = std::max(y, 0.0);
    return std::min(y, std::max(contentHeight - viewportHeight, 0.0));
}

QRectF doubleTapZoomRect(QPointF point, QSizeF viewport, double maxScale, std::optional<QRectF> content)
{
    const double scale = std::max(std::min(maxScale, 2.5), 1.0);
    const double w = viewport.width() / scale;
    const double h = viewport.height() / scale;
    double x = point.x() - w / 2;
    double y = point.y() - h / 2;
    if (content) {
        x = std::min(std::max(content->left(), x), std::max(content->left(), content->right() - w));
        y = std::min(std::max(content->top(), y), std::max(content->top(), content->bottom() - h));
    }
    return { x, y, w, h };
}

QSizeF fittedPageSize(double ratio, QSizeF space)
{
    const double w1 = space.width() > 1 ? space.width() : 1;
    const double h1 = space.height() > 1 ? space.height() : 1;
    const double r = ratio <= 0.01 ? 0.01 : ratio;
    return { std::min(h1 / r, w1), std::min(w1 * r, h1) };
}

double pageDrawWidth(std::optional<qint64> pixelWidth, double space, double devicePixelRatio)
{
    if (!pixelWidth || *pixelWidth < 1)
        return space;
    return std::min(space, double(*pixelWidth) / (devicePixelRatio > 0 ? devicePixelRatio : 1.0));
}

QSize stripRowPixels(std::optional<qint64> pixelWidth, std::optional<qint64> pixelHeight, double space, double screenWidth,
    double devicePixelRatio)
{
    if (space <= 0)
        return {};
    const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // Whole pixels, never past the space (nor the picture's own width).
    const int width = std::max(1, int(std::floor(pageDrawWidth(pixelWidth, space, ratio) * ratio + 1e-6)));
    if (pixelWidth && pixelHeight && *pixelWidth >= 1 && *pixelHeight >= 1)
        return decodeSizeFor(QSize(int(*pixelWidth), int(*pixelHeight)), QSize(width, 0));
    return { width, std::max(1, int(std::lround(width * pageAspectRatio(pixelWidth, pixelHeight, screenWidth)))) };
}

QSizeF pagerPageSize(std::optional<qint64> pixelWidth, double ratio, QSizeF space, double devicePixelRatio)
{
    const QSizeF fitted = fittedPageSize(ratio, space);
    const double width = pageDrawWidth(pixelWidth, fitted.width(), devicePixelRatio);
    if (width >= fitted.width())
        return fitted;
    return { width, fitted.height() * width / fitted.width() };
}

int tabCount(int pages, bool hasStartAd, bool hasEndAd)
{
    return pages + (hasStartAd ? 1 : 0) + (hasEndAd ? 1 : 0);
}

std::optional<int> pageIndexForTab(int tab, int pages, bool hasStartAd)
{
    const int page = tab - (hasStartAd ? 1 : 0);
    if (page < 0 || page >= pages)
        return std::nullopt;
    return page;
}

int tabForPage(int page, bool hasStartAd)
{
    return page + (hasStartAd ? 1 : 0);
}

int edgeStep(bool leadingEdge, bool rightToLeft)
{
    return leadingEdge == rightToLeft ? 1 : -1;
}

bool isInEdgeStrip(double x, double width, double share)
{
    return share > 0 && (x < width * share || x > width * (1 - share));
}

int edgeTapStep(double x, double width, bool rightToLeft)
{
    if (!isInEdgeStrip(x, width, edgeTapShare))
        return 0;
    return edgeStep(x < width / 2, rightToLeft);
}

std::optional<int> steppedTab(int current, int step, int tabCount)
{
    const int tab = current + step;
    if (tab < 0 || tab >= tabCount)
        return std::nullopt;
    return tab;
}

} // namespace reader

ReaderStripRows::ReaderStripRows(ReaderStripLayout& layout)
    : m_layout(layout)
{
}

int ReaderStripRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max(0, m_last - m_first + 1);
}

QVariant ReaderStripRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int page = m_first + index.row();
    switch (role) {
    case PageIndexRole:
        return page;
    case MediaUrlRole: {
        const QList<ComicPage>& pages = m_layout.pageList();
        return page < pages.size() ? pages.at(page).mediaUrl : QString();
    }
    case RowTopRole:
        return m_layout.rowTopInRows(page);
    case RowHeightRole:
        return m_layout.rowHeight(page);
    case DrawnWidthRole:
        return m_layout.drawnWidth(page);
    case InViewRole:
        return page >= m_layout.visibleFirst() && page <= m_layout.visibleLast();
    case LoadPriorityRole:
        return m_layout.loadPriority(page);
    case RowLeftRole:
        return m_layout.rowLeft(page);
    case DecodeSizeRole:
        return m_layout.decodeSize(page);
    default:
        return {};
    }
}

QHash<int, QByteArray> ReaderStripRows::roleNames() const
{
    return { { PageIndexRole, "pageIndex" }, { MediaUrlRole, "mediaUrl" }, { RowTopRole, "rowTop" },
        { RowHeightRole, "rowHeight" }, { DrawnWidthRole, "drawnWidth" }, { InViewRole, "inView" }, { LoadPriorityRole, "loadPriority" },
        { RowLeftRole, "rowLeft" }, { DecodeSizeRole, "decodeSize" } };
}

void ReaderStripRows::setRange(int first, int last)
{
    if (last < first) {
        first = 0;
        last = -1;
    }
    if (first == m_first && last == m_last)
        return;
    const bool wasEmpty = m_last < m_first;
    if (wasEmpty || last < first || last < m_first || first > m_last) {
        // Nothing in common: every row goes and the new ones come.
        clear();
        if (last >= first) {
            beginInsertRows({}, 0, last - first);
            m_first = first;
            m_last = last;
            endInsertRows();
        }
        return;
    }
    // The rows both windows share keep their items.
    if (first > m_first) {
        beginRemoveRows({}, 0, first - m_first - 1);
        m_first = first;
        endRemoveRows();
    }
    if (last < m_last) {
        beginRemoveRows({}, last - m_first + 1, m_last - m_first);
        m_last = last;
        endRemoveRows();
    }
    if (first < m_first) {
        beginInsertRows({}, 0, m_first - first - 1);
        m_first = first;
        endInsertRows();
    }
    if (last > m_last) {
        beginInsertRows({}, m_last - m_first + 1, last - m_first);
        m_last = last;
        endInsertRows();
    }
}

void ReaderStripRows::clear()
{
    if (m_last < m_first)
        return;
    beginRemoveRows({}, 0, m_last - m_first);
    m_first = 0;
    m_last = -1;
    endRemoveRows();
}

void ReaderStripRows::placesChanged()
{
    if (m_last >= m_first)
        Q_EMIT dataChanged(index(0), index(m_last - m_first), { RowTopRole, RowHeightRole, DrawnWidthRole, RowLeftRole, DecodeSizeRole });
}

void ReaderStripRows::viewChanged()
{
    if (m_last >= m_first)
        Q_EMIT dataChanged(index(0), index(m_last - m_first), { InViewRole, LoadPriorityRole });
}

ReaderStripLayout::ReaderStripLayout(QObject* parent)
    : QObject(parent)
{
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    m_now = [clock] { return clock->elapsed(); };
    // A window resized or maximised changes the width, the viewport and the ads' heights one
    // after another, and the view clamps its offset to content that is still changing: only once
    // the event loop turns with none of them is the geometry the reader's again.
    m_settle.setSingleShot(true);
    m_settle.setInterval(0);
    connect(&m_settle, &QTimer::timeout, this, &ReaderStripLayout::settled);
}

void ReaderStripLayout::setClock(std::function<qint64()> now)
{
    m_now = std::move(now);
    m_recent.clear();
    m_heldAhead = 0;
}

void ReaderStripLayout::setPages(ReaderPagesModel* pages)
{
    if (m_pages == pages)
        return;
    if (m_pages)
        disconnect(m_pages, nullptr, this, nullptr);
    m_pages = pages;
    if (m_pages) {
        // Appended pages leave the rows near the view as they are; any other change remakes them.
        connect(m_pages, &QAbstractItemModel::rowsInserted, this, [this] { rebuild(false); });
        connect(m_pages, &QAbstractItemModel::modelReset, this, &ReaderStripLayout::pagesReplaced);
        connect(m_pages, &QAbstractItemModel::rowsRemoved, this, &ReaderStripLayout::pagesReplaced);
    }
    Q_EMIT pagesChanged();
    pagesReplaced();
}

void ReaderStripLayout::pagesReplaced()
{
    // Other pages: the place read was in the ones that went.
    m_place.reset();
    m_lastTop.reset();
    m_recent.clear();
    m_heldAhead = 0;
    if (m_nearRows.last() >= m_nearRows.first()) {
        m_nearRows.clear();
        Q_EMIT nearRowsChanged();
    }
    rebuild();
}

const QList<ComicPage>& ReaderStripLayout::pageList() const
{
    static const QList<ComicPage> none;
    return m_pages ? m_pages->pages() : none;
}

void ReaderStripLayout::setRowWidth(qreal width)
{
    if (m_rowWidth == width)
        return;
    m_rowWidth = width;
    rebuild();
}

void ReaderStripLayout::setScreenWidth(qreal width)
{
    if (m_screenWidth == width)
        return;
    m_screenWidth = width;
    rebuild();
}

void ReaderStripLayout::setDevicePixelRatio(qreal ratio)
{
    if (m_devicePixelRatio == ratio)
        return;
    m_devicePixelRatio = ratio;
    updatePixelShift();
    rebuild();
}

void ReaderStripLayout::setLeadingHeight(qreal height)
{
    if (m_leadingHeight == height)
        return;
    m_leadingHeight = height;
    Q_EMIT geometryChanged();
    keepPlace();
    updatePlace(m_contentY, m_viewportHeight, m_zoom);
}

void ReaderStripLayout::rebuild(bool keepPlace)
{
    m_tops.clear();
    m_heights.clear();
    m_widths.clear();
    m_decodeSizes.clear();
    // Counted in device pixels, so that every row starts on the pixel where the one above ends:
    // a row a fraction of a pixel off would leave a hairline of the ground between two pages.
    const double ratio = m_devicePixelRatio > 0 ? m_devicePixelRatio : 1.0;
    qint64 top = 0;
    if (m_pages) {
        const QList<ComicPage>& pages = m_pages->pages();
        m_tops.reserve(size_t(pages.size()));
        m_heights.reserve(size_t(pages.size()));
        m_widths.reserve(size_t(pages.size()));
        m_decodeSizes.reserve(size_t(pages.size()));
        for (const ComicPage& page : pages) {
            const QSize pixels = reader::stripRowPixels(page.width, page.height, m_rowWidth, m_screenWidth, ratio);
            const bool known = page.width && page.height && *page.width >= 1 && *page.height >= 1;
            m_tops.push_back(double(top) / ratio);
            m_heights.push_back(pixels.height() / ratio);
            m_widths.push_back(pixels.width() / ratio);
            m_decodeSizes.push_back(known ? QSize(pixels.width(), 0) : pixels);
            top += pixels.height();
        }
    }
    m_pagesHeight = double(top) / ratio;
    if (m_nearRows.last() >= int(m_tops.size())) {
        // Not through the pages model: rows only go from it by a reset or a removal.
        m_nearRows.clear();
        Q_EMIT nearRowsChanged();
    }
    m_nearRows.placesChanged();
    Q_EMIT geometryChanged();
    if (keepPlace)
        this->keepPlace();
    updatePlace(m_contentY, m_viewportHeight, m_zoom);
}

std::optional<ReaderStripLayout::Place> ReaderStripLayout::placeAt(qreal contentY) const
{
    if (m_tops.empty() || m_zoom <= 0 || contentY <= 0)
        return std::nullopt;
    const double line = reader::referenceLine(contentY, m_viewportHeight, m_zoom) - m_leadingHeight;
    const int row = std::clamp(rowAt(line + m_leadingHeight), 0, int(m_tops.size()) - 1);
    const double height = m_heights[size_t(row)];
    return Place { row, height > 0 ? (line - m_tops[size_t(row)]) / height : 0 };
}

void ReaderStripLayout::keepPlace()
{
    if (!m_place || m_place->row >= int(m_tops.size()))
        return;
    m_settling = true;
    m_settle.start();
    const size_t row = size_t(m_place->row);
    const double line = m_leadingHeight + m_tops[row] + m_place->share * m_heights[row];
    const double scale = m_zoom > 1 ? m_zoom : 1;
    const qreal y = std::max(0.0, line * scale - m_viewportHeight * 0.5);
    if (y != m_contentY) {
        m_contentY = y;
        Q_EMIT viewChanged();
        updatePixelShift();
        followView();
    }
    // Told even when the offset is the one it holds: the view may have clamped its own meanwhile.
    Q_EMIT placeKept(y);
}

void ReaderStripLayout::settled()
{
    if (!m_settling)
        return;
    // Once more on the settled geometry, then the page in view follows the view again.
    keepPlace();
    m_settle.stop();
    m_settling = false;
    updatePlace(m_contentY, m_viewportHeight, m_zoom);
}

void ReaderStripLayout::setContentY(qreal y)
{
    if (m_contentY == y)
        return;
    m_contentY = y;
    // The reader moved the strip; a move while the geometry settles is the view clamping to
    // content still changing, not the reader.
    if (!m_settling)
        m_place = placeAt(y);
    Q_EMIT viewChanged();
    updatePixelShift();
    followView();
}

void ReaderStripLayout::updatePixelShift()
{
    const double ratio = m_devicePixelRatio > 0 ? m_devicePixelRatio : 1.0;
    const qreal shift = m_contentY - std::round(m_contentY * ratio) / ratio;
    if (shift == m_pixelShift)
        return;
    m_pixelShift = shift;
    Q_EMIT pixelShiftChanged();
}

void ReaderStripLayout::setViewportHeight(qreal height)
{
    if (m_viewportHeight == height)
        return;
    m_viewportHeight = height;
    Q_EMIT viewChanged();
    keepPlace();
    followView();
}

void ReaderStripLayout::setZoom(qreal zoom)
{
    if (m_zoom == zoom)
        return;
    m_zoom = zoom;
    Q_EMIT viewChanged();
    followView();
}

void ReaderStripLayout::setKeepBehind(qreal viewports)
{
    if (m_keepBehind == viewports)
        return;
    m_keepBehind = viewports;
    Q_EMIT viewChanged();
    followView();
}

void ReaderStripLayout::setKeepAhead(qreal viewports)
{
    if (m_keepAhead == viewports)
        return;
    m_keepAhead = viewports;
    Q_EMIT viewChanged();
    followView();
}

void ReaderStripLayout::setLeadMs(qreal ms)
{
    if (m_leadMs == ms)
        return;
    m_leadMs = ms;
    Q_EMIT viewChanged();
    followView();
}

void ReaderStripLayout::followView()
{
    updateNearRows(m_contentY, m_viewportHeight, m_zoom, m_keepBehind, m_keepAhead);
}

void ReaderStripLayout::updatePlace(qreal contentY, qreal viewportHeight, qreal zoom)
{
    const int page = m_tops.empty() || zoom <= 0 ? -1 : pageIndexAt(contentY, viewportHeight, zoom);
    // While the geometry settles the page read stays what it was: a page seen then would be
    // reported and its place saved from a layout that is not the reader's.
    if (page != m_pageInView && !(m_settling && page >= 0 && m_pageInView >= 0)) {
        m_pageInView = page;
        Q_EMIT pageInViewChanged();
    }
    const bool leading = zoom > 0 && contentY / zoom < m_leadingHeight;
    const bool trailing = zoom > 0 && (contentY + viewportHeight) / zoom > m_leadingHeight + m_pagesHeight;
    if (leading != m_leadingInView || trailing != m_trailingInView) {
        m_leadingInView = leading;
        m_trailingInView = trailing;
        Q_EMIT edgesInViewChanged();
    }
}

qreal ReaderStripLayout::rowTopInRows(int row) const
{
    return row >= 0 && row < int(m_tops.size()) ? m_tops[size_t(row)] : 0;
}

void ReaderStripLayout::updateNearRows(qreal contentY, qreal viewportHeight, qreal zoom, qreal keepBehind, qreal keepAhead)
{
    if (m_tops.empty() || zoom <= 0) {
        if (m_nearRows.last() >= m_nearRows.first()) {
            m_nearRows.clear();
            Q_EMIT nearRowsChanged();
        }
        if (m_visibleLast >= m_visibleFirst) {
            m_visibleFirst = -1;
            m_visibleLast = -2;
            Q_EMIT visibleRowsChanged();
        }
        m_lastTop.reset();
        m_recent.clear();
        m_heldAhead = 0;
        updatePlace(contentY, viewportHeight, zoom);
        return;
    }
    const qreal top = contentY / zoom;
    const qreal visible = viewportHeight / zoom;
    // Standing still keeps the direction the reader last moved in.
    const bool down = m_lastTop && top != *m_lastTop ? top > *m_lastTop : m_readingDown;
    m_lastTop = top;
    // The last row reaching into the viewport, not the one that starts at its bottom edge.
    const int visibleFirst = rowAt(top);
    const int visibleLast = std::max(visibleFirst, rowAt(top + visible - 0.5));
    const bool turned = down != m_readingDown;
    const bool viewMoved = visibleFirst != m_visibleFirst || visibleLast != m_visibleLast || turned;
    m_visibleFirst = visibleFirst;
    m_visibleLast = visibleLast;
    m_readingDown = down;

    // The speed over the last moments: far enough ahead that what the strip reaches in leadMs is
    // on its way now.
    const qint64 now = m_now();
    // A jump (a page chosen on the slider, Home, End) is no speed.
    const bool jumped = !m_recent.empty() && std::abs(top - m_recent.back().second) > 2 * visible;
    if (jumped)
        m_recent.clear();
    while (!m_recent.empty() && now - m_recent.front().first > speedWindowMs)
        m_recent.pop_front();
    qreal ahead = keepAhead;
    // Moves closer together than a couple of frames are no measure of speed: a layout settling
    // or a page put in view moves the strip several times at once.
    if (!m_recent.empty() && visible > 0 && now - m_recent.front().first >= shortestSpeedSpanMs) {
        const qreal speed = std::abs(top - m_recent.front().second) / qreal(std::max<qint64>(now - m_recent.front().first, 1));
        ahead = std::max(keepAhead, std::min(mostAhead, speed * m_leadMs / visible));
    }
    m_recent.emplace_back(now, top);
    // The reach holds while the strip keeps its way: a frame that comes late on a busy moment, or
    // the gap between two turns of a wheel, measures little or no speed, and giving up the rows
    // ahead then would drop their fetches and decodes only to ask for them again a frame later
    // (and a reach that follows every waver of the speed makes and drops its furthest row over
    // and over). It shrinks once the strip has been slower for leadMs, and goes at once with a
    // jump or a turn: what lay ahead is then behind or elsewhere.
    if (jumped || turned)
        m_heldAhead = 0;
    if (ahead >= m_heldAhead) {
        m_heldAhead = ahead;
        m_heldSince = now;
    } else if (qreal(now - m_heldSince) <= m_leadMs) {
        ahead = m_heldAhead;
    } else {
        m_heldAhead = ahead;
        m_heldSince = now;
    }
    const bool aheadChanged = ahead != m_keptAhead;
    m_keptAhead = ahead;

    const qreal above = down ? keepBehind : ahead;
    const qreal below = down ? ahead : keepBehind;
    const int first = rowAt(top - visible * above);
    const int last = rowAt(top + visible * (1 + below));
    // Rows that stay learn first whether they are in view, so that a picture arriving right
    // after fades in or not as it should; rows that come are made with it.
    if (viewMoved)
        m_nearRows.viewChanged();
    if (first != m_nearRows.first() || last != m_nearRows.last()) {
        m_nearRows.setRange(first, last);
        Q_EMIT nearRowsChanged();
    } else if (aheadChanged) {
        Q_EMIT nearRowsChanged();
    }
    if (viewMoved)
        Q_EMIT visibleRowsChanged();
    updatePlace(contentY, viewportHeight, zoom);
}

int ReaderStripLayout::loadPriority(int row) const
{
    // Far apart, so that no distance within the rows near the view crosses from one to the next.
    constexpr int inView = 3000;
    constexpr int ahead = 2000;
    constexpr int behind = 1000;
    if (row >= m_visibleFirst && row <= m_visibleLast)
        return inView;
    const bool below = row > m_visibleLast;
    const int distance = below ? row - m_visibleLast : m_visibleFirst - row;
    return (below == m_readingDown ? ahead : behind) - std::min(distance, 999);
}

qreal ReaderStripLayout::rowHeight(int row) const
{
    return row >= 0 && row < int(m_heights.size()) ? m_heights[size_t(row)] : 0;
}

qreal ReaderStripLayout::drawnWidth(int row) const
{
    return row >= 0 && row < int(m_widths.size()) ? m_widths[size_t(row)] : 0;
}

qreal ReaderStripLayout::rowLeft(int row) const
{
    if (row < 0 || row >= int(m_widths.size()))
        return 0;
    const double ratio = m_devicePixelRatio > 0 ? m_devicePixelRatio : 1.0;
    return std::round((m_rowWidth - m_widths[size_t(row)]) * ratio / 2) / ratio;
}

QSize ReaderStripLayout::decodeSize(int row) const
{
    return row >= 0 && row < int(m_decodeSizes.size()) ? m_decodeSizes[size_t(row)] : QSize();
}

qreal ReaderStripLayout::rowTop(int row) const
{
    return row >= 0 && row < int(m_tops.size()) ? m_leadingHeight + m_tops[size_t(row)] : 0;
}

int ReaderStripLayout::pageIndexAt(qreal contentY, qreal viewportHeight, qreal zoom) const
{
    if (m_tops.size() == 1)
        return 0;
    const double line = reader::referenceLine(contentY, viewportHeight, zoom) - m_leadingHeight;
    return reader::rowNearestTo(m_tops, m_heights, line);
}

int ReaderStripLayout::rowAt(qreal y) const
{
    if (m_tops.empty())
        return -1;
    const double inRows = y - m_leadingHeight;
    const auto after = std::upper_bound(m_tops.begin(), m_tops.end(), inRows);
    return std::max(0, int(after - m_tops.begin()) - 1);
}

qreal ReaderStripLayout::scrollOffsetFor(int row, qreal zoom, qreal contentHeight, qreal viewportHeight) const
{
    if (row < 0 || row >= int(m_tops.size()))
        return -1;
    const double top = m_leadingHeight + m_tops[size_t(row)];
    const std::vector<double> one { top };
    return reader::scrollOffsetForRow(one, 0, zoom, contentHeight, viewportHeight).value_or(-1);
}

qreal ReaderLayout::pageAspectRatio(qreal width, qreal height, qreal screenWidth)
{
    return reader::pageAspectRatio(reader::dimension(width), reader::dimension(height), screenWidth);
}

QRectF ReaderLayout::doubleTapZoomRect(QPointF point, QSizeF viewport, qreal maxScale, QRectF content, bool keepInside)
{
    return reader::doubleTapZoomRect(point, viewport, maxScale, keepInside ? std::optional<QRectF>(content) : std::nullopt);
}

QSizeF ReaderLayout::fittedPageSize(qreal width, qreal height, qreal screenWidth, QSizeF space)
{
    return reader::fittedPageSize(pageAspectRatio(width, height, screenWidth), space);
}

QSizeF ReaderLayout::pagerPageSize(qreal width, qreal height, qreal screenWidth, QSizeF space, qreal devicePixelRatio)
{
    return reader::pagerPageSize(reader::dimension(width), pageAspectRatio(width, height, screenWidth), space,
        devicePixelRatio);
}

int ReaderLayout::tabCount(int pages, bool hasStartAd, bool hasEndAd)
{
    return reader::tabCount(pages, hasStartAd, hasEndAd);
}

int ReaderLayout::pageIndexForTab(int tab, int pages, bool hasStartAd)
{
    return reader::pageIndexForTab(tab, pages, hasStartAd).value_or(-1);
}

int ReaderLayout::tabForPage(int page, bool hasStartAd)
{
    return reader::tabForPage(page, hasStartAd);
}

int ReaderLayout::edgeStep(bool leadingEdge, bool rightToLeft)
{
    return reader::edgeStep(leadingEdge, rightToLeft);
}

bool ReaderLayout::isInEdgeStrip(qreal x, qreal width, qreal share)
{
    return reader::isInEdgeStrip(x, width, share);
}

int ReaderLayout::edgeTapStep(qreal x, qreal width, bool rightToLeft)
{
    return reader::edgeTapStep(x, width, rightToLeft);
}

qreal ReaderLayout::edgeTapShare()
{
    return reader::edgeTapShare;
}

int ReaderLayout::steppedTab(int current, int step, int tabCount)
{
    return reader::steppedTab(current, step, tabCount).value_or(-1);
}

} // namespace morvi
