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
    // The window tells the notice at its top while it has the keyboard; the bar tells it otherwise.
    property bool prpNoticeElsewhere: false
    readonly property bool prpNoticeShown: txtInputNotice.text !== "" && !prpNoticeElsewhere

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

    // One line; more only while a notice too long for one line at a very large font is shown.
    height: Math.max(Sizes.px(20), prpNoticeShown ? txtInputNotice.implicitHeight + 4 : 0)
    color: Colors.checkBackColor

    Row {
        id: rowSession
        // The notice takes the whole bar while it is shown.
        visible: !root.prpNoticeShown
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
    // closed meanwhile: the operator types them again. Told here while the window has not the keyboard (it
    // tells them at its top while it has), whole in place of the user and the server, at any font.
    Text {
        id: txtInputNotice
        objectName: "txtInputNotice"
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 5
        anchors.rightMargin: 5
        wrapMode: Text.WordWrap
        text: typeof main_helper !== "undefined" ? main_helper.inputNotice : ""
        visible: root.prpNoticeShown
        textFormat: Text.PlainText
        color: "#c00000"
        font.bold: true
        font.pointSize: root.prpFontPointSize
    }
}
