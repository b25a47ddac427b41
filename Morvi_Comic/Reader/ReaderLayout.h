#pragma once

// The geometry of the two readers as plain functions: how tall a page row is, which page sits at
// the middle of the strip, where the strip scrolls for a page, the rectangle a double tap zooms
// to, how big a page is in the pager, and how the pager's tabs map to pages. The QML only lays
// out what these decide.

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include "Morvi_Comic/Reader/ReaderPagesModel.h"

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace morvi {



namespace reader {

/// A row's height is its width times this: the picture's own proportions when the service gave a
/// usable size, else 500 points for a row as wide as the screen.
double pageAspectRatio(std::optional<qint64> width, std::optional<qint64> height, double screenWidth);

/// The line, in unzoomed strip coordinates, whose page counts as the one being read.
double referenceLine(double contentY, double viewportHeight, double zoom);

/// The row whose vertical middle is nearest to `line`; on a tie the lower index. -1 without rows.
int rowNearestTo(const std::vector<double>& tops, const std::vector<double>& heights, double line);

/// Where the strip scrolls to show a row at the top: its top at the current zoom, kept within
/// the content. Nothing for a row that does not exist.
std::optional<double> scrollOffsetForRow(const std::vector<double>& tops, int row, double zoom, double contentHeight,
    double viewportHeight);

/// The rectangle (in unzoomed content coordinates) a double tap at `point` zooms to:
/// min(maxScale, 2.5) at least 1, centred on the point and, when `content` is given, kept inside it.
QRectF doubleTapZoomRect(QPointF point, QSizeF viewport, double maxScale, std::optional<QRectF> content);

/// A page as large as fits in `space` with its proportions (`ratio` = height / width).
QSizeF fittedPageSize(double ratio, QSizeF space);

/// How wide a page is drawn in a space `space` wide: the whole space, but never wider than the
/// picture's own pixels on this screen (`pixelWidth` / `devicePixelRatio`), so a wide window does
/// not blow a page up past its sharpness. A page whose width is not known takes the whole space.
double pageDrawWidth(std::optional<qint64> pixelWidth, double space, double devicePixelRatio);

/// A strip row's size in device pixels: as wide as pageDrawWidth() allows, in whole pixels, and
/// for a page whose size is known exactly as tall as the decoder makes its picture at that width,
/// so that the picture fills the row to the pixel and the next row starts where it ends. A page
/// of unknown size is given its fallback proportions, rounded to whole pixels. Empty for a
/// space of no width.
QSize stripRowPixels(std::optional<qint64> pixelWidth, std::optional<qint64> pixelHeight, double space, double screenWidth,
    double devicePixelRatio);

/// The pager's page: fitted into `space` (see fittedPageSize()), then no wider than its pixels
/// (see pageDrawWidth()), keeping its proportions.
QSizeF pagerPageSize(std::optional<qint64> pixelWidth, double ratio, QSizeF space, double devicePixelRatio);

/// The pager's tabs: [start ad] + pages + [end ad].
int tabCount(int pages, bool hasStartAd, bool hasEndAd);
std::optional<int> pageIndexForTab(int tab, int pages, bool hasStartAd);
int tabForPage(int page, bool hasStartAd);
/// Where a tap on an edge strip moves: +1 forward, -1 back.
int edgeStep(bool leadingEdge, bool rightToLeft);
/// The share of the pager's width at either side whose taps turn pages.
inline constexpr double edgeTapShare = 0.25;
/// Whether `x` lies in the strip `share` of `width` wide at the left or right side of a view.
bool isInEdgeStrip(double x, double width, double share);
/// What a tap at `x` on a pager `width` wide does: a step (see edgeStep()) in the edge strips,
/// 0 between them.
int edgeTapStep(double x, double width, bool rightToLeft);
/// The tab a step lands on; nothing past either end.
std::optional<int> steppedTab(int current, int step, int tabCount);

} // namespace reader

class ReaderStripLayout;

/// The page rows near the view, in page order, for the strip's Repeater: a long episode has a
/// thousand pages, and only these have an item. As the view moves, the rows that leave the window
/// are removed and those that enter it inserted; the rest keep their items (and pictures). Each
/// row gives its place in the strip, so the rows need no item above them to be positioned.
class ReaderStripRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by a strip layout")

public:
    enum Role {
        PageIndexRole = Qt::UserRole + 1,
        MediaUrlRole,
        /// The row's top below the leading block, unzoomed.
        RowTopRole,
        RowHeightRole,
        /// How wide the page is drawn: the strip's width or less (see reader::pageDrawWidth()),
        /// centred in the strip.
        DrawnWidthRole,
        /// Whether the row is in the viewport now: a picture that arrives then fades in, one that
        /// arrives out of sight is simply there when it comes into view.
        InViewRole,
        /// What its picture's load is worth (see ReaderStripLayout::loadPriority()).
        LoadPriorityRole,
        /// Where the row starts across the strip: centred, on a whole device pixel.
        RowLeftRole,
        /// The box its picture is decoded for (an image's sourceSize): the row's width in device
        /// pixels and, for a page of known size, no height, so the decoder's own height is the
        /// row's; see reader::stripRowPixels().
        DecodeSizeRole,
    };
    Q_ENUM(Role)

    explicit ReaderStripRows(ReaderStripLayout& layout);

    int first() const { return m_first; }
    int last() const { return m_last; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    friend class ReaderStripLayout;
    /// Pages `first` to `last` (inclusive; none when last < first).
    void setRange(int first, int last);
    /// Every row goes: their pages are not the ones they were made for.
    void clear();
    /// The rows' places changed (another width).
    void placesChanged();
    /// The rows in view or the direction of reading changed.
    void viewChanged();

    const ReaderStripLayout& m_layout;
    int m_first = 0;
    int m_last = -1;
};

/// The strip's rows as the view model's pages give them, for the strip's QML: row heights, the
/// page in view and the offset that shows a page. Rows are laid out one under the other below a
/// leading block (the start ad), all as wide as the strip.
class ReaderStripLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(morvi::ReaderPagesModel* pages READ pages WRITE setPages NOTIFY pagesChanged)
    /// The rows near the view (see updateNearRows()), the only ones the strip makes items for.
    Q_PROPERTY(morvi::ReaderStripRows* nearRows READ nearRows CONSTANT)
    Q_PROPERTY(int nearFirst READ nearFirst NOTIFY nearRowsChanged)
    Q_PROPERTY(int nearLast READ nearLast NOTIFY nearRowsChanged)
    /// The rows intersecting the viewport at the last updateNearRows(); none (-1, -2) before.
    Q_PROPERTY(int visibleFirst READ visibleFirst NOTIFY visibleRowsChanged)
    Q_PROPERTY(int visibleLast READ visibleLast NOTIFY visibleRowsChanged)
    /// Whether the strip was last moved towards its end (also before it moved at all).
    Q_PROPERTY(bool readingDown READ readingDown NOTIFY visibleRowsChanged)
    Q_PROPERTY(qreal rowWidth READ rowWidth WRITE setRowWidth NOTIFY geometryChanged)
    Q_PROPERTY(qreal screenWidth READ screenWidth WRITE setScreenWidth NOTIFY geometryChanged)
    /// The screen's pixel density: a page is drawn no wider than its pixels on it.
    Q_PROPERTY(qreal devicePixelRatio READ devicePixelRatio WRITE setDevicePixelRatio NOTIFY geometryChanged)
    Q_PROPERTY(qreal leadingHeight READ leadingHeight WRITE setLeadingHeight NOTIFY geometryChanged)
    /// Height of every page row together.
    Q_PROPERTY(qreal pagesHeight READ pagesHeight NOTIFY geometryChanged)
    /// The view the strip is scrolled in (content offset, viewport height, zoom) and how many
    /// viewports of rows it keeps beyond the visible part: bound by the strip's QML, so that the
    /// rows near the view and the page in view follow every scroll here, without script run on
    /// each frame.
    Q_PROPERTY(qreal contentY READ contentY WRITE setContentY NOTIFY viewChanged)
    Q_PROPERTY(qreal viewportHeight READ viewportHeight WRITE setViewportHeight NOTIFY viewChanged)
    Q_PROPERTY(qreal zoom READ zoom WRITE setZoom NOTIFY viewChanged)
    Q_PROPERTY(qreal keepBehind READ keepBehind WRITE setKeepBehind NOTIFY viewChanged)
    Q_PROPERTY(qreal keepAhead READ keepAhead WRITE setKeepAhead NOTIFY viewChanged)
    /// How many viewports ahead the rows near the view reach at the last updateNearRows():
    /// `keepAhead`, or more while the strip moves fast (see updateNearRows()).
    Q_PROPERTY(qreal keptAhead READ keptAhead NOTIFY nearRowsChanged)
    /// How far ahead of a moving strip its rows are made, in milliseconds: the distance it covers
    /// in this time at the speed it moves, so a page's picture is fetched and decoded before it
    /// comes into view. 0 keeps `keepAhead` whatever the speed.
    Q_PROPERTY(qreal leadMs READ leadMs WRITE setLeadMs NOTIFY viewChanged)
    /// How far to move the rows from where the scroll puts them so that they stand on whole device
    /// pixels: the view scrolls by whole points, and on a screen of a fractional pixel ratio a
    /// point is not a whole number of pixels (a picture drawn between two pixels leaves a hairline
    /// of the ground beside it). Less than a pixel; 0 at a whole ratio.
    Q_PROPERTY(qreal pixelShift READ pixelShift NOTIFY pixelShiftChanged)
    /// The page being read at the view's position (see pageIndexAt()); -1 without pages.
    Q_PROPERTY(int pageInView READ pageInView NOTIFY pageInViewChanged)
    /// Whether part of the leading block, or of what follows the pages, is in the viewport.
    Q_PROPERTY(bool leadingInView READ leadingInView NOTIFY edgesInViewChanged)
    Q_PROPERTY(bool trailingInView READ trailingInView NOTIFY edgesInViewChanged)

public:
    explicit ReaderStripLayout(QObject* parent = nullptr);

    ReaderPagesModel* pages() const { return m_pages; }
    void setPages(ReaderPagesModel* pages);
    qreal rowWidth() const { return m_rowWidth; }
    void setRowWidth(qreal width);
    qreal screenWidth() const { return m_screenWidth; }
    void setScreenWidth(qreal width);
    qreal devicePixelRatio() const { return m_devicePixelRatio; }
    void setDevicePixelRatio(qreal ratio);
    qreal leadingHeight() const { return m_leadingHeight; }
    void setLeadingHeight(qreal height);
    qreal pagesHeight() const { return m_pagesHeight; }
    ReaderStripRows* nearRows() { return &m_nearRows; }
    qreal contentY() const { return m_contentY; }
    void setContentY(qreal y);
    qreal viewportHeight() const { return m_viewportHeight; }
    void setViewportHeight(qreal height);
    qreal zoom() const { return m_zoom; }
    void setZoom(qreal zoom);
    qreal keepBehind() const { return m_keepBehind; }
    void setKeepBehind(qreal viewports);
    qreal keepAhead() const { return m_keepAhead; }
    void setKeepAhead(qreal viewports);
    qreal keptAhead() const { return m_keptAhead; }
    qreal pixelShift() const { return m_pixelShift; }
    /// The clock the strip's speed is measured by, in milliseconds (a steady clock unless set).
    void setClock(std::function<qint64()> now);
    qreal leadMs() const { return m_leadMs; }
    void setLeadMs(qreal ms);
    /// The speed is the distance moved over about this time, and over no less than the shorter.
    static constexpr qint64 speedWindowMs = 100;
    static constexpr qint64 shortestSpeedSpanMs = 32;
    /// At most this many viewports ahead, however fast: a fling is read by no one, and every row
    /// ahead holds a picture.
    static constexpr qreal mostAhead = 8;
    int pageInView() const { return m_pageInView; }
    bool leadingInView() const { return m_leadingInView; }
    bool trailingInView() const { return m_trailingInView; }
    int nearFirst() const { return m_nearRows.first(); }
    int nearLast() const { return m_nearRows.last(); }
    int visibleFirst() const { return m_visibleFirst; }
    int visibleLast() const { return m_visibleLast; }
    bool readingDown() const { return m_readingDown; }
    /// Higher loads first: the rows in view, then those ahead in the direction of reading, nearest
    /// first, then those behind, nearest first.
    int loadPriority(int row) const;
    const QList<ComicPage>& pageList() const;
    /// A row's top below the leading block; 0 for a row that does not exist.
    qreal rowTopInRows(int row) const;

    Q_INVOKABLE qreal rowHeight(int row) const;
    /// How wide the row's page is drawn; 0 for a row that does not exist.
    Q_INVOKABLE qreal drawnWidth(int row) const;
    /// Where the row starts across the strip (centred, on a whole device pixel).
    Q_INVOKABLE qreal rowLeft(int row) const;
    /// The box the row's picture is decoded for (see ReaderStripRows::DecodeSizeRole).
    QSize decodeSize(int row) const;
    /// The row's top in unzoomed strip coordinates (below the leading block).
    Q_INVOKABLE qreal rowTop(int row) const;
    /// The page being read at this scroll position; -1 without pages.
    Q_INVOKABLE int pageIndexAt(qreal contentY, qreal viewportHeight, qreal zoom) const;
    /// The row that contains the unzoomed strip position `y` (clamped to the rows); -1 without pages.
    Q_INVOKABLE int rowAt(qreal y) const;
    /// The content offset that shows the page at the top; -1 for a page that is not loaded.
    Q_INVOKABLE qreal scrollOffsetFor(int row, qreal zoom, qreal contentHeight, qreal viewportHeight) const;
    /// The rows near the view become those within `keepAhead` viewports of the visible part of
    /// the strip in the direction of reading (the way it last moved) and `keepBehind` viewports
    /// the other way, at this scroll position: the pages a reader comes to next are loaded and
    /// decoded before they enter the view. While the strip moves, the rows ahead reach as far as
    /// it moves in `leadMs` (up to `mostAhead` viewports) when that is further: a fast scroll
    /// would otherwise outrun its pictures. A reach, once made, holds for `leadMs` while the
    /// strip keeps its way, however its speed wavers; a jump or a turn the other way ends it.
    Q_INVOKABLE void updateNearRows(qreal contentY, qreal viewportHeight, qreal zoom, qreal keepBehind, qreal keepAhead);
    /// updateNearRows() at the view's bound position.
    Q_INVOKABLE void followView();
    /// Whether a change of the strip's geometry (width, pixel ratio, viewport, leading block) is
    /// still settling: until the event loop has had a turn without one, the page in view stays
    /// the one read before it, and where the view stands is not taken as the reader's place.
    bool isSettling() const { return m_settling; }

    /// The place being read: the row at the middle line of the viewport and how far down that row
    /// the line lies (a share of the row's height; beyond 0..1 above the first row or below the
    /// last). Nothing while the strip is at its very top, or before it moved at all.
    struct Place {
        int row = 0;
        double share = 0;
    };
    std::optional<Place> place() const { return m_place; }

Q_SIGNALS:
    void pagesChanged();
    void geometryChanged();
    void nearRowsChanged();
    void visibleRowsChanged();
    void viewChanged();
    void pageInViewChanged();
    void edgesInViewChanged();
    void pixelShiftChanged();
    /// The strip's geometry changed under the place being read: the view is to stand at
    /// `contentY` (already taken as the bound position) so that the same page, at the same place
    /// within it, is read. The view clamps it to its content.
    void placeKept(qreal contentY);

private:
    /// `keepPlace`: the rows moved (another width or ratio), so the view follows the place read;
    /// appended rows move nothing.
    void rebuild(bool keepPlace = true);
    /// The place read at this position (see place()).
    std::optional<Place> placeAt(qreal contentY) const;
    /// The geometry changed: the view is put back on the place read, and settles.
    void keepPlace();
    void settled();
    void pagesReplaced();
    /// The page in view and the edges in view at this position.
    void updatePlace(qreal contentY, qreal viewportHeight, qreal zoom);
    void updatePixelShift();

    QPointer<ReaderPagesModel> m_pages;
    qreal m_rowWidth = 0;
    qreal m_screenWidth = 0;
    qreal m_devicePixelRatio = 1;
    qreal m_leadingHeight = 0;
    qreal m_pagesHeight = 0;
    std::vector<double> m_ratios;
    std::vector<double> m_tops; // below the leading block
    std::vector<double> m_heights;
    std::vector<double> m_widths;
    std::vector<QSize> m_decodeSizes;
    ReaderStripRows m_nearRows { *this };
    int m_visibleFirst = -1;
    int m_visibleLast = -2;
    bool m_readingDown = true;
    std::optional<qreal> m_lastTop; // unzoomed, at the last updateNearRows()
    qreal m_contentY = 0;
    qreal m_viewportHeight = 0;
    qreal m_zoom = 1;
    qreal m_keepBehind = 1;
    qreal m_keepAhead = 3;
    qreal m_keptAhead = 3;
    qreal m_leadMs = 0;
    qreal m_pixelShift = 0;
    std::function<qint64()> m_now;
    /// Recent positions (time, unzoomed top), oldest first, within speedWindowMs.
    std::deque<std::pair<qint64, qreal>> m_recent;
    /// The furthest reach ahead of the last leadMs and when the speed last asked for it (see
    /// updateNearRows()); 0 when nothing is held.
    qreal m_heldAhead = 0;
    qint64 m_heldSince = 0;
    int m_pageInView = -1;
    std::optional<Place> m_place;
    bool m_settling = false;
    QTimer m_settle;
    bool m_leadingInView = false;
    bool m_trailingInView = false;
};

