import QtQuick
import QtQuick.Controls
import QtQuick.Window
import "../components"
import "../components/ColorsMain.js" as Colors
import "../components/Dialogs.js" as Dialogs
import "../components/Sizes.js" as Sizes

// Chooses one row of a list; the caller reads currentIndex, selectedText and selectedValue.
Popup {
    id: root

    property string title: "Выберите элемент"
    // Plain unless the caller built the title as markup (with its values escaped).
    property int titleFormat: Text.PlainText
    property alias delegate: list.delegate
    property alias currentItem: list.currentItem
    property alias currentIndex: list.currentIndex
    property alias model: list.model
    property alias listView: list
    property bool smallSize: false
    property bool onlyText1: false
    property alias selectedValue: list.selectedValue
    property alias selectedText: list.selectedText
    property real prpText1Width: 0.7
    property bool hideValues: false
    property real coeffOfW: 0.8
    property real coeffOfH: 0.9
    // The item that had the keyboard when the list opened.
    property Item prpFocusBefore: null
    // A list the operator opened takes keys at once; one the program asks with says Dialogs.boxQuestion.
    property int prpBoxKind: Dialogs.boxMenu

    signal dialogResultYes()
    signal beginOpen()

    function choose() {
        root.close()
        root.dialogResultYes()
    }
    function prepare() {
        root.beginOpen()
        list.forceLayout()
        list.forceActiveFocus()
        if (parent) {
            root.width = smallSize ? Sizes.px(400) : coeffOfW * parent.width
            // A short list grows to show every entry, as far as the window allows.
            root.height = smallSize ? Math.min(Math.max(Sizes.px(400), list.contentHeight + Sizes.px(130)), parent.height)
                                    : coeffOfH * parent.height
            root.x = (parent.width - root.width) / 2
            root.y = (parent.height - root.height) / 2
        }
        list.currentIndex = 0
    }

    modal: true
    focus: true
    padding: 10
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

    // The keyboard goes back where it was when the list opened: otherwise it is left with no item of
    // the window, and Escape or the form's keys do nothing until a click.
    onAboutToShow: prpFocusBefore = parent && parent.Window.window ? parent.Window.window.activeFocusItem : null
    onClosed: {
        if (prpFocusBefore && prpFocusBefore.visible)
            prpFocusBefore.forceActiveFocus()
        prpFocusBefore = null
    }
    onVisibleChanged: {
        if (visible) {
            Dialogs.boxShown(root, prpBoxKind)
            prepare()
        } else {
            Dialogs.boxClosed(root)
        }
    }

    background: Rectangle {
        color: Colors.darkGradientColor
        border.width: 2
        border.color: Colors.btnBorderColor
        radius: 10

        ShadowEffect {
            offsetX: 4
            offsetY: 4
            blurRadius: 6
        }
    }

    contentItem: Item {
        OText {
            id: txtTitle
            objectName: "txtTitle"
            anchors.top: parent.top
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.title
            textFormat: root.titleFormat
            horizontalAlignment: Text.AlignHCenter
            font.bold: true
        }

        CloseCross {
            objectName: "btnClose"
            anchors.rightMargin: 0
            anchors.topMargin: -6
            onClicked: root.close()
        }

        MyListView {
            id: list
            objectName: "lstItems"
            anchors.top: txtTitle.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: rowButtons.top
            anchors.topMargin: 10
            anchors.bottomMargin: 10
            prpText1Width: root.smallSize || root.onlyText1 ? 1 : root.prpText1Width
            hideValues: root.hideValues || root.smallSize || root.onlyText1
            onSelected: root.choose()
        }

        Row {
            id: rowButtons
            anchors.bottom: parent.bottom
            anchors.right: parent.right
            spacing: 20

            SButton {
                objectName: "btnChoose"
                text: "Выбрать"
                onClicked: root.choose()
            }
            SButton {
                objectName: "btnCancel"
                text: "Отмена"
                onClicked: root.close()
            }
        }
    }
}
