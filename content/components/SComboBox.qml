import QtQuick
import QtQuick.Controls

// A choice box (not editable) whose shown text ends in "…" when it does not fit, and then shows
// whole in a tooltip.
ComboBox {
    id: root

    readonly property bool prpTextCut: contentItem.truncated === true

    font.pointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 10

    // The box's own padding already keeps the text clear of the arrow.
    contentItem: Text {
        objectName: "txtShown"
        leftPadding: 6
        text: root.displayText
        textFormat: Text.PlainText
        font: root.font
        color: root.palette.buttonText
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    ToolTip.visible: hovered && prpTextCut
    ToolTip.text: displayText
    ToolTip.delay: 500
}
