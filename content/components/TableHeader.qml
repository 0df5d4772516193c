import QtQuick
import QtQuick.Controls
import "Sizes.js" as Sizes

// The column titles over a table, in the table's font. A title wider than its column ends in "…"
// and shows whole in a tooltip.
HorizontalHeaderView {
    id: root

    property real prpFontPointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 10

    height: Sizes.px(25)
    clip: true

    delegate: Rectangle {
        id: cell

        required property var display

        implicitWidth: title.implicitWidth + 8
        implicitHeight: root.height
        color: "#f6f6f6"
        border.color: "#e4e4e4"

        Text {
            id: title
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            text: cell.display === undefined || cell.display === null ? "" : cell.display
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            color: "#ff26282a"
            font.pointSize: root.prpFontPointSize
        }

        MouseArea {
            id: hover
            anchors.fill: parent
            acceptedButtons: Qt.NoButton
            hoverEnabled: true
        }

        ToolTip.visible: hover.containsMouse && title.truncated
        ToolTip.text: title.text
        ToolTip.delay: 500
    }
}
