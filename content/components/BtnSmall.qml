import QtQuick
import QtQuick.Controls
import "ColorsMain.js" as Colors

// Small square button of the tab toolbars.
Rectangle {
    id: root

    property string text: ""
    property string tooltipText: ""
    property alias mouseArea: mouseArea
    property real prpFontPointSize: typeof main_helper !== "undefined" ? main_helper.fontToolbar : 11

    signal clicked()

    width: 25
    height: 25
    anchors.margins: 5
    color: mouseArea.pressed ? Colors.btnPressedBackColor : Colors.btnNormalBackColor
    border.width: 1
    border.color: Colors.btnBorderColor
    radius: 2
    clip: true
    opacity: enabled ? 1 : 0.45
    activeFocusOnTab: false

    ShadowEffect {
        offsetX: 2
        offsetY: 2
        blurRadius: 4
    }

    Text {
        anchors.centerIn: parent
        text: root.text
        color: "white"
        font.pointSize: root.prpFontPointSize
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }

    ToolTip.visible: tooltipText !== "" && mouseArea.containsMouse
    ToolTip.text: tooltipText
    ToolTip.delay: 500
}
