#include "MorviUI/ImageItem.h"

#include "MorviUI/CertificateRefusal.h"
#include "MorviUI/ImageLoader.h"
#include "MorviUI/UrlOpener.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>

#include <algorithm>
#include <cmath>

namespace morvi {

ImageItem::ImageItem(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

ImageItem::~ImageItem()
{
    dropRequest();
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
    m_textureDirty = true;
    update();
}

void ImageItem::setRadius(qreal radius)
{
    radius = std::max<qreal>(0, radius);
    if (qFuzzyCompare(m_radius + 1, radius + 1))
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    m_textureDirty = true;
    update();
}

void ImageItem::setPriority(int priority)
{
    if (m_priority == priority)
        return;
    m_priority = priority;
    Q_EMIT priorityChanged();
    if (m_request)
        m_request->setPriority(effectivePriority());
}

void ImageItem::setMemoryPool(MemoryPool pool)
{
    if (m_memoryPool == pool)
        return;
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
    request->disconnect(this);
    request->cancel();
    request->deleteLater();
}

void ImageItem::reload()
{
    if (!isComponentComplete())
        return; // all properties are in when the component completes; load once, then
    dropRequest();
    setRefusal({});
    const QSize box = m_sourceSize.isValid() ? m_sourceSize : QSize();

    if (!m_encodedData.isEmpty()) {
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
            setStatus(m_source.isEmpty() ? Null : Error);
            return;
        }
        // Asked for only once there is a picture to load: an item without one (a cover whose frame
        // has no size yet) starts nothing.
        ImageLoader* loader = ImageLoader::shared();
        if (m_cached) {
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
        m_request = loader->load(url, box, m_cached, effectivePriority(),
                                 m_memoryPool == PageMemory ? ImageMemoryPool::Pages : ImageMemoryPool::Shared);
    }

    connect(m_request, &ImageRequest::ready, this, [this](const QImage& image) {
        dropRequest();
        setImage(image);
        setStatus(Ready);
    });
    connect(m_request, &ImageRequest::failed, this, [this](bool worthAskingAgain) {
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
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void ImageItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    if (change == ItemDevicePixelRatioHasChanged) {
        m_textureDirty = true;
        update();
    } else if (change == ItemVisibleHasChanged && m_request) {
        m_request->setPriority(effectivePriority()); // shown again: also goes to the front
    }
    QQuickItem::itemChange(change, value);
}

void ImageItem::placement(QSizeF bounds, QSize imageSize, FillMode mode, QRectF* target, QRectF* source)
{
    *target = QRectF(QPointF(0, 0), bounds);
    *source = QRectF(QPointF(0, 0), QSizeF(imageSize));
    if (imageSize.isEmpty() || bounds.isEmpty() || mode == Stretch)
        return;
    const qreal sx = bounds.width() / imageSize.width();
    const qreal sy = bounds.height() / imageSize.height();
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

QSGNode* ImageItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    auto* node = static_cast<QSGImageNode*>(oldNode);
    if (m_image.isNull() || width() <= 0 || height() <= 0 || !window()) {
        delete node;
        return nullptr;
    }

    const qreal dpr = window()->effectiveDevicePixelRatio();
    const QSize pixels(std::max(1, int(std::ceil(width() * dpr))), std::max(1, int(std::ceil(height() * dpr))));
    const bool rounded = m_radius > 0;
    if (rounded && pixels != m_nodePixels)
        m_textureDirty = true;

    if (!node || m_textureDirty) {
        // A fresh node per texture keeps ownership simple: the node owns and frees its texture.
        delete node;
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setTexture(window()->createTextureFromImage(rounded ? roundedImage(pixels) : m_image));
        m_textureDirty = false;
        m_nodePixels = rounded ? pixels : QSize();
    }
    node->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);

    if (rounded) {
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

} // namespace morvi
