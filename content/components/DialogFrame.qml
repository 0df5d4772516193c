import QtQuick
import QtQuick.Window
import "ColorsMain.js" as Colors
import "Dialogs.js" as Dialogs
import "Params.js" as Params

// The frame of the dialogs: a window of the dialog's fixed width and height, the title drawn on top,
// the cross in the corner, Escape closing it.
Window {
    id: root

    property real prpFontPointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 10
    property color prpTitleColor: "white"
    // The drawn title and the cross; a dialog with the system's title bar does without them.
    property bool prpTitleStrip: true
    // Under the dialog's items: the forms' dark panel with its border, or the program's picture; with
    // neither the window's colour shows.
    property bool prpPanel: false
    property bool prpPicture: false
    // The dark panel raised off the window with a shadow below and to the right, as the login form is
    // drawn: the frame stands in from the shadow, and the title is in the regular weight.
    property bool prpRaised: false
    // The drawn title, for the dialog's items to be placed below it.
    readonly property alias titleItem: txtTitle
    default property alias body: frame.data
    // A box, question or chooser, read before it is answered; an edit form, which the operator opens to type
    // into at once, says false.
    property bool prpReadFirst: true
    // What is read first: the program's question, answered only by its keys, or a chooser (Dialogs.boxChooser).
    property int prpBoxKind: Dialogs.boxQuestion

    // Keys that went nowhere are told in the window that has the keyboard, and only there: a box over a form
    // tells them itself, and the form beneath, which does not have the keyboard, does not.
    readonly property bool prpNoticeShown: txtInputNotice.text !== ""
        && (typeof main_helper !== "undefined" && main_helper.keyboardWindow !== undefined
            ? main_helper.keyboardWindow === root : root.active)

    // How far the notice, wrapped beside a long title at a large font, reaches below the title: the rows under
    // the title keep clear of it.
    readonly property real prpNoticeBelowTitle: prpNoticeShown && prpTitleStrip
        ? Math.max(0, rctInputNotice.y + rctInputNotice.height - txtTitle.y - txtTitle.height) : 0

    // Return or Enter that no item of the dialog took for itself.
    signal enterPressed()

    // What the cross does; a dialog that tells its caller of the cancel has its own.
    function cancel() {
        close()
    }
    // The keyboard to the frame itself, where Escape, Return and Enter work though no field has it.
    function takeKeys() {
        frame.forceActiveFocus()
    }

    // A box made visible from the start says so once it is complete: no change of "visible" comes then.
    onVisibleChanged: {
        if (!prpReadFirst)
            return
        if (visible)
            Dialogs.boxShown(root, prpBoxKind)
        else
            Dialogs.boxClosed(root)
    }
    Component.onCompleted: {
        if (visible && prpReadFirst)
            Dialogs.boxShown(root, prpBoxKind)
    }

    flags: Qt.Dialog | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    color: "grey"

    // Named explicitly: the default property of a dialog is its own items, which go into the frame.
    data: [
        Item {
            id: frame
            anchors.fill: parent
            anchors.rightMargin: root.prpRaised ? 4 : 0
            anchors.bottomMargin: root.prpRaised ? 4 : 0
            focus: true
            Keys.onEscapePressed: root.close()
            Keys.onReturnPressed: root.enterPressed()
            Keys.onEnterPressed: root.enterPressed()

            Rectangle {
                anchors.fill: parent
                visible: root.prpPanel
                color: Colors.darkGradientColor
                border.width: 1
                border.color: Colors.btnBorderColor
                radius: 2
            }

            // Loaded only when raised: the other dialogs carry no shadow effect.
            Loader {
                anchors.fill: parent
                active: root.prpRaised
                sourceComponent: Rectangle {
                    color: Colors.darkGradientColor
                    border.width: 2
                    border.color: Colors.btnBorderColor
                    radius: 5

                    ShadowEffect {
                        offsetX: 4
                        offsetY: 4
                        blurRadius: 6
                    }
                }
            }

            Image {
                anchors.fill: parent
                visible: root.prpPicture
                source: root.prpPicture ? Params.defaultBgUp1 : ""
            }

            OText {
                id: txtTitle
                objectName: "txtTitle"
                anchors.top: parent.top
                // Moved aside for the notice, which stands beside it rather than over it.
                anchors.horizontalCenter: root.prpNoticeShown ? undefined : parent.horizontalCenter
                anchors.left: root.prpNoticeShown ? parent.left : undefined
                anchors.leftMargin: 14
                anchors.topMargin: root.prpRaised ? 12 : 10
                visible: root.prpTitleStrip
                text: root.title
                font.bold: !root.prpRaised
                color: root.prpTitleColor
                prpFontPointSize: root.prpFontPointSize
            }

            CloseCross {
                id: btnClose
                objectName: "btnClose"
                visible: root.prpTitleStrip
                onClicked: root.cancel()
            }

            // Keys that went nowhere, told beside the title: a form may cover the main window's status bar.
            Rectangle {
                id: rctInputNotice
                objectName: "rctInputNotice"
                anchors.left: root.prpTitleStrip ? txtTitle.right : parent.left
                anchors.right: root.prpTitleStrip ? btnClose.left : parent.right
                anchors.top: parent.top
                anchors.leftMargin: root.prpTitleStrip ? 12 : 2
                anchors.rightMargin: root.prpTitleStrip ? 8 : 2
                anchors.topMargin: root.prpTitleStrip ? txtTitle.anchors.topMargin - 3 : 2
                height: txtInputNotice.implicitHeight + 6
                z: 10
                visible: root.prpNoticeShown
                color: "#fff0f0"
                border.width: 1
                border.color: "#c00000"

                Text {
                    id: txtInputNotice
                    objectName: "txtInputNotice"
                    anchors.fill: parent
                    anchors.margins: 3
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    text: typeof main_helper !== "undefined" && main_helper.inputNotice ? main_helper.inputNotice : ""
                    textFormat: Text.PlainText
                    color: "#c00000"
                    font.bold: true
                    font.pointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 10
                }
            }
        }
    ]
}
