import QtQuick
import QtQuick.Controls

Popup {
    id: root

    modal: true
    width: 300
    height: 100
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0

    contentItem: Text {
        text: "Производится экспорт, ожидайте"
        color: "Black"
        font.pointSize: 11
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
    }
}
