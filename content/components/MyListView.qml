import QtQuick
import "Sizes.js" as Sizes

// Two-column list: "fldText" on the left, "fldValue" right-aligned on the right. A row whose
// "fldEnabled" is false is shown greyed and cannot be picked with the mouse.
ListView {
    id: root

    property real fontPointSize: typeof main_helper !== "undefined" ? main_helper.fontList : 15
    property color normalColor: "white"
    property string selectedValue: ""
    property string selectedText: ""
    property bool hideValues: false
    property real prpText1Width: 0.7
    property real prpText2Width: 1 - prpText1Width
    property string prpDefaultText2: ""

    signal selected()

    function valueText(value) {
        if (hideValues)
            return ""
        if (value === undefined || value === null || String(value) === "")
            return prpDefaultText2
        return String(value)
    }

    function updateSelection() {
        if (currentItem) {
            selectedText = currentItem.rowText
            selectedValue = currentItem.rowValue
        } else {
            selectedText = ""
            selectedValue = ""
        }
    }

    width: Sizes.fit(300, Screen.desktopAvailableWidth)
    spacing: 10
    topMargin: 10
    rightMargin: 10
    clip: true
    focus: true
    highlightMoveDuration: 0
    highlightResizeDuration: 0
    highlight: Rectangle { color: "lightblue" }
    add: null
    remove: null
    move: null
    displaced: null

    model: ListModel {
        ListElement { fldText: "DEMO1"; fldValue: "VAL1" }
        ListElement { fldText: "DEMO2"; fldValue: "VAL2" }
    }

    onCurrentIndexChanged: updateSelection()
    onCurrentItemChanged: updateSelection()
    onCountChanged: updateSelection()
    Keys.onReturnPressed: selected()
    Keys.onEnterPressed: selected()

    delegate: Item {
        id: rowItem

        required property int index
        required property var model
        readonly property string rowText: model.fldText === undefined ? "" : String(model.fldText)
        readonly property string rowValue: model.fldValue === undefined || model.fldValue === null
                                           ? "" : String(model.fldValue)
        readonly property bool isCurrent: ListView.isCurrentItem
        readonly property bool entryEnabled: model.fldEnabled !== false

        objectName: "listRow" + index
        width: ListView.view.width - 10
        height: Math.max(txt1.height, txt2.height) + 5
        enabled: entryEnabled

        Text {
            id: txt1
            width: rowItem.width * root.prpText1Width
            text: rowItem.rowText
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: !rowItem.entryEnabled ? "grey" : rowItem.isCurrent ? "black" : root.normalColor
            font.pointSize: root.fontPointSize
        }
        Text {
            id: txt2
            anchors.right: parent.right
            anchors.rightMargin: 10
            width: Math.max(0, rowItem.width * root.prpText2Width - 10)
            visible: !root.hideValues && root.prpText2Width > 0
            horizontalAlignment: Text.AlignRight
            text: root.valueText(rowItem.model.fldValue)
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: rowItem.isCurrent ? "black" : root.normalColor
            font.pointSize: root.fontPointSize
        }
        MouseArea {
            anchors.fill: parent
            onClicked: root.currentIndex = rowItem.index
            onDoubleClicked: {
                root.currentIndex = rowItem.index
                root.selected()
            }
        }
    }
}
