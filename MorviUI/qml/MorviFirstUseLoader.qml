import QtQuick

// What a screen makes only the first time it is wanted and keeps from then on: a sheet or an
// alert most sessions never show, left out of the first frame. `wanted` says when it is wanted;
// `allowed` holds it back until it can be made (a sheet needs its window).
// Given a `file` instead of a component, what it makes is not even compiled with the screen: its
// types (and everything they import) are loaded when it is first wanted. `fileProperties` are
// its initial properties then.
Loader {
    id: loader
    property bool wanted: false
    property bool allowed: true
    property string file: ""
    property var fileProperties: ({})
    property bool _made: false

    active: loader.allowed && loader._made
    onWantedChanged: if (loader.wanted) loader._made = true
    Component.onCompleted: if (loader.wanted) loader._made = true
    onActiveChanged: {
        if (loader.active && loader.item === null && loader.file.length > 0)
            loader.setSource(loader.file, loader.fileProperties)
    }
}
