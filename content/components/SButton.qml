import QtQuick
import QtQuick.Controls
import "ColorsMain.js" as Colors

// Push button of the forms. Tab reaches it like any field; Space, Return and Enter press it.
Button {
    id: root

    function setYellowColor() { bg.color = "yellow" }
    function setRedColor() { bg.color = "red" }
    function setNormalColor() { bg.color = Colors.checkBackColor }

    implicitWidth: 100
    implicitHeight: 40
    width: 100
    height: 40
    focusPolicy: Qt.StrongFocus
    // A disabled button keeps its caption readable on the dimmed frame instead of the palette's grey.
    palette.buttonText: enabled ? "black" : "#e8e8e8"

    Keys.onPressed: (event) => {
        if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
            return
        event.accepted = true
        if (root.enabled && !event.isAutoRepeat)
            root.clicked()
    }

    background: ShadowFrame {
        id: bg
        implicitWidth: 100
        implicitHeight: 40
        border.width: root.activeFocus ? 2 : 1
    }
}
