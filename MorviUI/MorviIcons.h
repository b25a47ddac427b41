#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace morvi {

// Platform symbol names ("heart.fill", "chevron.left", ...) to the module's bundled SVG icons.
// Icons are drawn in black; white parts are holes that let the background through, so a tinted
// rendering keeps the cut-outs of the filled variants.
class MorviIcons : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static MorviIcons* create(QQmlEngine*, QJSEngine*);

    // Resource path (":/...") of a symbol's SVG, empty for an unknown name.
    static QString resourcePath(const QString& name);

    Q_INVOKABLE static QUrl url(const QString& name);
    Q_INVOKABLE static bool has(const QString& name);
    // Every name that resolves, aliases included.
    Q_INVOKABLE static QStringList names();

private:
    explicit MorviIcons(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace morvi
