import QtQuick
import QtQuick.Controls
import "Sizes.js" as Sizes

// One label and one choice of an edit form, over a list of fldText/fldValue rows. Enter with the list
// closed asks the form to save; with the list open it picks the entry.
Row {
    id: root

    property string label: ""
    property alias model: combo.model
    property alias currentIndex: combo.currentIndex
    property alias currentValue: combo.currentValue
    property alias combo: combo
    property real fieldWidth: 300
    property real labelWidth: 170
    // The widths and heights above are drawn for the default font; the row grows with the font.
    property real prpFontPointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 10

    signal accepted()

    // The box takes Enter for itself even with its list closed, so it is passed on from here.
    function enterPressed(event) {
        if (combo.popup.visible) {
            event.accepted = false
            return
        }
        root.accepted()
    }

    spacing: 10

    OText {
        width: Sizes.px(root.labelWidth)
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        wrapMode: Text.WordWrap
        prpFontPointSize: root.prpFontPointSize
    }
    SComboBox {
        id: combo
        objectName: root.objectName !== "" ? root.objectName + "Box" : ""
        width: Sizes.px(root.fieldWidth)
        textRole: "fldText"
        valueRole: "fldValue"
        font.pointSize: root.prpFontPointSize
        Keys.onReturnPressed: (event) => root.enterPressed(event)
        Keys.onEnterPressed: (event) => root.enterPressed(event)
    }
}
