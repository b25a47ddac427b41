import QtQuick
import QtQuick.Templates as T
import MorviUI

// The title of a feed section. With a tap action it is a button with a chevron right after the
// title (not at the far edge).
T.AbstractButton {
    id: root
    property string title: ""
    property bool tappable: false

    implicitWidth: row.implicitWidth + 32
    implicitHeight: Math.max(row.implicitHeight, 28)
    enabled: tappable
    focusPolicy: tappable ? Qt.StrongFocus : Qt.NoFocus
    Accessible.role: tappable ? Accessible.Button : Accessible.Heading
    Accessible.name: title
    Accessible.onPressAction: if (root.tappable) root.clicked()
    Keys.onReturnPressed: if (root.tappable) root.clicked()
    Keys.onEnterPressed: if (root.tappable) root.clicked()

    // Built beside and handed over: an id inside the deferred contentItem would make it immediate
    // anyway.
    contentItem: headerContent
    Item {
        id: headerContent
        Row {
            id: row
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Text {
                objectName: "sectionTitle"
                text: root.title
                textFormat: Text.PlainText
                font: MorviTypography.title
                color: MorviColors.label
                anchors.verticalCenter: parent.verticalCenter
            }
            SymbolIcon {
                visible: root.tappable
                name: "chevron.forward"
                size: 14
                color: MorviColors.secondaryLabel
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    background: MorviButtonGround {
        owner: root
        radius: 6
    }
}
