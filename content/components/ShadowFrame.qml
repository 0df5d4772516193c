import QtQuick
import "ColorsMain.js" as Colors

// Framed background of inputs and buttons; the border darkens while its owner has the focus.
Rectangle {
    id: root

    property bool transparent: false

    border.color: parent && parent.activeFocus ? "black" : "white"
    color: transparent ? "transparent" : Colors.checkBackColor
    radius: 4

    ShadowEffect {
        offsetX: 3
        offsetY: 3
        blurRadius: 5
        visible: !root.transparent
    }
}
