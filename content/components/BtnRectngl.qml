import QtQuick
import QtQuick.Controls
import "ColorsMain.js" as Colors
import "Sizes.js" as Sizes

// Toolbar button: caption at the bottom, key hint at the top left.
Rectangle {
    id: root

    property string hint: ""
    property string hintkey: ""
    property alias mouseArea: mouseArea
    property color btnColor: mouseArea.pressed ? Colors.btnPressedBackColor : Colors.btnNormalBackColor
    property string tooltipText: ""
    property real prpFontPointSize: typeof main_helper !== "undefined" ? main_helper.fontToolbar : 11
    // The width the caption needs; a column of buttons takes its widest so every caption reads whole.
    readonly property real prpCaptionWidth: txtCaption.implicitWidth + 8

    signal clicked()

    width: Math.max(Sizes.px(120), prpCaptionWidth)
    height: Sizes.px(30)
    anchors.margins: 10
    color: btnColor
    border.width: 1
    border.color: Colors.btnBorderColor
    radius: 4

    ShadowEffect {
        offsetX: 2
        offsetY: 2
        blurRadius: 4
    }

    Text {
        id: txtHintKey
        objectName: "txtHintKey"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.leftMargin: 3
        anchors.topMargin: 1
        text: root.hintkey
        color: Colors.btnCaptionColor
        font.pointSize: root.prpFontPointSize * 0.7
    }

    Text {
        id: txtCaption
        objectName: "txtCaption"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 2
        width: parent.width - 4
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: root.hint
        color: root.enabled ? "white" : "silver"
        font.pointSize: root.prpFontPointSize
    }

    MouseArea {
        id: mouseArea
        objectName: "mouseArea"
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }

    HoverTip {
        objectName: "hoverTip"
        area: mouseArea
        text: root.tooltipText
    }
}
