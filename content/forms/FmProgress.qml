import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../components/Sizes.js" as Sizes

// Covers its parent during a long operation and swallows every click meanwhile.
Rectangle {
    id: root

    property string text: "Формируется отчет, ожидайте..."
    property real progress: 0.0
    // False for an operation whose progress is not known: the text alone.
    property bool prpShowBar: true

    function show() { root.visible = true }
    function hide() { root.visible = false }

    anchors.fill: parent
    color: "#80000000"
    visible: false
    z: 1000

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        preventStealing: true
        onWheel: (wheel) => { wheel.accepted = true }
    }

    Rectangle {
        anchors.centerIn: parent
        width: Sizes.px(500)
        height: Sizes.px(120)
        radius: 8
        color: "#f0f0f0"

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 20
            spacing: 15

            Text {
                objectName: "txtProgress"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: root.text
                textFormat: Text.PlainText
                font.pointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 10
            }

            ProgressBar {
                id: bar
                objectName: "barProgress"
                Layout.fillWidth: true
                visible: root.prpShowBar
                from: 0.0
                to: 1.0
                value: root.progress
                background: Rectangle {
                    implicitHeight: Sizes.px(6)
                    color: "#e0e0e0"
                    radius: 3
                }
                contentItem: Item {
                    implicitHeight: Sizes.px(6)
                    Rectangle {
                        width: bar.visualPosition * parent.width
                        height: parent.height
                        radius: 3
                        color: "#2196F3"
                    }
                }
            }
        }
    }
}
