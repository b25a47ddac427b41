import QtQuick
import MorviUI
import QtQuick.Templates as T

// The full-width call to action: 50 high, the title (a translated text) in semibold white on the
// primary colour, or a spinner while loading (white on the colour, the label colour on the
// disabled fill). It takes its enabled state from its parent
// (a disabled container disables it) and ignores taps while loading, so a request that is
// already running is not sent twice.
Item {
    id: root
    property string title: ""
    property bool isLoading: false
    // Whether a tap would run the action now.
    readonly property bool interactive: enabled && !isLoading
    signal clicked()

    implicitWidth: 320
    implicitHeight: 50
    height: 50

    T.AbstractButton {
        id: button
        objectName: "primaryButtonArea"
        anchors.fill: parent
        enabled: !root.isLoading
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        onClicked: root.clicked()
        // Enter and Return press a focused button as Space does.
        Keys.onReturnPressed: button.clicked()
        Keys.onEnterPressed: button.clicked()
        Accessible.role: Accessible.Button
        Accessible.name: root.title
        // A screen reader's press does what a click does (Qt's own press action does nothing).
        Accessible.onPressAction: if (button.enabled) button.clicked()

        background: MorviGlassButtonBackground {
            tint: MorviColors.primaryFill
            pressed: button.down
            hovered: button.hovered
            active: root.enabled
            focused: button.visualFocus
        }
        contentItem: Item {
            Text {
                objectName: "primaryButtonTitle"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 24)
                visible: !root.isLoading
                text: root.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: MorviTypography.styled(MorviTypography.Body, Font.DemiBold)
                color: root.enabled ? "white" : MorviColors.secondaryLabel
            }
            MorviSpinner {
                objectName: "primaryButtonSpinner"
                anchors.centerIn: parent
                visible: root.isLoading
                // White is lost on the pale disabled fill (1.1:1); the label colour stands out.
                color: root.enabled ? "white" : MorviColors.label
            }
        }
    }
}
