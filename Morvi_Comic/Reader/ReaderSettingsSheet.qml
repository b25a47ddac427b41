import QtQuick
import QtQuick.Controls
import MorviUI
import MorviComic.Reader

// The reader's settings as a sheet from the bottom: reading mode, page direction (horizontal
// mode only), image quality and brightness. Every choice goes into the view model at once;
// "Done" closes the sheet. It is open while the view model's showSettings is.
MorviSheet {
    id: root

    required property ReaderViewModel viewModel

    objectName: "readerSettingsSheet"
    // The settings with their margins and the sheet's own padding, which a floating sheet
    // makes taller at its foot.
    height: Math.min(content.implicitHeight + 32 + root.topPadding + root.bottomPadding, parent ? parent.height * 0.9 : 0)
    modal: true
    focus: true
    onClosed: root.viewModel.showSettings = false
    accessibleName: qsTr("Reader Settings")
    // Made when first wanted: it opens at once.
    Component.onCompleted: {
        if (root.viewModel.showSettings)
            root.open()
    }

    Connections {
        target: root.viewModel
        function onShowSettingsChanged() {
            if (root.viewModel.showSettings)
                root.open()
            else
                root.close()
        }
    }

    Column {
        id: content
        anchors.fill: parent
        anchors.margins: 16
        spacing: 14

        Item {
            width: parent.width
            height: Math.max(title.implicitHeight, done.implicitHeight)
            Text {
                id: title
                objectName: "settingsTitle"
                anchors.centerIn: parent
                text: qsTr("Reader Settings")
                textFormat: Text.PlainText
                font: MorviTypography.styled(MorviTypography.Headline, Font.DemiBold)
                color: MorviColors.label
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            MorviTextButton {
                id: done
                objectName: "settingsDoneButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Done")
                flat: true
                // The style's text colour is dark in both appearances: drawn in the accent instead.
                contentItem: Text {
                    text: done.text
                    textFormat: Text.PlainText
                    font: MorviTypography.styled(MorviTypography.Body, Font.DemiBold)
                    color: MorviColors.accent
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                Accessible.name: text
                Accessible.onPressAction: root.close()
                onClicked: root.close()
            }
        }

        ReaderSettingsSection {
            width: parent.width
            title: qsTr("Reading Mode")
            MorviSegmentedControl {
                objectName: "modePicker"
                width: parent.width
                accessibleName: qsTr("Mode")
                options: [
                    { text: qsTr("Vertical"), symbol: "arrow.up.arrow.down", value: ReaderViewModel.Vertical },
                    { text: qsTr("Horizontal"), symbol: "arrow.left.arrow.right", value: ReaderViewModel.Horizontal }
                ]
                selected: root.viewModel.readerMode
                onChosen: (value) => root.viewModel.readerMode = value
            }
        }

        ReaderSettingsSection {
            objectName: "directionSection"
            width: parent.width
            visible: root.viewModel.readerMode === ReaderViewModel.Horizontal
            title: qsTr("Horizontal Page Direction")
            MorviSegmentedControl {
                objectName: "directionPicker"
                width: parent.width
                accessibleName: qsTr("Direction")
                options: [
                    { text: qsTr("Left to Right"), symbol: "arrow.right", value: ReaderViewModel.LeftToRight },
                    { text: qsTr("Right to Left"), symbol: "arrow.left", value: ReaderViewModel.RightToLeft }
                ]
                selected: root.viewModel.horizontalReadingDirection
                onChosen: (value) => root.viewModel.horizontalReadingDirection = value
            }
        }

        // The same row as the profile's, for the same setting.
        MorviPickerRow {
            width: parent.width
            name: "imageQuality"
            label: qsTr("Image Quality")
            options: [qsTr("Standard"), qsTr("HD")]
            currentIndex: root.viewModel.imageQuality === ReaderViewModel.Hd ? 1 : 0
            onChosen: index => root.viewModel.imageQuality = (index === 1 ? ReaderViewModel.Hd : ReaderViewModel.Standard)
        }

        ReaderSettingsSection {
            width: parent.width
            title: qsTr("Brightness")
            Row {
                width: parent.width
                spacing: 12
                topPadding: 4
                bottomPadding: 4
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "sun.min"
                    size: 16
                    color: MorviColors.secondaryLabel
                }
                MorviSlider {
                    objectName: "brightnessSlider"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 2 * (16 + 12)
                    from: 0.2
                    to: 1.0
                    current: root.viewModel.brightness
                    Accessible.name: qsTr("Brightness")
                    onValueEdited: root.viewModel.brightness = value
                }
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "sun.max"
                    size: 16
                    color: MorviColors.secondaryLabel
                }
            }
        }
    }
}
