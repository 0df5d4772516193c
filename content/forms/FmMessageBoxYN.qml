import QtQuick
import QtQuick.Controls
import QtQuick.Window
import "../components"
import "../components/Sizes.js" as Sizes

// Yes/no confirmation; data1 and data2 keep the subject of the question until the answer comes.
DialogFrame {
    id: root

    property string text: "Подтвердите запрос"
    property var data1
    property var data2
    // A question whose "Да" loses work starts on "Нет": an Enter pressed without reading keeps it.
    property bool prpStartOnNo: false

    signal dialogResultYes()
    signal dialogResultNo()

    title: "Подтверждение"
    width: Sizes.fit(715, Screen.desktopAvailableWidth)
    height: Sizes.fit(286, Screen.desktopAvailableHeight)
    prpFontPointSize: typeof main_helper !== "undefined" ? main_helper.fontDialog : 13
    prpPicture: true

    onVisibleChanged: {
        if (visible)
            (prpStartOnNo ? btnNo : btnYes).forceActiveFocus()
    }

    OText {
        id: txtQuestion
        objectName: "txtQuestion"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: root.titleItem.bottom
        anchors.bottom: rowButtons.top
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
        text: root.text
        prpFontPointSize: root.prpFontPointSize
    }

    Row {
        id: rowButtons
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: 20
        spacing: 40

        SButton {
            id: btnYes
            objectName: "btnYes"
            text: "Да"
            onClicked: {
                root.dialogResultYes()
                root.close()
            }
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }
        SButton {
            id: btnNo
            objectName: "btnNo"
            text: "Нет"
            onClicked: {
                root.dialogResultNo()
                root.close()
            }
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }
    }
}
