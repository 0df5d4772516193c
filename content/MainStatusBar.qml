import QtQuick
import "components/ColorsMain.js" as Colors
import "components/Sizes.js" as Sizes

Rectangle {
    id: root

    readonly property string log_id: "QMAIN_STATBR"
    property real prpFontPointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 10
    property string prpUserName: "?"
    property string prpDomain: "?"
    property string prpRoles: "??"
    property string prpServerName: ""
    property bool prpRetail: false

    // Read once: the user, the server and its kind stay fixed for the whole run.
    function fill() {
        if (typeof coreApplication === "undefined" || coreApplication === null) {
            console.log(log_id, "coreApplication is UNDEFINED")
            return
        }
        prpUserName = coreApplication.getUserName()
        prpRetail = coreApplication.isRetailServer()
        prpDomain = coreApplication.getDomainName()
        prpRoles = coreApplication.getUserRoles()
        prpServerName = coreApplication.getServerName()
        console.log(log_id, "fill", prpServerName)
    }

    height: Sizes.px(20)
    color: Colors.checkBackColor

    Row {
        id: rowSession
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.leftMargin: 5

        Text {
            text: "Пользователь: "
            color: "grey"
            font.pointSize: root.prpFontPointSize
        }
        Text {
            objectName: "txtUserName"
            text: root.prpUserName + (root.prpRetail ? " (" + root.prpDomain + ")" : "")
            textFormat: Text.PlainText
            color: "black"
            font.pointSize: root.prpFontPointSize
        }
        Text {
            objectName: "txtRoles"
            text: " (" + root.prpRoles + ")"
            textFormat: Text.PlainText
            color: "grey"
            font.pointSize: root.prpFontPointSize
        }
        Item { width: 30; height: 1 }
        Text {
            text: "Сервер: "
            color: "grey"
            font.pointSize: root.prpFontPointSize
        }
        Text {
            objectName: "txtServerName"
            text: root.prpServerName
            textFormat: Text.PlainText
            color: "black"
            font.pointSize: root.prpFontPointSize
        }
    }

    // Keys typed while the program waited for the server that went nowhere, because a window opened or
    // closed meanwhile: the operator types them again.
    Text {
        objectName: "txtInputNotice"
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: parent.right
        anchors.rightMargin: 5
        width: Math.min(implicitWidth, root.width - rowSession.width - 30)
        elide: Text.ElideRight
        text: typeof main_helper !== "undefined" ? main_helper.inputNotice : ""
        visible: text !== ""
        textFormat: Text.PlainText
        color: "#c00000"
        font.bold: true
        font.pointSize: root.prpFontPointSize
    }
}
