import QtQuick
import QtQuick.Templates as T
import MorviUI

// The comic's description: three lines with "Show more" over the end of the third when the text
// needs more than that (by more than 4 points), the whole text with "Show less" under it.
Column {
    id: root
    property string text: ""
    property bool isExpanded: false
    // The whole text needs more than the three lines show.
    readonly property bool isTruncated: collapsedProbe.height + 4 < fullProbe.height

    spacing: 8

    Item {
        width: root.width
        height: body.height

        Text {
            id: body
            objectName: "descriptionText"
            width: parent.width
            text: root.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: root.isExpanded ? 100000 : 3
            elide: Text.ElideRight
            font: MorviTypography.subheadline
            color: MorviColors.secondaryLabel
            // Read whole, however many lines are shown.
            // Read after the comic's other facts by Tab, as it is shown.
            activeFocusOnTab: visible
            Accessible.role: Accessible.StaticText
            Accessible.name: root.text
            MorviFocusRing {}
        }
        // Measures without being seen: the text at three lines and whole, at the same width.
        Text {
            id: collapsedProbe
            visible: false
            width: parent.width
            text: root.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            font: body.font
        }
        Text {
            id: fullProbe
            visible: false
            width: parent.width
            text: root.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: body.font
        }

        ToggleChip {
            objectName: "showMoreChip"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: -4
            anchors.bottomMargin: -4
            visible: !root.isExpanded && root.isTruncated
            label: qsTr("Show more")
            onClicked: root.isExpanded = true
        }
    }

    ToggleChip {
        objectName: "showLessChip"
        visible: root.isExpanded
        label: qsTr("Show less")
        onClicked: root.isExpanded = false
    }

    component ToggleChip: T.AbstractButton {
        id: chip
        property string label: ""
        implicitWidth: chipText.implicitWidth + 16
        implicitHeight: chipText.implicitHeight + 6
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: chip.label
        Accessible.onPressAction: chip.clicked()
        Keys.onReturnPressed: chip.clicked()
        Keys.onEnterPressed: chip.clicked()
        background: Rectangle {
            radius: height / 2
            color: MorviColors.tertiaryBackground
            border.width: chip.visualFocus ? 2 : 0.5
            border.color: chip.visualFocus ? MorviColors.accent
                                           : Qt.rgba(MorviColors.secondaryLabel.r, MorviColors.secondaryLabel.g,
                                                     MorviColors.secondaryLabel.b, 0.3)
        }
        // Built beside and handed over: an id inside the deferred contentItem would make it immediate
        // anyway.
        contentItem: chipText
        Text {
            id: chipText
            text: chip.label
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font: MorviTypography.styled(MorviTypography.Caption2, Font.DemiBold)
            color: MorviColors.secondaryLabel
        }
    }
}
