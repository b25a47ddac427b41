// The kit's, the shared screens' and the reader's QML modules are static plugins; the test binary
// imports them once.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(MorviUIPlugin)
Q_IMPORT_QML_PLUGIN(MorviComic_CommonPlugin)
Q_IMPORT_QML_PLUGIN(MorviComic_ReaderPlugin)
