#include "Morvi_Comic/Account/BrandIcon.h"

#include <QPainter>
#include <QSvgRenderer>

namespace morvi {

namespace {

// A speech balloon over an open comic page, in the brand purple with the accent green.
constexpr char kSvg[] = R"SVG(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 120 120">
  <defs>
    <linearGradient id="bg" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="#6A45D6"/>
      <stop offset="1" stop-color="#4527A0"/>
    </linearGradient>
  </defs>
  <rect width="120" height="120" rx="27" fill="url(#bg)"/>
  <path d="M22 40 Q22 32 30 32 L56 36 L56 92 L30 88 Q22 87 22 80 Z" fill="#FFFFFF" opacity="0.92"/>
  <path d="M98 40 Q98 32 90 32 L64 36 L64 92 L90 88 Q98 87 98 80 Z" fill="#FFFFFF" opacity="0.78"/>
  <rect x="57" y="36" width="6" height="56" fill="#3A1F88"/>
  <path d="M60 14 h38 a8 8 0 0 1 8 8 v14 a8 8 0 0 1 -8 8 h-22 l-9 8 v-8 h-7 a8 8 0 0 1 -8 -8 v-14 a8 8 0 0 1 8 -8 z" fill="#82A027"/>
  <circle cx="70" cy="29" r="3" fill="#FFFFFF"/>
  <circle cx="79" cy="29" r="3" fill="#FFFFFF"/>
  <circle cx="88" cy="29" r="3" fill="#FFFFFF"/>
  <path d="M29 50 L49 52 M29 60 L49 62 M29 70 L44 71.5" stroke="#4527A0" stroke-width="3" stroke-linecap="round" opacity="0.6"/>
</svg>)SVG";

} // namespace

BrandIcon::BrandIcon(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setImplicitSize(80, 80);
    setAntialiasing(true);
}

const QByteArray& BrandIcon::svg()
{
    static const QByteArray document(kSvg);
    return document;
}

void BrandIcon::paint(QPainter* painter)
{
    QSvgRenderer renderer(svg());
    if (!renderer.isValid())
        return;
    // Fitted to the aspect ratio, centred.
    const QSizeF box = size();
    const qreal side = qMin(box.width(), box.height());
    const QRectF target((box.width() - side) / 2, (box.height() - side) / 2, side, side);
    painter->setRenderHint(QPainter::Antialiasing);
    renderer.render(painter, target);
}

} // namespace morvi
