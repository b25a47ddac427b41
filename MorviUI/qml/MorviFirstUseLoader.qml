import QtQuick

// What a screen makes only the first time it is wanted and keeps from then on: a sheet or an
// alert most sessions never show, left out of the first frame. `wanted` says when it is wanted;
// `allowed` holds it back until it can be made (a sheet needs its window).
Loader {
    id: loader
    property bool wanted: false
    property bool allowed: true
    property bool _made: false

    active: loader.allowed && loader._made
    onWantedChanged: if (loader.wanted) loader._made = true
    Component.onCompleted: if (loader.wanted) loader._made = true
}
