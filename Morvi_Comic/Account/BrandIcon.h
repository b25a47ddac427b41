#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace morvi {

// The app's brand mark ("BrandIcon"), drawn from its vector source at the item's size.
class BrandIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit BrandIcon(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    /// The SVG document of the mark.
    static const QByteArray& svg();
};

} // namespace morvi
