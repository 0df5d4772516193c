import QtQuick
import "ColorsMain.js" as Colors

// Framed background of inputs and buttons; the border darkens while its owner has the focus.
Rectangle {
    id: root

    property bool transparent: false

    border.color: parent && parent.activeFocus ? "black" : "white"
    // A disabled field keeps its text readable in white on a dimmed frame. The dimmed face is opaque:
    // a see-through one lets the drop shadow under it darken it to a black block.
    color: transparent ? "transparent"
                       : parent && parent.enabled === false ? Qt.tint(Colors.darkGradientColor, Qt.rgba(1, 1, 1, 0.18))
                                                            : Colors.checkBackColor
    radius: 4

    ShadowEffect {
        offsetX: 3
        offsetY: 3
        blurRadius: 5
        visible: !root.transparent
    }
}
