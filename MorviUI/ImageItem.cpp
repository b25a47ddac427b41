/*
 * Loads a picture through ImageLoader and draws it as scene graph nodes, either as one texture or
 * as a grid of tiles. The setters that change what is loaded lead to reload(), which drops pending
 * work, then takes the picture from memory or starts a request whose signals fill in m_image or
 * m_tiles before the status changes. These handlers touch no nodes: they mark textures or the grid
 * dirty and call update(), and updatePaintNode() later turns that state into nodes and clears the
 * marks. For a tiled picture followTiles() runs on each window frame and decides which tiles are
 * asked for and which are let go.
 */
#include "MorviUI/ImageItem.h"

#include "MorviUI/CertificateRefusal.h"
#include "MorviUI/ImageLoader.h"
#include "MorviUI/UrlOpener.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGNode>
#include <QSGRendererInterface>
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
#include <rhi/qrhi.h>
#endif

#include <algorithm>
#include <climits>
#include <cmath>

namespace morvi {

namespace {

// The tiles of a picture drawn in tiles, one image node for each tile that has its pixels, by the
// tile's place in the grid. A transform node (that moves nothing) rather than a plain one: the
// software renderer places a node added under a plain node later as if at the window's origin.
class TiledNode final : public QSGTransformNode {
public:
    // Runs parallel to ImageItem's m_tiles: the same index means the same tile, and null means no
    // pixels are drawn for it. The nodes are children in the tree, so deleting this node deletes
    // them too.
    std::vector<QSGImageNode*> tiles;
};

} // namespace

ImageItem::ImageItem(QQuickItem* parent)
    : QQuickItem(parent)
{
    // Without this flag the scene graph does not call updatePaintNode() and nothing is drawn.
    setFlag(ItemHasContents, true);
}

ImageItem::~ImageItem()
{
    dropRequest();
    dropTiles();
}

void ImageItem::learnTextureLimit(QQuickWindow* window)
{
    // On the scene graph's thread, while the window's thread waits: the graphics context is the
    // renderer's own and current.
    if (!window || ImageLoader::rendererTextureLimit() > 0)
        return;
    QSGRendererInterface* renderer = window->rendererInterface();
    if (!renderer)
        return;
    // Zero means not learned: nothing is stored, and the next paint tries again.
    int limit = 0;
    if (renderer->graphicsApi() == QSGRendererInterface::Software) {
        limit = INT_MAX; // a raster picture of any size
    } else {
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        if (QRhi* rhi = window->rhi())
            limit = rhi->resourceLimit(QRhi::TextureSizeMax);
#else
        // Qt 6.4 names its hardware interface only privately; OpenGL says it itself.
        if (renderer->graphicsApi() == QSGRendererInterface::OpenGL) {
            if (QOpenGLContext* context = QOpenGLContext::currentContext()) {
                GLint side = 0;
                context->functions()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
                limit = int(side);
            }
        }
#endif
    }
    if (limit > 0)
        ImageLoader::setRendererTextureLimit(limit);
}

// A tile without pixels holds a null image, which counts as zero bytes.
qint64 ImageItem::tileBytesHeld() const
{
    qint64 bytes = 0;
    for (const Tile& tile : m_tiles)
        bytes += tile.image.sizeInBytes();
    return bytes;
}

void ImageItem::setSource(const QString& source)
{
    if (m_source == source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
    reload();
}

void ImageItem::setEncodedData(const QByteArray& data)
{
    if (m_encodedData == data)
        return;
    m_encodedData = data;
    Q_EMIT encodedDataChanged();
    reload();
}

void ImageItem::setCached(bool cached)
{
    if (m_cached == cached)
        return;
    m_cached = cached;
    Q_EMIT cachedChanged();
    reload();
}

void ImageItem::setSourceSize(QSize size)
{
    if (m_sourceSize == size)
        return;
    m_sourceSize = size;
    Q_EMIT sourceSizeChanged();
    reload();
}

void ImageItem::setFillMode(FillMode mode)
{
    if (m_fillMode == mode)
        return;
    m_fillMode = mode;
    Q_EMIT fillModeChanged();
    // With rounded corners the placement is painted into the texture, so moving the node's
    // rectangles would not be enough.
    m_textureDirty = true;
    update();
}

void ImageItem::setRadius(qreal radius)
{
    radius = std::max<qreal>(0, radius);
    // qFuzzyCompare is no use when one side is zero, the default radius, so both sides are moved
    // up by one.
    if (qFuzzyCompare(m_radius + 1, radius + 1))
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    // The corners are part of the texture, and crossing zero also switches between the rounded
    // copy and the plain picture.
    m_textureDirty = true;
    update();
}

void ImageItem::setPriority(int priority)
{
    if (m_priority == priority)
        return;
    m_priority = priority;
    Q_EMIT priorityChanged();
    reprioritise();
}

// Besides the number, the loader gives a request that is waiting to download or decode a new
// stamp, so even an unchanged priority moves it ahead of its equals.
void ImageItem::reprioritise()
{
    if (m_request)
        m_request->setPriority(effectivePriority());
    for (const Tile& tile : m_tiles) {
        if (tile.request)
            tile.request->setPriority(effectivePriority());
    }
}

void ImageItem::setMemoryPool(MemoryPool pool)
{
    if (m_memoryPool == pool)
        return;
    // Nothing is loaded again here: the new pool counts for requests made from now on, including
    // those for further tiles.
    m_memoryPool = pool;
    Q_EMIT memoryPoolChanged();
}

int ImageItem::effectivePriority() const
{
    // Pictures on a hidden page wait behind those on screen.
    return isVisible() ? m_priority : m_priority - 1;
}

void ImageItem::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void ImageItem::componentComplete()
{
    QQuickItem::componentComplete();
    reload();
}

void ImageItem::dropRequest()
{
    if (!m_request)
        return;
    // Deferred deletion: we may be inside this very request's signal.
    ImageRequest* request = std::exchange(m_request, nullptr);
    // Disconnected first, so nothing the request still does reaches this item. cancel() then marks
    // it done, which makes an answer already queued in the event loop do nothing.
    request->disconnect(this);
    request->cancel();
    request->deleteLater();
}

void ImageItem::reload()
{
    if (!isComponentComplete())
        return; // all properties are in when the component completes; load once, then
    // The old request and tiles go before any new state is set, so a late answer for the previous
    // picture cannot overwrite the new one.
    dropRequest();
    dropTiles();
    setRefusal({});
    const QSize box = m_sourceSize.isValid() ? m_sourceSize : QSize();

    // Encoded bytes win over the source: while they are set, the address is not looked at.
    if (!m_encodedData.isEmpty()) {
        // This flag and the image are settled before the status, so a handler of statusChanged
        // reads values that belong to the new picture.
        setFromMemory(false);
        setImage({});
        setStatus(Loading);
        m_request = ImageLoader::shared()->decode(m_encodedData, box);
    } else {
        const QUrl url = ImageLoader::parseSource(m_source);
        if (!ImageLoader::isLoadable(url)) {
            setFromMemory(false);
            setImage({});
            m_worthAskingAgain = false;
            // A web address the app does not fetch is a host refused, and said as one.
            if (!UrlOpener::webUrl(m_source).isEmpty())
                setRefusal(QString::fromLatin1(plainHttpRefusalKey()));
            // No source at all is an empty item, not a failure; text that gives no loadable
            // address is an error.
            setStatus(m_source.isEmpty() ? Null : Error);
            return;
        }
        // Asked for only once there is a picture to load: an item without one (a cover whose frame
        // has no size yet) starts nothing.
        ImageLoader* loader = ImageLoader::shared();
        if (m_cached) {
            // A hit goes straight to Ready within this call, with no Loading in between and no
            // request left to connect to.
            const QImage hit = loader->cachedImage(url, box);
            if (!hit.isNull()) {
                setFromMemory(true);
                setImage(hit);
                setStatus(Ready);
                return;
            }
        }
        setFromMemory(false);
        setImage({});
        setStatus(Loading);
        // The address passed isLoadable() above, so load() returns a request here and the
        // connections below can rely on it. They are made in time even for an immediate answer, as
        // the loader delivers through the event loop.
        m_request = loader->load(url, box, m_cached, effectivePriority(),
                                 m_memoryPool == PageMemory ? ImageMemoryPool::Pages : ImageMemoryPool::Shared);
    }
    connect(m_request, &ImageRequest::tiled, this, [this](QSize size) {
        dropRequest();
        startTiles(size);
    });

    // The request is dropped before the status is announced, so a handler that sets another source
    // at once finds no finished request in m_request.
    connect(m_request, &ImageRequest::ready, this, [this](const QImage& image) {
        dropRequest();
        setImage(image);
        setStatus(Ready);
    });
    connect(m_request, &ImageRequest::failed, this, [this](bool worthAskingAgain) {
        // Read first, because dropRequest() sets m_request to null.
        const std::optional<TlsFault> refusal = m_request->refusal();
        dropRequest();
        m_worthAskingAgain = worthAskingAgain;
        setRefusal(refusal ? QString::fromLatin1(certificateRefusalKey(*refusal)) : QString());
        setStatus(Error);
    });
}

void ImageItem::setRefusal(const QString& refusal)
{
    if (m_refusal == refusal)
        return;
    m_refusal = refusal;
    Q_EMIT refusalChanged();
}

void ImageItem::setFromMemory(bool fromMemory)
{
    if (m_fromMemory == fromMemory)
        return;
    m_fromMemory = fromMemory;
    Q_EMIT fromMemoryChanged();
}

void ImageItem::setImage(const QImage& image)
{
    // Only the step from nothing to nothing is skipped; any other call makes a new texture and
    // sets the implicit size again.
    if (m_image.isNull() && image.isNull())
        return;
    m_image = image;
    m_textureDirty = true;
    setImplicitSize(image.width(), image.height());
    update();
}

void ImageItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A mere move needs no new nodes. A resize changes where the picture and its tiles land, so
    // other tiles may now be near the window.
    if (newGeometry.size() != oldGeometry.size()) {
        update();
        followTiles();
    }
}

// Cuts the picture into a grid from the top left, with the last column and row taking what
// remains. With a side of 2048, a 5000 by 3000 picture gives columns 2048, 2048 and 904 wide and
// rows 2048 and 952 high, six tiles in all. The status stays Loading until askTile()'s handler
// finds no tile request outstanding.
void ImageItem::startTiles(QSize size)
{
    m_tiledSize = size;
    const int known = ImageLoader::rendererTextureLimit();
    // At least one, as the loops below advance by this step. While the renderer's limit is
    // unknown, tileSide alone decides.
    const int side = std::max(1, std::min(tileSide, known > 0 ? known : tileSide));
    for (int y = 0; y < size.height(); y += side) {
        for (int x = 0; x < size.width(); x += side) {
            Tile tile;
            tile.region = QRect(x, y, std::min(side, size.width() - x), std::min(side, size.height() - y));
            m_tiles.push_back(std::move(tile));
        }
    }
    // Tells the next paint that its nodes, which are matched to tiles by index, belong to another
    // grid.
    m_tileGridChanged = true;
    setImplicitSize(size.width(), size.height());
    // Every frame the window draws may have moved the picture under it: the tiles follow.
    if (window())
        m_frameWatch = connect(window(), &QQuickWindow::afterAnimating, this, &ImageItem::followTiles);
    followTiles();
    update();
}

void ImageItem::dropTiles()
{
    disconnect(m_frameWatch);
    for (Tile& tile : m_tiles) {
        if (ImageRequest* request = std::exchange(tile.request, nullptr)) {
            request->disconnect(this);
            request->cancel();
            request->deleteLater();
        }
    }
    // An item that had no tiles skips this, so an ordinary reload asks for no extra repaint from
    // here.
    if (!m_tiles.empty() || m_tiledSize.isValid()) {
        m_tiles.clear();
        m_tiledSize = QSize();
        m_tileGridChanged = true;
        update();
    }
}

// Scales a region of the picture into item coordinates, not yet clipped to the item. A 1000 by
// 30000 picture in a 500 by 15000 item has a scale of 0.5, so the region at y 2048, 2048 high,
// lands at y 1024, 1024 high.
QRectF ImageItem::tileTarget(const QRect& region) const
{
    // Where the region lands in the item, as the whole picture is placed.
    QRectF target;
    QRectF source;
    placement(size(), m_tiledSize, m_fillMode, &target, &source);
    // Avoids dividing by zero below; the empty result intersects nothing.
    if (source.isEmpty())
        return {};
    const qreal sx = target.width() / source.width();
    const qreal sy = target.height() / source.height();
    return QRectF(target.x() + (region.x() - source.x()) * sx, target.y() + (region.y() - source.y()) * sy,
                  region.width() * sx, region.height() * sy);
}

void ImageItem::followTiles()
{
    if (m_tiles.empty() || !window() || width() <= 0 || height() <= 0)
        return;
    // The window's part of this item, and a window's height (and width) around it: the tiles
    // there are decoded before they come into view, and kept while the reader glances back. Those
    // beyond twice that are let go.
    const QRectF shown = mapRectFromScene(QRectF(QPointF(0, 0), QSizeF(window()->size())));
    // With a window 800 high showing y 1000 to 1800 of the item, near spans 200 to 2600 and kept
    // -600 to 3400. A tile between the two keeps what it has but is not asked for, so small
    // scrolls back and forth do not decode the same tile again and again.
    const QRectF near = shown.adjusted(-shown.width(), -shown.height(), shown.width(), shown.height());
    const QRectF kept = shown.adjusted(-2 * shown.width(), -2 * shown.height(), 2 * shown.width(), 2 * shown.height());
    bool changed = false;
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        Tile& tile = m_tiles[i];
        const QRectF at = tileTarget(tile.region);
        if (isVisible() && at.intersects(near)) {
            if (tile.image.isNull() && !tile.request)
                askTile(i);
        } else if (!at.intersects(kept)) {
            // With the request and the image both gone, the tile is back in its first state and is
            // asked for again when it comes near.
            if (ImageRequest* request = std::exchange(tile.request, nullptr)) {
                request->disconnect(this);
                request->cancel();
                request->deleteLater();
            }
            if (!tile.image.isNull()) {
                tile.image = QImage();
                // Dirty with a null image: the next paint removes the tile's node and its texture.
                tile.textureDirty = true;
                changed = true;
            }
        }
    }
    if (changed)
        update();
}

