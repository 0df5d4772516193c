import QtQuick
import QtQuick.Controls
import QtQuick.Window
import "../components"
import "../components/Sizes.js" as Sizes

// Information window; visible as soon as it is created, the creator sets "text".
DialogFrame {
    id: root

    property string text: ""
    property real prpTextFontSize: 16

    signal windowClosed()

    flags: Qt.Dialog
    modality: Qt.WindowModal
    title: "Информация"
    width: Sizes.fit(715, Screen.desktopAvailableWidth)
    height: Sizes.fit(286, Screen.desktopAvailableHeight)
    color: "silver"
    visible: true
    prpPicture: true
    // The system's title bar has the title and the close button.
    prpTitleStrip: false

    onVisibleChanged: {
        if (visible && root.text === "")
            root.text = "Not defined"
    }
    Component.onCompleted: {
        if (root.text === "")
            Qt.callLater(function () { if (root.text === "") root.text = "Not defined" })
        btnOk.forceActiveFocus()
    }
    onClosing: root.windowClosed()

    MouseArea {
        anchors.fill: parent
        onClicked: root.close()
    }

    // A long text (the fields a goods item had changed meanwhile, one a line) scrolls above the button,
    // never drawn over it.
    ScrollingText {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: btnOk.top
        anchors.margins: 20
        anchors.topMargin: 40
        anchors.bottomMargin: 10
        textName: "txtInfo"
        text: root.text
        fontPointSize: root.prpTextFontSize
        onTextClicked: root.close()
    }

    SButton {
        id: btnOk
        objectName: "btnOk"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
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
