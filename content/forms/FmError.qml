import QtQuick
import QtQuick.Controls
import QtQuick.Window
import "../components"
import "../components/Sizes.js" as Sizes

// Error form: shows "soErrorText", or the text its creator sets after creating it.
DialogFrame {
    id: root

    readonly property string log_id: "FM_ERROR    "

    objectName: "fmError"
    readonly property string prpDefaultText: "Внутренняя ошибка или ошибка связи с сервером.\nНеобходим перезапуск приложения."
    property string text: ""

    title: "Ошибка"
    width: Sizes.fit(800, Screen.desktopAvailableWidth)
    height: Sizes.fit(300, Screen.desktopAvailableHeight)
    visible: true
    prpFontPointSize: typeof main_helper !== "undefined" ? main_helper.fontDialog : 13
    prpTitleColor: "black"

    // The program's error text is taken when the form shows, unless its creator has set a text of its
    // own: the window may become visible only after the creator's assignment, and an error text left
    // from an earlier failure must not replace the creator's message then.
    function takeErrorText() {
        if (prv.creatorText || typeof soErrorText === "undefined")
            return
        prv.takingErrorText = true
        root.text = soErrorText
        prv.takingErrorText = false
    }

    onTextChanged: {
        if (!prv.takingErrorText)
            prv.creatorText = true
    }
    onVisibleChanged: {
        if (visible) {
            takeErrorText()
            btnOk.forceActiveFocus()
        }
    }
    Component.onCompleted: {
        if (visible)
            takeErrorText()
        btnOk.forceActiveFocus()
    }

    QtObject {
        id: prv
        property bool creatorText: false
        property bool takingErrorText: false
    }

    MouseArea {
        anchors.fill: parent
        onClicked: root.close()
    }

    // The text scrolls between the title and the button: a long one (an import's refusal of many lines at a
    // large font) is never drawn over them.
    ScrollingText {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: root.titleItem.bottom
        anchors.bottom: btnOk.top
        anchors.topMargin: 6
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.bottomMargin: 10
        textName: "txtError"
        textColor: "black"
        fontPointSize: root.prpFontPointSize
        // A short text stays centred in the whole room.
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        // Server texts are shown as they are, never interpreted as markup (the text's own format is plain).
        text: root.text === "" ? root.prpDefaultText : root.text
        // A click on the text closes the form as a click anywhere does.
        onTextClicked: root.close()
    }

    SButton {
        id: btnOk
        objectName: "btnOk"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 40
        text: "OK"
        onClicked: root.close()
        // Only a key that answers the box closes it; a digit or letter was meant for the form beneath.
        Keys.onPressed: (event) => {
            switch (event.key) {
            case Qt.Key_Return:
            case Qt.Key_Enter:
            case Qt.Key_Escape:
            case Qt.Key_Space:
                event.accepted = true
                root.close()
            }
        }
    }
}