// The handlers hold the index, not a reference. It stays valid because the grid keeps its size
// until dropTiles(), which disconnects each tile request before clearing the vector.
void ImageItem::askTile(size_t index)
{
    const QUrl url = ImageLoader::parseSource(m_source);
    const QSize box = m_sourceSize.isValid() ? m_sourceSize : QSize();
    ImageRequest* request = ImageLoader::shared()->load(url, box, m_cached, effectivePriority(),
        m_memoryPool == PageMemory ? ImageMemoryPool::Pages : ImageMemoryPool::Shared, ImagePart { m_tiles[index].region, 0 });
    if (!request)
        return;
    m_tiles[index].request = request;
    connect(request, &ImageRequest::ready, this, [this, index](const QImage& image) {
        Tile& tile = m_tiles[index];
        if (ImageRequest* done = std::exchange(tile.request, nullptr)) {
            done->disconnect(this);
            done->deleteLater();
        }
        tile.image = image;
        tile.textureDirty = true;
        update();
        // Shown once the first tiles asked for are all there.
        if (m_status == Loading
            && std::none_of(m_tiles.begin(), m_tiles.end(), [](const Tile& other) { return other.request != nullptr; }))
            setStatus(Ready);
    });
    connect(request, &ImageRequest::failed, this, [this](bool worthAskingAgain) {
        // One part missing is the picture failing: asked for again (Retry, the reader's
        // recovery), it starts over.
        dropTiles();
        // Set by hand, as setImage() with a null image returns early when m_image is already null,
        // which it is for a tiled picture.
        setImplicitSize(0, 0);
        m_worthAskingAgain = worthAskingAgain;
        setStatus(Error);
    });
}

void ImageItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    // Uses the window given with the change, which is null when the item leaves its scene. This
    // also starts the watch for tiles that were set up while there was no window.
    if (change == ItemSceneChange) {
        disconnect(m_frameWatch);
        if (value.window && !m_tiles.empty())
            m_frameWatch = connect(value.window, &QQuickWindow::afterAnimating, this, &ImageItem::followTiles);
    }
    // The rounded texture is made in device pixels, so it has to be painted again for the new
    // ratio.
    if (change == ItemDevicePixelRatioHasChanged) {
        m_textureDirty = true;
        update();
    } else if (change == ItemVisibleHasChanged) {
        reprioritise(); // shown again: also goes to the front
        followTiles();
    }
    QQuickItem::itemChange(change, value);
}

// Fit shrinks the target, crop shrinks the source. For a 1000 by 500 picture in 300 by 300 the
// scales are 0.3 and 0.6: fit takes 0.3 and gives a 300 by 150 target at y 75, while crop takes
// 0.6 and uses the 500 by 500 source at x 250.
void ImageItem::placement(QSizeF bounds, QSize imageSize, FillMode mode, QRectF* target, QRectF* source)
{
    *target = QRectF(QPointF(0, 0), bounds);
    *source = QRectF(QPointF(0, 0), QSizeF(imageSize));
    // An empty picture or bounds leaves here too, before the divisions below.
    if (imageSize.isEmpty() || bounds.isEmpty() || mode == Stretch)
        return;
    const qreal sx = bounds.width() / imageSize.width();
    const qreal sy = bounds.height() / imageSize.height();
    // The ratio of the two scales is how far the shapes differ. A 300 by 250 picture in 320 by 250
    // gives about 1.07 and is cropped; a 1000 by 500 one in a square gives 2 and is shown whole.
    if (mode == FitUnlessClose)
        mode = std::max(sx, sy) / std::min(sx, sy) <= closeAspect ? PreserveAspectCrop : PreserveAspectFit;
    if (mode == PreserveAspectFit) {
        const qreal scale = std::min(sx, sy);
        const QSizeF shown(imageSize.width() * scale, imageSize.height() * scale);
        *target = QRectF(QPointF((bounds.width() - shown.width()) / 2, (bounds.height() - shown.height()) / 2),
                         shown);
    } else {
        // Crop the middle of the picture to the bounds' shape.
        const qreal scale = std::max(sx, sy);
        const QSizeF used(bounds.width() / scale, bounds.height() / scale);
        *source = QRectF(QPointF((imageSize.width() - used.width()) / 2, (imageSize.height() - used.height()) / 2),
                         used);
    }
}

