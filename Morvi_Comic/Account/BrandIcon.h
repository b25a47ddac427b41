#pragma once

#include <QIcon>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace morvi {

// The app's mark ("BrandIcon"), drawn from its vector source at the item's size.
class BrandIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit BrandIcon(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    /// The SVG document of the mark: the installed icon's.
    static const QByteArray& svg();
    /// The mark at the fixed sizes a window carries (_NET_WM_ICON and the task switcher).
    static QIcon windowIcon();
};

} // namespace morvi