/// The plain functions above, for bindings.
class ReaderLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ReaderLayout(QObject* parent = nullptr) : QObject(parent) { }

    Q_INVOKABLE static qreal pageAspectRatio(qreal width, qreal height, qreal screenWidth);
    Q_INVOKABLE static QRectF doubleTapZoomRect(QPointF point, QSizeF viewport, qreal maxScale, QRectF content,
        bool keepInside);
    Q_INVOKABLE static QSizeF fittedPageSize(qreal width, qreal height, qreal screenWidth, QSizeF space);
    /// The pager's page of `width` × `height` pixels (-1 when unknown): see reader::pagerPageSize().
    Q_INVOKABLE static QSizeF pagerPageSize(qreal width, qreal height, qreal screenWidth, QSizeF space,
        qreal devicePixelRatio);
    Q_INVOKABLE static int tabCount(int pages, bool hasStartAd, bool hasEndAd);
    /// -1 for an ad tab or a tab out of range.
    Q_INVOKABLE static int pageIndexForTab(int tab, int pages, bool hasStartAd);
    Q_INVOKABLE static int tabForPage(int page, bool hasStartAd);
    Q_INVOKABLE static int edgeStep(bool leadingEdge, bool rightToLeft);
    Q_INVOKABLE static bool isInEdgeStrip(qreal x, qreal width, qreal share);
    Q_INVOKABLE static int edgeTapStep(qreal x, qreal width, bool rightToLeft);
    /// The share of the pager's width at either side whose taps turn pages.
    Q_INVOKABLE static qreal edgeTapShare();
    /// -1 when the step would leave the tabs.
    Q_INVOKABLE static int steppedTab(int current, int step, int tabCount);
};

} // namespace morvi
