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

    // Scrolls the text by dy within its bounds.
    function scrollTextBy(dy) {
        var bottom = Math.max(0, flickText.contentHeight - flickText.height)
        flickText.contentY = Math.max(0, Math.min(bottom, flickText.contentY + dy))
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
    Flickable {
        id: flickText
        objectName: "flickText"
        readonly property bool overflows: contentHeight > height + 1
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: root.titleItem.bottom
        anchors.bottom: btnOk.top
        anchors.topMargin: 6
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.bottomMargin: 10
        clip: true
        contentWidth: width
        contentHeight: txtError.height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            id: vbar
            objectName: "vbar"
            policy: flickText.overflows ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        Text {
            id: txtError
            objectName: "txtError"
            // Beside the bar, when there is one; a short text stays centred in the whole room.
            width: flickText.width - (flickText.overflows ? vbar.width + 4 : 0)
            height: Math.max(implicitHeight, flickText.height)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
            color: "black"
            // Server texts are shown as they are, never interpreted as markup.
            textFormat: Text.PlainText
            text: root.text === "" ? root.prpDefaultText : root.text
            font.pointSize: root.prpFontPointSize

            // A click on the text closes the form as a click anywhere does; a drag scrolls it.
            MouseArea {
                anchors.fill: parent
                onClicked: root.close()
            }
        }
    }
    // The keys that scroll a text longer than its room, by a line or by the room less a line; every other key
    // is the button's.
    FontMetrics {
        id: textMetrics
        font: txtError.font
    }
    Shortcut {
        sequence: "Up"
        enabled: flickText.overflows
        onActivated: root.scrollTextBy(-textMetrics.height)
    }
    Shortcut {
        sequence: "Down"
        enabled: flickText.overflows
        onActivated: root.scrollTextBy(textMetrics.height)
    }
    Shortcut {
        sequence: "PgUp"
        enabled: flickText.overflows
        onActivated: root.scrollTextBy(textMetrics.height - flickText.height)
    }
    Shortcut {
        sequence: "PgDown"
        enabled: flickText.overflows
        onActivated: root.scrollTextBy(flickText.height - textMetrics.height)
    }
    Shortcut {
        sequence: "Home"
        enabled: flickText.overflows
        onActivated: root.scrollTextBy(-flickText.contentHeight)
    }
    Shortcut {
        sequence: "End"
        enabled: flickText.overflows
        onActivated: root.scrollTextBy(flickText.contentHeight)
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
