import QtQuick
import QtQuick.Controls
import "ColorsMain.js" as Colors

Button {
    id: root

    function setYellowColor() { bg.color = "yellow" }
    function setRedColor() { bg.color = "red" }
    function setNormalColor() { bg.color = Colors.checkBackColor }

    implicitWidth: 100
    implicitHeight: 40
    width: 100
    height: 40
    focusPolicy: Qt.ClickFocus

    background: ShadowFrame {
        id: bg
        implicitWidth: 100
        implicitHeight: 40
    }
}
