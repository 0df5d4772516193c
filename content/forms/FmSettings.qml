import QtQuick
import QtQuick.Controls
import QtQuick.Window
import "../components"
import "../components/Sizes.js" as Sizes

// The firm's name on a retail server.
DialogFrame {
    id: root

    readonly property string log_id: "QFM_SETTINGS"
    // A form to type into as soon as it opens.
    prpReadFirst: false
    // A blank name would leave the firm nameless on every printed document, so it is never saved.
    readonly property bool prpCanSave: edtFirmName.text.trim() !== ""
    // Why the name shown is not the server's: it could not be read. Empty when it was read.
    property string prpLoadError: ""

    function hasCore() {
        return typeof coreApplication !== "undefined" && coreApplication !== null
    }
    function showError(text) {
        if (typeof main_helper !== "undefined" && main_helper !== null)
            main_helper.showError(text)
    }
    function load() {
        prpLoadError = ""
        edtFirmName.text = ""
        if (!hasCore())
            return
        var name = coreApplication.getFirmName()
        var error = coreApplication.getError()
        if (error !== "") {
            // An empty field would read as "the firm has no name"; the form says what happened instead.
            console.log(log_id, "getFirmName failed")
            prpLoadError = error
            return
        }
        edtFirmName.text = name
    }
    function save() {
        var name = edtFirmName.text.trim()
        if (name === "")
            return
        console.log(log_id, "setFirmName")
        // A refused save keeps the form open with the typed name, so nothing typed is lost.
        if (hasCore() && !coreApplication.setFirmName(name)) {
            showError(coreApplication.getError())
            return
        }
        root.close()
    }

    title: "Настройки предприятия"
    width: Sizes.fit(750, Screen.desktopAvailableWidth)
    height: Sizes.fit(250, Screen.desktopAvailableHeight)
    visible: false
    prpPanel: true

    onVisibleChanged: {
        if (!visible)
            return
        load()
        edtFirmName.forceActiveFocus()
    }

    Row {
        id: rowName
        anchors.centerIn: parent
        spacing: 10

        OText {
            width: Sizes.px(220)
            anchors.verticalCenter: parent.verticalCenter
            text: "Наименование предприятия"
            wrapMode: Text.WordWrap
            prpFontPointSize: root.prpFontPointSize
        }
        TextField {
            id: edtFirmName
            objectName: "edtFirmName"
            // At a large font on a small screen the field takes the room the form has left, no more.
            width: Math.min(Sizes.px(400), Sizes.room(root.width, Sizes.px(220) + rowName.spacing))
            placeholderText: root.prpLoadError !== "" ? "не прочитано" : ""
            font.pointSize: root.prpFontPointSize
            background: ShadowFrame {}
            Keys.onReturnPressed: root.save()
            Keys.onEnterPressed: root.save()
        }
    }

    OText {
        id: txtLoadError
        objectName: "txtLoadError"
        anchors.top: rowName.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        visible: root.prpLoadError !== ""
        text: root.prpLoadError
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        color: "#ffb4b4"
        prpFontPointSize: root.prpFontPointSize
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
