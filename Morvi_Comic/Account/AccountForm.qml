import QtQuick
import QtQuick.Layouts
import MorviUI

// The scrolling frame of every account screen. What it holds is laid out in one column at most
// 480 wide, centred across the window; on a window wider than that (a desk's), centred in the
// height too, rather than pinned to the top over an empty screen, while a phone keeps it at the
// top. A drag puts the on-screen keyboard away, and a field that takes the focus below the
// window's edge scrolls into view. The screen adds its own scroll bar or indicator.
Flickable {
    id: form

    /// What the column holds, laid out with `Layout` as in a ColumnLayout.
    default property alias content: column.data

    contentWidth: width
    contentHeight: column.y + column.implicitHeight
    boundsBehavior: Flickable.StopAtBounds
    // Qt 6.4's qmltypes give Qt.inputMethod as a plain QObject, without QInputMethod's methods.
    onMovementStarted: Qt.inputMethod.hide() // qmllint disable
    FocusScroller { flickable: form }

    ColumnLayout {
        id: column
        width: Math.min(form.width, 480)
        x: (form.width - width) / 2
        y: form.width > width ? Math.max(0, Math.round((form.height - column.implicitHeight) / 2)) : 0
        spacing: 0
    }
}
