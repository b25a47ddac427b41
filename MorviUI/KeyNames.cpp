#include "MorviUI/KeyNames.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <memory>

namespace morvi {

void prepareKeyNames(QQmlEngine& engine)
{
    static bool prepared = false;
    if (prepared)
        return;
    // Read by a handler, through the import, as a screen's key handler reads it: the engine's
    // global `Qt` of plain scripts, and a binding the compiler folds, would set up nothing.
    QQmlComponent reader(&engine);
    reader.setData("import QtQml\nQtObject { property int key\nComponent.onCompleted: key = Qt.Key_Escape }", QUrl());
    const std::unique_ptr<QObject> read(reader.create());
    prepared = read != nullptr;
}

} // namespace morvi
