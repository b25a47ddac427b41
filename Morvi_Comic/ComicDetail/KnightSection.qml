import QtQuick
import QtQuick.Templates as T
import MorviUI

// Who published the comic: the section title, then the avatar, the display name and "@username";
// a tap opens the uploader's page.
Column {
    id: root
    property string displayName: ""
    property string username: ""
    property string avatarUrl: ""
    signal tapped()

    spacing: 12

    SectionTitle {
        objectName: "knightTitle"
        x: 16
        width: root.width - 32
        text: qsTr("騎士")
    }

    T.AbstractButton {
        id: button
        objectName: "knightButton"
        x: 0
        implicitWidth: column.implicitWidth + 32
        implicitHeight: column.implicitHeight
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: root.displayName + ", @" + root.username
        Accessible.onPressAction: root.tapped()
        onClicked: root.tapped()
        Keys.onReturnPressed: root.tapped()
        Keys.onEnterPressed: root.tapped()
        background: MorviButtonGround {
            owner: button
        }
        // The avatar, the name and the handle share the page's leading edge (the section title's,
        // 16 in), as every other row's first element does; centred on one another, their left
        // edges were three different ones. The hit area is the stack plus 16 on either side.
        // Built beside and handed over: an id inside the deferred contentItem would make it immediate
        // anyway.
        contentItem: buttonContent
        Item {
            id: buttonContent
            Column {
                id: column
                objectName: "knightColumn"
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                KnightAvatar {
                    objectName: "knightAvatar"
                    side: 44
                    avatarUrl: root.avatarUrl
                    displayName: root.displayName
                }
                Column {
                    spacing: 4
                    Text {
                        objectName: "knightName"
                        width: Math.min(implicitWidth, 240)
                        text: root.displayName
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        font: MorviTypography.styled(MorviTypography.Subheadline, Font.Medium)
                        color: MorviColors.label
                    }
                    Text {
                        objectName: "knightHandle"
                        width: Math.min(implicitWidth, 240)
                        text: qsTr("@") + root.username
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        font: MorviTypography.caption
                        color: MorviColors.secondaryLabel
                    }
                }
            }
        }
    }
}
