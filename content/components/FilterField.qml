import QtQuick
import QtQuick.Controls

// A filter of a tab's toolbar: the field and its "x". Enter, or clearing it, applies the filters.
Row {
    id: root

    property alias text: field.text
    property alias placeholderText: field.placeholderText
    property alias field: field
    property string tooltip: ""

    signal apply()

    height: 25
    spacing: 4

    TextField {
        id: field
        objectName: root.objectName !== "" ? root.objectName + "Field" : ""
        width: root.width > 0 ? root.width - clear.width - root.spacing : 180
        height: 25
        padding: 2
        font.pointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 10
        background: ShadowFrame {}
        Keys.onReturnPressed: root.apply()
        Keys.onEnterPressed: root.apply()
        ToolTip.visible: hovered && root.tooltip !== ""
        ToolTip.text: root.tooltip
        ToolTip.delay: 500
    }
    BtnSmall {
        id: clear
        objectName: root.objectName !== "" ? root.objectName + "Clear" : ""
        text: "x"
        tooltipText: "Очистить"
        onClicked: {
            field.text = ""
            root.apply()
        }
    }
}
