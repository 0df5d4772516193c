import QtQuick
import Qt5Compat.GraphicalEffects

// Drop shadow of its parent. It is a child drawn beneath the parent's own paint (z -1) rather than
// a layer effect on the parent, so the parent itself still shows where shader effects cannot run.
Item {
    id: root

    property real offsetX: 2
    property real offsetY: 2
    property real blurRadius: 4
    property color shadowColor: "#80000000"

    anchors.fill: parent
    z: -1

    Rectangle {
        id: shape
        anchors.fill: parent
        radius: root.parent && root.parent.radius ? root.parent.radius : 0
        color: "black"
        visible: false
    }

    DropShadow {
        anchors.fill: shape
        source: shape
        horizontalOffset: root.offsetX
        verticalOffset: root.offsetY
        radius: root.blurRadius
        samples: Math.round(root.blurRadius) * 2 + 1
        color: root.shadowColor
        transparentBorder: true
    }
}
