import QtQuick
import QtQuick.Controls
import QtQuick.Window
import "../components"
import "../components/Params.js" as Params
import "../components/Sizes.js" as Sizes

// Yes/no confirmation; data1 and data2 keep the subject of the question until the answer comes.
Window {
    id: root

    property string text: "Подтвердите запрос"
    property real prpFontPointSize: typeof main_helper !== "undefined" ? main_helper.fontDialog : 13
    property var data1
    property var data2

    signal dialogResultYes()
    signal dialogResultNo()

    flags: Qt.Dialog | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    title: "Подтверждение"
    width: Sizes.fit(715, Screen.desktopAvailableWidth)
    height: Sizes.fit(286, Screen.desktopAvailableHeight)
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    color: "grey"

    onVisibleChanged: {
        if (visible)
            btnYes.forceActiveFocus()
    }

    Image {
        anchors.fill: parent
        source: Params.defaultBgUp1
    }

    Item {
        anchors.fill: parent
        Keys.onEscapePressed: root.close()

        OText {
            id: txtTitle
            objectName: "txtTitle"
            anchors.top: parent.top
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.topMargin: 10
            text: root.title
            font.bold: true
            prpFontPointSize: root.prpFontPointSize
        }

        CloseCross {
            objectName: "btnClose"
            onClicked: root.close()
        }

        OText {
            id: txtQuestion
            objectName: "txtQuestion"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: txtTitle.bottom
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
                Keys.onEscapePressed: root.close()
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
                Keys.onEscapePressed: root.close()
            }
        }
    }
}
