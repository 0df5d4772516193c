import QtQuick
import QtQuick.Controls
import QtQuick.Window
import "Sizes.js" as Sizes

// One label and one single-line field of an edit form. Enter in the field asks the form to save.
Row {
    id: root

    property string label: ""
    property alias text: field.text
    property alias field: field
    property alias readOnly: field.readOnly
    property alias validator: field.validator
    property alias placeholderText: field.placeholderText
    property alias echoMode: field.echoMode
    property real fieldWidth: 300
    property real labelWidth: 170
    // The widths and heights above are drawn for the default font; the row grows with the font.
    property real prpFontPointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 10

    signal accepted()
    // Every key but Enter and Return, before the field reads it; accept the event to keep it from the field.
    signal otherKeyPressed(var event)

    function focusField() {
        field.forceActiveFocus()
    }

    spacing: 10

    OText {
        width: Sizes.px(root.labelWidth)
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        wrapMode: Text.WordWrap
        prpFontPointSize: root.prpFontPointSize
    }
    TextField {
        id: field
        objectName: root.objectName !== "" ? root.objectName + "Field" : ""
        width: Math.min(Sizes.px(root.fieldWidth), Sizes.room(Window.width, Sizes.px(root.labelWidth) + root.spacing))
        color: readOnly ? "gray" : "black"
        font.pointSize: root.prpFontPointSize
        selectByMouse: true
        background: ShadowFrame {}
        Keys.onReturnPressed: root.accepted()
        Keys.onEnterPressed: root.accepted()
        Keys.onPressed: (event) => root.otherKeyPressed(event)
    }
}
