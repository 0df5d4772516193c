import QtQuick
import QtQuick.Controls
import "../forms"
import "../static_data"
import "ColorsMain.js" as Colors
import "Sizes.js" as Sizes

// What a catalog page and a report page both are: the toolbar (the page's buttons, its own controls
// and its caption), the column titles over the table, the table, the bar under it, and the copy of a
// cell with Ctrl+C. The page fills it and stays the item that takes the keyboard.
Item {
    id: root

    property string log_id: ""
    // The model's context property, or null while it does not exist.
    property var prpModel: null
    property bool modelReady: false
    property string prpCaption: ""
    // The caption on a line of its own over the controls, instead of right of them.
    property bool prpCaptionAbove: false
    // Toolbar buttons, left to right: "refresh", "xls", "menu".
    property var prpButtons: ["refresh", "xls"]
    // The page's controls after the buttons.
    property alias tools: flowButtons.data
    // More controls after those: declared in a row and then joined to the flow, so they wrap with it.
    property alias toolsExtra: extraTools.data
    // Controls of the page that go to the end of the flow, before the extra ones.
    property var prpToolsLast: []
    // The column titles, made over the table.
    property Component headerComponent: tableHeader
    property alias table: table
    property int prpBottomHeight: 24
    // What the bar under the table shows; 0 height hides the bar.
    property alias bottomContent: bottomBar.data

    signal refreshClicked()
    signal xlsClicked()
    signal menuClicked()

    // The model in the table, or the dummy model while there is none; false for the dummy.
    function attachModel() {
        if (prpModel === null || prpModel === undefined) {
            console.log(log_id, "Use dummy model")
            modelReady = false
            table.model = dummyModel
            return false
        }
        modelReady = true
        return true
    }

    Shortcut {
        sequence: "Ctrl+C"
        enabled: root.visible && root.modelReady
        onActivated: {
            fmMenuCopy.refModel = root.prpModel
            fmMenuCopy.refSelectedRow = table.selectedRow
            fmMenuCopy.showMenu()
        }
    }

    Rectangle {
        id: filtersBar
        objectName: "filtersBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: root.prpCaptionAbove ? txtCaption.height + flowButtons.height + 22
                                     : Math.max(Sizes.px(40), flowButtons.height + 14)
        color: Colors.toolbarTabBackColor

        Text {
            id: txtCaption
            objectName: "txtCaption"
            anchors.right: parent.right
            anchors.rightMargin: 15
            anchors.top: parent.top
            anchors.topMargin: root.prpCaptionAbove ? 6 : 12
            text: root.prpCaption
            color: "white"
            font.bold: true
            font.pointSize: typeof main_helper !== "undefined" ? main_helper.fontToolbar : 11
            textFormat: Text.PlainText
        }

        Flow {
            id: flowButtons
            anchors.left: parent.left
            anchors.right: root.prpCaptionAbove ? parent.right : txtCaption.left
            anchors.top: root.prpCaptionAbove ? txtCaption.bottom : undefined
            anchors.verticalCenter: root.prpCaptionAbove ? undefined : parent.verticalCenter
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            anchors.topMargin: 6
            spacing: 8

            Repeater {
                model: root.prpButtons
                delegate: BtnSmall {
                    required property string modelData
                    objectName: modelData === "refresh" ? "btnRefresh" : modelData === "xls" ? "btnXls" : "btnMenu"
                    text: modelData === "refresh" ? "Обнов" : modelData === "xls" ? "XLS" : "≡"
                    designWidth: modelData === "refresh" ? 60 : 35
                    visible: modelData !== "xls" || (typeof main_helper !== "undefined" && main_helper.excelAvail)
                    tooltipText: modelData === "refresh" ? "Обновить"
                                 : modelData === "xls" ? "Экспорт таблицы в Excel" : "Меню операций"
                    onClicked: {
                        if (modelData === "refresh")
                            root.refreshClicked()
                        else if (modelData === "xls")
                            root.xlsClicked()
                        else
                            root.menuClicked()
                    }
                }
            }

            Row {
                id: extraTools
            }

            // A child given a parent again goes to the end of the flow.
            Component.onCompleted: {
                for (var t = 0; t < root.prpToolsLast.length; t++) {
                    root.prpToolsLast[t].parent = null
                    root.prpToolsLast[t].parent = flowButtons
                }
                var items = []
                for (var c = 0; c < extraTools.children.length; c++)
                    items.push(extraTools.children[c])
                for (var i = 0; i < items.length; i++)
                    items[i].parent = flowButtons
            }
        }
    }

    Loader {
        id: header
        anchors.left: table.left
        anchors.right: table.right
        anchors.top: filtersBar.bottom
        anchors.topMargin: 2
        sourceComponent: root.headerComponent
    }

    MyTableView {
        id: table
        objectName: "table"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: bottomBar.top
        anchors.leftMargin: 2
        anchors.rightMargin: 2
        // The real model from the start when it exists, so the columns never change under the header.
        model: root.prpModel ? root.prpModel : dummyModel
    }

    Rectangle {
        id: bottomBar
        objectName: "bottomBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: Sizes.px(root.prpBottomHeight)
        visible: root.prpBottomHeight > 0
        color: Colors.toolbarTabBackColor
    }

    DummyTableDataModel { id: dummyModel }

    Component {
        id: tableHeader
        TableHeader {
            objectName: "header"
            syncView: table
        }
    }

    FmMenuCopy {
        id: fmMenuCopy
        objectName: "fmMenuCopy"
    }
}
