import QtQuick
import QtQuick.Templates as T
import MorviUI

// A tappable section title with a chevron (and, for comments, a count) that opens the full list.
T.AbstractButton {
    id: root
    property string title: ""
    property string countText: ""

    implicitWidth: row.implicitWidth
    implicitHeight: Math.max(row.implicitHeight, 32)
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: root.countText.length > 0 ? root.title + " " + root.countText : root.title
    Accessible.onPressAction: root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    // Built beside and handed over: an id inside the deferred contentItem would make it immediate
    // anyway.
    contentItem: row
    Row {
        id: row
        spacing: 4
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            textFormat: Text.PlainText
            font: MorviTypography.title
            color: MorviColors.label
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            objectName: "sectionCount"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.countText.length > 0
            text: root.countText
            textFormat: Text.PlainText
            font: MorviTypography.subheadline
            color: MorviColors.secondaryLabel
        }
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.forward"
            size: 14
            color: MorviColors.secondaryLabel
        }
    }
    // The wash and the ring reach a little past the title and the chevron.
    leftInset: -8
    rightInset: -8
    background: MorviButtonGround {
        owner: root
        radius: 6
    }
}
