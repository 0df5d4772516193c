import QtQuick
import QtQuick.Controls
import "Sizes.js" as Sizes

// A filter of a tab's toolbar: the field and its "x". Enter, or clearing it, applies the filters.
Row {
    id: root

    property alias text: field.text
    property alias placeholderText: field.placeholderText
    property alias field: field
    property string tooltip: ""
    // The width of the field with its "x", drawn for the default font; it grows with the font.
    property real designWidth: 180 + 29
    // True while the text (or, when empty, the placeholder) is wider than the field: it then shows
    // whole in the tooltip.
    readonly property bool prpTextCut: shownMetrics.advanceWidth > field.width - field.leftPadding - field.rightPadding
    readonly property string prpTooltipText: !prpTextCut ? tooltip
                                             : tooltip === "" ? shownMetrics.text : shownMetrics.text + "\n" + tooltip

    signal apply()

    width: Sizes.px(designWidth)
    height: Sizes.px(25)
    spacing: 4

    TextMetrics {
        id: shownMetrics
        font: field.font
        text: field.text !== "" ? field.text : field.placeholderText
    }

    TextField {
        id: field
        objectName: root.objectName !== "" ? root.objectName + "Field" : ""
        width: root.width - clear.width - root.spacing
        height: root.height
        padding: 2
        font.pointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 10
        background: ShadowFrame {}
        Keys.onReturnPressed: root.apply()
        Keys.onEnterPressed: root.apply()
        ToolTip.visible: hovered && root.prpTooltipText !== ""
        ToolTip.text: root.prpTooltipText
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
