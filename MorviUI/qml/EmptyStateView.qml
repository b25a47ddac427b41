import QtQuick
import MorviUI

// A centred message for an empty list or page. Title and description are catalogue keys: each is
// looked up in the app's translations and shown as given when it has no entry.
ContentUnavailableView {
    id: root
    property string title: ""
    property string description: ""
    property string systemImage: ""

    titleText: title.length > 0 ? qsTr(title) : ""
    descriptionText: description.length > 0 ? qsTr(description) : ""
    symbolName: systemImage
}
