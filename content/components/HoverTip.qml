import QtQuick
import QtQuick.Controls

// The tooltip of a button: shown while the pointer rests on it, gone once the button is pressed (the
// work it starts may hold the screen a while, and the button may be hidden by then), and in the
// program's font size.
ToolTip {
    id: tip

    property MouseArea area

    property bool prpDismissed: false

    visible: text !== "" && area !== null && area.containsMouse && !prpDismissed && parent !== null && parent.visible
    delay: 500
    font.pointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 9

    Connections {
        target: tip.area
        function onPressed() { tip.prpDismissed = true }
        function onContainsMouseChanged() {
            if (!tip.area.containsMouse)
                tip.prpDismissed = false
        }
    }
}
