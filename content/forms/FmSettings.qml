import QtQuick
import QtQuick.Controls
import QtQuick.Window
import "../components"
import "../components/ColorsMain.js" as Colors

// The firm's name on a retail server.
Window {
    id: root

    readonly property string log_id: "QFM_SETTINGS"
    property real prpFontPointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 10
    // A blank name would leave the firm nameless on every printed document, so it is never saved.
    readonly property bool prpCanSave: edtFirmName.text.trim() !== ""

    function save() {
        var name = edtFirmName.text.trim()
        if (name === "")
            return
        if (typeof coreApplication !== "undefined")
            coreApplication.setFirmName(name)
        console.log(log_id, "setFirmName")
        root.close()
    }

    flags: Qt.Dialog | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    title: "Настройки предприятия"
    width: 750
    height: 250
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    visible: false
    color: "grey"

    onVisibleChanged: {
        if (!visible)
            return
        edtFirmName.text = typeof coreApplication !== "undefined" ? coreApplication.getFirmName() : ""
        edtFirmName.forceActiveFocus()
    }

    Rectangle {
        anchors.fill: parent
        color: Colors.darkGradientColor
        border.width: 1
        border.color: Colors.btnBorderColor
        radius: 2

        OText {
            id: txtTitle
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

        Row {
            anchors.centerIn: parent
            spacing: 10

            OText {
                width: 220
                anchors.verticalCenter: parent.verticalCenter
                text: "Наименование предприятия"
                wrapMode: Text.WordWrap
                prpFontPointSize: root.prpFontPointSize
            }
            TextField {
                id: edtFirmName
                objectName: "edtFirmName"
                width: 400
                font.pointSize: root.prpFontPointSize
                background: ShadowFrame {}
                Keys.onReturnPressed: root.save()
                Keys.onEnterPressed: root.save()
                Keys.onEscapePressed: root.close()
            }
        }

        Row {
            anchors.bottom: parent.bottom
            anchors.right: parent.right
            anchors.margins: 20
            spacing: 20

            SButton {
                objectName: "btnSave"
                text: "Сохранить"
                enabled: root.prpCanSave
                onClicked: root.save()
            }
            SButton {
                objectName: "btnCancel"
                text: "Отмена"
                onClicked: root.close()
            }
        }
    }
}
