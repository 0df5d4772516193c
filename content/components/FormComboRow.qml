import QtQuick
import QtQuick.Controls

// One label and one choice of an edit form, over a list of fldText/fldValue rows.
Row {
    id: root

    property string label: ""
    property alias model: combo.model
    property alias currentIndex: combo.currentIndex
    property alias currentValue: combo.currentValue
    property alias combo: combo
    property real fieldWidth: 300
    property real labelWidth: 170
    property real prpFontPointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 10

    spacing: 10

    OText {
        width: root.labelWidth
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        wrapMode: Text.WordWrap
        prpFontPointSize: root.prpFontPointSize
    }
    ComboBox {
        id: combo
        objectName: root.objectName !== "" ? root.objectName + "Box" : ""
        width: root.fieldWidth
        textRole: "fldText"
        valueRole: "fldValue"
        font.pointSize: root.prpFontPointSize
    }
}
