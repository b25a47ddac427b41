#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace morvi {

// A bundled symbol drawn in one colour: SymbolIcon { name: "heart.fill"; color: ...; size: 20 }.
// The SVG is rendered at the item's size and tinted on the CPU, so it looks the same with every
// scene-graph backend (the software renderer has no shader effects). An unknown name draws nothing.
class SymbolIcon : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // The point size the symbol sits beside: it sets the implicit width and height.
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(bool valid READ isValid NOTIFY nameChanged)

public:
    explicit SymbolIcon(QQuickItem* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    qreal size() const { return m_size; }
    void setSize(qreal size);
    bool isValid() const { return !m_path.isEmpty(); }

    void paint(QPainter* painter) override;

    // The symbol at a pixel size in one colour (transparent when the name is unknown).
    static QImage render(const QString& name, QSize pixelSize, const QColor& color);

Q_SIGNALS:
    void nameChanged();
    void colorChanged();
    void sizeChanged();

private:
    QString m_name;
    QString m_path;
    QColor m_color = Qt::black;
    qreal m_size = 17;
};

} // namespace morvi
