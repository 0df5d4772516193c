import QtQuick
import "Sizes.js" as Sizes

// Drop-down list of goods found by a typed barcode or name in the line forms.
Rectangle {
    id: root

    property alias model: list.model
    property alias currentIndex: list.currentIndex
    property alias listView: list
    property real prpFontPointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 10

    signal enterPressed(int index)

    function showAndUpdate() {
        list.currentIndex = 0
        list.forceLayout()
        root.visible = true
    }
    function hide() { root.visible = false }
    function up() {
        if (root.visible)
            list.decrementCurrentIndex()
    }
    function down() {
        if (root.visible)
            list.incrementCurrentIndex()
    }

    color: "white"
    border.color: "black"

    ListView {
        id: list
        objectName: "lstSelector"
        anchors.fill: parent
        anchors.margins: 2
        clip: true
        spacing: 10
        focus: true
        highlightMoveDuration: 0
        highlightResizeDuration: 0
        highlight: Rectangle { color: "blue" }
        Keys.onUpPressed: root.up()
        Keys.onDownPressed: root.down()
        Keys.onReturnPressed: root.enterPressed(currentIndex)
        Keys.onEnterPressed: root.enterPressed(currentIndex)

        delegate: Text {
            required property int index
            required property var model

            width: ListView.view.width
            text: model.fldText
            textFormat: Text.PlainText
            color: ListView.isCurrentItem ? "white" : "black"
            font.pointSize: root.prpFontPointSize
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            maximumLineCount: 2
            elide: Text.ElideRight
            lineHeightMode: Text.FixedHeight
            lineHeight: Sizes.px(20)

            MouseArea {
                anchors.fill: parent
                onClicked: list.currentIndex = index
                onDoubleClicked: {
                    list.currentIndex = index
                    root.enterPressed(index)
                }
            }
        }
    }
}
