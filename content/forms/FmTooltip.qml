import QtQuick
import QtQuick.Controls
import "../components/Sizes.js" as Sizes

Popup {
    id: root

    modal: true
    width: Sizes.fit(300, Screen.desktopAvailableWidth)
    height: Sizes.fit(100, Screen.desktopAvailableHeight)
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
