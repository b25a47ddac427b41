// The area's, the shared mechanics' and the kit's QML modules are static plugins; the test binary
// imports them once.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(MorviComic_ComicListsPlugin)
Q_IMPORT_QML_PLUGIN(MorviComic_CommonPlugin)
Q_IMPORT_QML_PLUGIN(MorviUIPlugin)
