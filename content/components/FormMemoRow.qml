import QtQuick
import QtQuick.Controls
import QtQuick.Window
import "Sizes.js" as Sizes

// One label and a field of several lines; Enter starts a new line there, Tab leaves the field as in
// any other.
Row {
    id: root

    property string label: ""
    property alias text: area.text
    property alias area: area
    property real fieldWidth: 400
    property real fieldHeight: 60
    property real labelWidth: 170
    // The widths and heights above are drawn for the default font; the row grows with the font. A form
    // with little room to spare keeps the field's height as drawn: the text scrolls in it.
    property bool prpHeightGrows: true
    property real prpFontPointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 10

    function focusField() {
        area.forceActiveFocus()
    }

    spacing: 10

    OText {
        width: Sizes.px(root.labelWidth)
        text: root.label
        wrapMode: Text.WordWrap
        prpFontPointSize: root.prpFontPointSize
    }
    ScrollView {
        width: Math.min(Sizes.px(root.fieldWidth), Sizes.room(Window.width, Sizes.px(root.labelWidth) + root.spacing))
        height: root.prpHeightGrows ? Sizes.px(root.fieldHeight) : root.fieldHeight
        background: ShadowFrame {}

        TextArea {
            id: area
            objectName: root.objectName !== "" ? root.objectName + "Field" : ""
            color: "black"
            wrapMode: TextEdit.Wrap
            selectByMouse: true
            font.pointSize: root.prpFontPointSize
            // A text area would take Tab as a character and keep the keyboard from the form's buttons.
            Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
            Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
        }
    }
}
