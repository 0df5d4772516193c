import QtQuick
import QtQuick.Controls
import QtQuick.Window
import "../components"
import "../components/Dialogs.js" as Dialogs
import "../components/Sizes.js" as Sizes

// Asks for one value; the caller reads "value" after dialogResultYes.
DialogFrame {
    id: root

    // Read first, then typed or moved in.
    prpBoxKind: Dialogs.boxChooser

    property string text: "Введите значение"
    property string value: ""
    property bool passwordMode: false
    property bool isIntegerMode: false
    // Fixed at creation: an integer query keeps accepting whole numbers 1..100 only.
    readonly property bool prpIntegerAtCreation: prv.integerAtCreation

    signal dialogResult(bool okPressed)
    signal dialogResultYes()

    // On closing, a password is wiped from the input only: "value" keeps the answer for the caller,
    // who reads it after the dialog has closed.
    function init() {
        if (passwordMode && root.visible)
            root.value = ""
        edtValue.text = passwordMode ? "" : root.value
        edtValue.forceActiveFocus()
        edtValue.selectAll()
    }
    function accept() {
        if (prv.integerAtCreation && !edtValue.acceptableInput)
            return
        root.value = edtValue.text
        root.close()
        root.dialogResult(true)
        root.dialogResultYes()
    }
    // The cross and "Отмена" tell the caller no answer came; Escape closes without a word.
    function cancel() {
        root.dialogResult(false)
        root.close()
    }

    title: "Запрос"
    width: Sizes.fit(715, Screen.desktopAvailableWidth)
    height: Sizes.fit(286, Screen.desktopAvailableHeight)
    prpFontPointSize: typeof main_helper !== "undefined" ? main_helper.fontDialog : 13
    prpPicture: true

    onVisibleChanged: init()
    Component.onCompleted: prv.integerAtCreation = root.isIntegerMode

    QtObject {
        id: prv
        property bool integerAtCreation: false
    }

    OText {
        id: txtQuestion
        objectName: "txtQuestion"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: root.titleItem.bottom
        anchors.margins: 20
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        text: root.text
        prpFontPointSize: root.prpFontPointSize
    }

    TextField {
        id: edtValue
        objectName: "edtValue"
        anchors.top: txtQuestion.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: 20
        width: Sizes.px(500)
        font.pointSize: root.prpFontPointSize
        echoMode: root.passwordMode ? TextInput.Password : TextInput.Normal
        validator: prv.integerAtCreation ? intValidator : null
        background: ShadowFrame {}
        onTextEdited: root.value = text
        Keys.onReturnPressed: root.accept()
        Keys.onEnterPressed: root.accept()
    }

    IntValidator {
        id: intValidator
        bottom: 1
        top: 100
    }

    Row {
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        anchors.margins: 20
        spacing: 20

        SButton {
            objectName: "btnOk"
            text: "OK"
            onClicked: root.accept()
        }
        SButton {
            objectName: "btnCancel"
            text: "Отмена"
            onClicked: root.cancel()
        }
    }
}