QImage ImageItem::roundedImage(QSize pixels) const
{
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Turns the radius from item units into texture pixels: an item 100 wide painted into 200
    // pixels has a scale of 2, so a radius of 8 becomes 16.
    const qreal scale = pixels.width() / std::max<qreal>(1, width());
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(pixels)), m_radius * scale, m_radius * scale);
    // Antialiased edge: paint the shape, then keep the picture only where the shape is.
    painter.fillPath(shape, Qt::black);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    QRectF target;
    QRectF source;
    placement(QSizeF(pixels), m_image.size(), m_fillMode, &target, &source);
    painter.drawImage(target, m_image, source);
    return out;
}

// The type of the old node tells what was drawn before: a transform node means tiles, anything
// else a whole picture. Each path deletes the other's node before going on, since the casts would
// otherwise be wrong.
QSGNode* ImageItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    learnTextureLimit(window());
    if (m_tiledSize.isValid())
        return updateTileNodes(oldNode);
    // The tile nodes, if there are any, are deleted just below, so no old grid is left to replace.
    m_tileGridChanged = false;
    if (oldNode && oldNode->type() == QSGNode::TransformNodeType) {
        delete oldNode; // tiles drawn before
        oldNode = nullptr;
    }
    auto* node = static_cast<QSGImageNode*>(oldNode);
    if (m_image.isNull() || width() <= 0 || height() <= 0 || !window()) {
        delete node;
        return nullptr;
    }

    const qreal dpr = window()->effectiveDevicePixelRatio();
    // Rounded up and at least one, so the texture covers the item: a width of 33.5 at a ratio of
    // 1.5 is 50.25, which makes 51 pixels.
    const QSize pixels(std::max(1, int(std::ceil(width() * dpr))), std::max(1, int(std::ceil(height() * dpr))));
    const bool rounded = m_radius > 0;
    // Only the rounded copy depends on the item's size; a plain picture is resized by its
    // rectangles alone and keeps its texture.
    if (rounded && pixels != m_nodePixels)
        m_textureDirty = true;

    if (!node || m_textureDirty) {
        // A fresh node per texture keeps ownership simple: the node owns and frees its texture.
        delete node;
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setTexture(window()->createTextureFromImage(rounded ? roundedImage(pixels) : m_image));
        m_textureDirty = false;
        // An invalid size for a plain picture differs from any real one, so it cannot be taken for
        // a rounded texture that fits.
        m_nodePixels = rounded ? pixels : QSize();
    }
    node->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);

    if (rounded) {
        // The placement is already painted into the rounded copy, so the whole texture goes over
        // the whole item.
        node->setRect(boundingRect());
        node->setSourceRect(QRectF(QPointF(0, 0), QSizeF(pixels)));
    } else {
        QRectF target;
        QRectF source;
        placement(size(), m_image.size(), m_fillMode, &target, &source);
        node->setRect(target);
        node->setSourceRect(source);
    }
    return node;
}

