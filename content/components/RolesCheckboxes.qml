import QtQuick
import QtQuick.Controls
import "Sizes.js" as Sizes

// The roles of a user as check boxes. A box changes its own bit only; bits without a box (8, the
// consultant) keep what they had.
Rectangle {
    id: root

    property int roles: 0
    property bool prpIsAdmin: false
    property real prpFontPointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 10
    readonly property var prpBoxes: [
        { text: "Администратор", bit: 1 },
        { text: "Кассир", bit: 2 },
        { text: "Старший кассир", bit: 4 },
        { text: "Продавец/Менеджер", bit: 16 }
    ]

    signal changed()

    function initCheckedByRoles() {
        for (var i = 0; i < boxes.count; i++) {
            var box = boxes.itemAt(i)
            box.checked = (roles & box.bit) !== 0
        }
    }

    width: Sizes.fit(300, Screen.desktopAvailableWidth)
    height: column.height + 20
    color: "transparent"
    border.width: 1
    border.color: "white"
    radius: 4

    Column {
        id: column
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 10
        spacing: 2

        Repeater {
            id: boxes
            model: root.prpBoxes
            delegate: CheckBox {
                required property var modelData
                readonly property int bit: modelData.bit
                objectName: "chkRole" + bit
                text: modelData.text
                font.pointSize: root.prpFontPointSize
                enabled: bit !== 1 || !root.prpIsAdmin
                contentItem: OText {
                    leftPadding: parent.indicator.width + parent.spacing
                    verticalAlignment: Text.AlignVCenter
                    text: parent.text
                    color: parent.enabled ? "white" : "lightgray"
                    prpFontPointSize: root.prpFontPointSize
                }
                onClicked: {
                    root.roles = checked ? (root.roles | bit) : (root.roles & ~bit)
                    root.changed()
                }
            }
        }
    }
}
