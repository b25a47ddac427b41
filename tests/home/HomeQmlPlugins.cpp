// The app's and the kit's QML modules are static plugins; the test binary imports them once.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(MorviComicPlugin)
Q_IMPORT_QML_PLUGIN(MorviUIPlugin)
#include "MorviAreaPlugins.h"
