/*
 * Draws a named SVG symbol in one colour by rendering it into an image and recolouring each pixel
 * by its darkness. The name and colour setters schedule a repaint; paint() works out the size in
 * device pixels and leaves the drawing to render(), which needs no item. Parsed files stay in one
 * cache for the whole process, while the tinted image is made anew on each paint.
 */
#include "MorviUI/SymbolIcon.h"

#include "MorviUI/MorviIcons.h"

#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QQuickWindow>
#include <QtMath>
#include <QSvgRenderer>
#include <memory>

namespace morvi {

namespace {

// Parsed SVGs, shared by every icon (parsing is the expensive part; rendering is per size).
QSvgRenderer* rendererFor(const QString& path)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    QMutexLocker lock(&mutex);
    auto it = cache.find(path);
    // A file that fails to parse is cached too, so it is not parsed again; its callers get null
    // each time.
    if (it == cache.end())
        it = cache.insert(path, std::make_shared<QSvgRenderer>(path));
    // Entries are never removed, and a growing hash moves the shared pointers but not the
    // renderers, so the raw pointer outlives the lock.
    return it.value()->isValid() ? it.value().get() : nullptr;
}

} // namespace

SymbolIcon::SymbolIcon(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setImplicitSize(m_size, m_size);
    setAntialiasing(true);
}

void SymbolIcon::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    // Resolved before the signal, which also announces the valid property: that one reads the
    // path.
    m_path = MorviIcons::resourcePath(name);
    Q_EMIT nameChanged();
    update();
}

void SymbolIcon::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void SymbolIcon::setSize(qreal size)
{
    size = qMax<qreal>(0, size);
    if (qFuzzyCompare(size, m_size))
        return;
    m_size = size;
    setImplicitSize(size, size);
    Q_EMIT sizeChanged();
}

QImage SymbolIcon::render(const QString& name, QSize pixelSize, const QColor& color)
{
    if (pixelSize.isEmpty())
        return {};
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QString path = MorviIcons::resourcePath(name);
    QSvgRenderer* renderer = path.isEmpty() ? nullptr : rendererFor(path);
    if (!renderer)
        return image;

    // Keep the symbol's aspect ratio, centred in the box.
    const QSizeF natural = renderer->defaultSize().isEmpty() ? QSizeF(24, 24) : QSizeF(renderer->defaultSize());
    // A 24 x 12 symbol in a 40 x 40 box becomes 40 x 20 and starts at y = 10.
    const QSizeF fitted = natural.scaled(QSizeF(pixelSize), Qt::KeepAspectRatio);
    const QRectF target((pixelSize.width() - fitted.width()) / 2.0, (pixelSize.height() - fitted.height()) / 2.0,
                        fitted.width(), fitted.height());
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer->render(&painter, target);
    }

    // Coverage is how dark a pixel is: black draws, white punches a hole. Premultiplied, a pixel's
    // coverage is its alpha minus its (premultiplied) red.
    const QRgb tint = color.rgba();
    const int ta = qAlpha(tint);
    const int tr = qRed(tint);
    const int tg = qGreen(tint);
    const int tb = qBlue(tint);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = line[x];
            // Opaque black gives 255 - 0 = 255, opaque white 255 - 255 = 0, and half-transparent
            // black 128 - 0 = 128.
            const int coverage = qMax(0, qAlpha(px) - qRed(px));
            const int a = coverage * ta / 255;
            // The image format is premultiplied, so each channel is scaled by the new alpha:
            // coverage 128 with an opaque tint of red 200 gives alpha 128 and red 200 * 128 / 255
            // = 100.
            line[x] = qRgba(tr * a / 255, tg * a / 255, tb * a / 255, a);
        }
    }
    return image;
}

void SymbolIcon::paint(QPainter* painter)
{
    if (m_path.isEmpty() || width() <= 0 || height() <= 0)
        return;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Rounded up so that a partly covered pixel is kept: 17 units at a ratio of 1.25 make 21.25,
    // so 22 pixels.
    const QSize pixels(qCeil(width() * dpr), qCeil(height() * dpr));
    QImage image = render(m_name, pixels, m_color);
    image.setDevicePixelRatio(dpr);
    painter->drawImage(QPointF(0, 0), image);
}

} // namespace morvi
