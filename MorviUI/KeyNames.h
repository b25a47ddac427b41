#pragma once

class QQmlEngine;

namespace morvi {

/// Qt's key and modifier names (Qt.Key_End, Qt.ControlModifier) that a key handler reads as
/// script come from a type the engine sets up, every one of Qt's names with it, the first time a
/// script reads any of them: 2 ms and more, once in the app's life, inside the frame of whatever
/// key came first (the reader's End waited for it). The shell has one read in an idle turn after
/// its first frame.
void prepareKeyNames(QQmlEngine& engine);

} // namespace morvi