QSGNode* ImageItem::updateTileNodes(QSGNode* oldNode)
{
    TiledNode* node = oldNode && oldNode->type() == QSGNode::TransformNodeType ? static_cast<TiledNode*>(oldNode) : nullptr;
    if (oldNode && !node)
        delete oldNode; // a whole picture drawn before
    // Deleting the node takes the tile nodes and their textures with it, so tiles that already
    // have pixels are marked to get new ones.
    if (m_tileGridChanged) {
        delete node;
        node = nullptr;
        m_tileGridChanged = false;
        for (Tile& tile : m_tiles)
            tile.textureDirty = true;
    }
    if (!m_tiledSize.isValid() || !window())
        return node;
    if (!node) {
        node = new TiledNode;
        node->tiles.assign(m_tiles.size(), nullptr);
    }
    const QRectF bounds = boundingRect();
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        Tile& tile = m_tiles[i];
        QSGImageNode*& tileNode = node->tiles[i];
        // Textures are made again only for tiles whose pixels changed. The rectangles below are
        // worked out on every paint, so a resize or another fill mode costs no upload.
        if (tile.textureDirty) {
            tile.textureDirty = false;
            if (tileNode) {
                node->removeChildNode(tileNode);
                delete tileNode;
                tileNode = nullptr;
            }
            if (!tile.image.isNull()) {
                tileNode = window()->createImageNode();
                tileNode->setOwnsTexture(true);
                tileNode->setTexture(window()->createTextureFromImage(tile.image));
                node->appendChildNode(tileNode);
            }
        }
        if (!tileNode)
            continue;
        // Cropped to the item, as a whole picture placed the same way would be.
        const QRectF at = tileTarget(tile.region);
        const QRectF drawn = at.intersected(bounds);
        // The node and its texture stay, drawn as nothing, so the tile can come back without an
        // upload.
        if (drawn.isEmpty() || at.isEmpty()) {
            tileNode->setRect(QRectF());
            continue;
        }
        // Picture pixels per item unit. The source rectangle counts from the tile's own corner, as
        // its texture holds just that region: with 2048 rows shown 1024 high the factor is 2, and
        // cutting 100 units off the top starts the source at row 200.
        const qreal sx = tile.region.width() / at.width();
        const qreal sy = tile.region.height() / at.height();
        tileNode->setRect(drawn);
        tileNode->setSourceRect(QRectF((drawn.x() - at.x()) * sx, (drawn.y() - at.y()) * sy, drawn.width() * sx, drawn.height() * sy));
        tileNode->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    }
    return node;
}

} // namespace morvi
