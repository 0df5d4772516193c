import QtQuick
import QtQuick.Controls
import "ColorsMain.js" as Colors
import "Sizes.js" as Sizes

// Small square button of the tab toolbars.
Rectangle {
    id: root

    property string text: ""
    property string tooltipText: ""
    property alias mouseArea: mouseArea
    property real prpFontPointSize: typeof main_helper !== "undefined" ? main_helper.fontToolbar : 11
    // In a form the button is one of the Tab stops; on a tab's toolbar it stays out of the way of the table.
    property bool tabStop: false
    // The size drawn for the default font; the button grows with the font, and its caption always fits.
    property real designWidth: 25
    property real designHeight: 25

    signal clicked()

    width: Math.max(Sizes.px(designWidth), caption.implicitWidth + 8)
    height: Sizes.px(designHeight)
    anchors.margins: 5
    color: mouseArea.pressed ? Colors.btnPressedBackColor : Colors.btnNormalBackColor
    border.width: activeFocus ? 2 : 1
    border.color: activeFocus ? "white" : Colors.btnBorderColor
    radius: 2
    clip: true
    opacity: enabled ? 1 : 0.45
    activeFocusOnTab: tabStop

    Keys.onPressed: (event) => {
        if (event.key !== Qt.Key_Space && event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
            return
        event.accepted = true
        if (root.enabled && !event.isAutoRepeat)
            root.clicked()
    }

    ShadowEffect {
        offsetX: 2
        offsetY: 2
        blurRadius: 4
    }

    Text {
        id: caption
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

    HoverTip {
        objectName: "hoverTip"
        area: mouseArea
        text: root.tooltipText
    }
}
