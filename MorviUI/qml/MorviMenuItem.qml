import QtQuick
import QtQuick.Templates as T
import MorviUI

// A menu entry of the kit: a touch-sized row in the kit's body type. An entry of a one-of-N
// choice (`choice`) shows a check mark when it is the current one (`current`) and says checked or
// not to a screen reader; a destructive entry (`destructive`) is drawn in the destructive colour
// with its symbol. Only the owner's choice decides which entry is current: a click that flips the
// entry's own checked flag is bound back to the choice at once (below), so two entries never say
// they are the current one.
//
// Qt lists a press action on menu items that runs nothing, and names them only when accessibility
// was on as they were made; this one is named by its text, and a screen reader's press triggers it
// (and closes its menu) as a click does. Arrow keys and Enter are the menu's own.
T.MenuItem {
    id: item

    /// One of a set of exclusive choices: a check mark shows which one is current.
    property bool choice: false
    property bool current: false
    /// Deletes or removes something: drawn in the destructive colour.
    property bool destructive: false
    /// An optional symbol at the trailing end.
    property string symbol: destructive ? "trash" : ""

    readonly property color tint: !item.enabled ? MorviColors.tertiaryLabel
                                  : item.destructive ? MorviColors.error : MorviColors.label

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 12
    rightPadding: 14
    topPadding: 10
    bottomPadding: 10
    spacing: 10
    font: MorviTypography.body
    // The current choice is also the entry's own checked state, for what reads the control. A
    // click flips a checkable entry's flag, so the choice is bound again at once; what is current
    // is only ever the owner's choice.
    checkable: item.choice
    checked: item.choice && item.current
    onToggled: item.checked = Qt.binding(() => item.choice && item.current)

    Accessible.role: Accessible.MenuItem
    Accessible.name: item.text
    Accessible.checkable: item.choice
    Accessible.checked: item.choice && item.current
    Accessible.onPressAction: if (item.enabled) item.clicked()
    Accessible.onToggleAction: if (item.enabled) item.clicked()

    // Built beside and handed over: an id inside the deferred contentItem would make it immediate
    // anyway.
    contentItem: entryContent
    Item {
        id: entryContent
        implicitWidth: (item.choice ? 22 + item.spacing : 0) + label.implicitWidth
                       + (trailing.visible ? item.spacing + 18 : 0)
        implicitHeight: Math.max(label.implicitHeight, 24)
        SymbolIcon {
            objectName: "menuCheckMark"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            visible: item.choice && item.current
            name: "checkmark"
            size: 15
            color: MorviColors.accent
        }
        Text {
            id: label
            anchors.left: parent.left
            anchors.leftMargin: item.choice ? 22 + item.spacing : 0
            anchors.right: trailing.visible ? trailing.left : parent.right
            anchors.rightMargin: trailing.visible ? item.spacing : 0
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            textFormat: Text.PlainText
            font: item.choice && item.current ? MorviTypography.styled(MorviTypography.Body, Font.DemiBold) : item.font
            color: item.tint
            elide: Text.ElideRight
        }
        SymbolIcon {
            id: trailing
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: item.symbol.length > 0
            name: item.symbol
            size: 17
            color: item.tint
        }
    }

    background: MorviPopupRowBackground {
        implicitWidth: 200
        lit: item.highlighted || item.down
    }
}
