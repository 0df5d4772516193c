import QtQuick

// The bold white "x" in the top right corner of the dialogs.
Text {
    id: root

    signal clicked()

    anchors.top: parent ? parent.top : undefined
    anchors.right: parent ? parent.right : undefined
    anchors.topMargin: 4
    anchors.rightMargin: 10
    text: "x"
    color: "white"
    font.bold: true
    font.pointSize: 20

    MouseArea {
        anchors.fill: parent
        anchors.margins: -4
        onClicked: root.clicked()
    }
}
