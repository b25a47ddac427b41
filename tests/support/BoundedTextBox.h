#pragma once

// Typing and pasting past a multi-line box's limit, with real key events and a real paste
// (the clipboard, then Ctrl+V), at the end, in the middle and over a selection, with characters
// made of several code points at the boundary. Every screen with such a box runs the same table
// on its real box.

#include "support/QmlTestHarness.h"

#include <QQuickItem>
#include <QString>

#include <functional>

namespace morvi::test {

/// Runs the cases on `box` (already shown by `qml`), a box of at most `limit` characters. After
/// each case the box's text and cursor are checked, and `stored` (what the screen's view model
/// keeps) must equal the box's text.
void expectBoxBoundedBeforeInsertion(QmlTestHarness& qml, QQuickItem* box, int limit, const std::function<QString()>& stored);

} // namespace morvi::test
