#pragma once

// User-perceived characters for QML, where a string's length counts UTF-16 units: an emoji with a
// modifier or a letter with a combining mark is one character here.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace morvi {

class GraphemeText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit GraphemeText(QObject* parent = nullptr) : QObject(parent) { }

    /// The first character of `text`, whole; "" for an empty text.
    Q_INVOKABLE static QString first(const QString& text);
};

} // namespace morvi
