#include "Morvi_Comic/Account/BrandIcon.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace morvi {

namespace {

// The installed icon's drawing, built into the program (see the area's CMakeLists).
constexpr auto kMarkPath = ":/morvi/brand/org.morvi.Comic.svg";

void renderCentred(QSvgRenderer& renderer, QPainter* painter, const QSizeF& box)
{
    const qreal side = qMin(box.width(), box.height());
    const QRectF target((box.width() - side) / 2, (box.height() - side) / 2, side, side);
    painter->setRenderHint(QPainter::Antialiasing);
    renderer.render(painter, target);
}

} // namespace

BrandIcon::BrandIcon(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setImplicitSize(80, 80);
    setAntialiasing(true);
}

const QByteArray& BrandIcon::svg()
{
    static const QByteArray document = [] {
        QFile file(QString::fromLatin1(kMarkPath));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return document;
}

void BrandIcon::paint(QPainter* painter)
{
    QSvgRenderer renderer(svg());
    if (!renderer.isValid())
        return;
    renderCentred(renderer, painter, size());
}

QIcon BrandIcon::windowIcon()
{
    // Drawn here at the sizes a window manager and a task switcher ask for, rather than left to
    // Qt's SVG icon engine, a plugin the system may not have.
    QSvgRenderer renderer(svg());
    QIcon icon;
    if (!renderer.isValid())
        return icon;
    for (const int side : { 16, 24, 32, 48, 64, 128 }) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderCentred(renderer, &painter, QSizeF(side, side));
        painter.end();
        icon.addPixmap(QPixmap::fromImage(std::move(image)));
    }
    return icon;
}

} // namespace morvi
