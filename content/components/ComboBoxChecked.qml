import QtQuick
import QtQuick.Controls
import "ColorsMain.js" as Colors
import "Sizes.js" as Sizes

// Multi-choice combo box: every item has a check box; the ticked values go to the screen's filter.
SComboBox {
    id: root

    // value -> true while ticked, false once cleared again; values never toggled are absent
    property var prpMapSelectedValues: ({})
    property bool displayValueSecondLine: false
    property bool prpNoItemsChecked: true
    property int prpItemsCheckedCount: 0
    property real prpFontPointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 10
    property real prpFontPointToolbar: typeof main_helper !== "undefined" ? main_helper.fontToolbar : 11
    // The size drawn for the default font; it grows with the font.
    property real designWidth: 130

    signal afterClicked()

    // The map changes first, then afterClicked, then the counts, so a handler sees the new map with
    // the old counts.
    function toggleValue(value, checked) {
        prpMapSelectedValues[value] = checked
        afterClicked()
        recount()
    }

    function isValueChecked(value) {
        return prpMapSelectedValues[value] === true
    }

    function recount() {
        var cnt = 0
        for (var key in prpMapSelectedValues) {
            if (prpMapSelectedValues[key] === true)
                cnt++
        }
        prpItemsCheckedCount = cnt
        prpNoItemsChecked = cnt === 0
    }

    width: Sizes.px(designWidth)
    height: Sizes.px(25)
    editable: false
    displayText: ""
    textRole: "fldText"
    valueRole: "fldValue"
    font.pointSize: prpFontPointToolbar

    background: ShadowFrame {
        implicitWidth: root.width
        implicitHeight: root.height
    }

    // An Item, not a button: a button delegate would make the combo box pick the row and close.
    delegate: Item {
        id: itemDelegate

        required property var model
        required property int index

        width: root.popup.width
        height: Sizes.px(50)

        CheckBox {
            id: chk
            objectName: "chkItem" + itemDelegate.index
            anchors.fill: parent
            checked: root.isValueChecked(itemDelegate.model.fldValue)
            font.pointSize: root.prpFontPointSize
            // The label is the box's text, so every style puts the indicator before it.
            text: root.displayValueSecondLine
                  ? itemDelegate.model.fldText + "\n" + itemDelegate.model.fldValue
                  : itemDelegate.model.fldText
            indicator.width: Sizes.px(14)
            indicator.height: Sizes.px(14)
            contentItem: Text {
                leftPadding: chk.indicator.width + chk.spacing + 4
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                textFormat: Text.PlainText
                font: chk.font
                text: chk.text
            }
            onToggled: root.toggleValue(itemDelegate.model.fldValue, checked)
        }
    }
}
