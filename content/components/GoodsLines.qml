import QtQuick

// The goods lines of a warehouse document or a pre-check: the table and its buttons, with the title,
// the search and the totals where the form shows them; the rest of the form's height is theirs. The
// buttons and their keys only ask: the form owns the line form and the lines.
Column {
    id: root

    // The lines model, or null while it does not exist.
    property var prpModel: null
    property bool prpModelReady: false
    // The keys of the lines and the search work only while this holds (the form shown, no line form over it).
    property bool prpKeysEnabled: false
    // Ctrl+C asks for the copy of a cell; a form without that menu leaves Ctrl+C to its fields.
    property bool prpCopyEnabled: true
    // The title over the table; "" for none.
    property string prpTitle: "Список товаров"
    property bool prpSearchVisible: true
    property bool prpRecalcVisible: false
    // The line under the table, the sum and the count; a form that shows its total itself goes without it.
    property bool prpSummaryVisible: true
    // The sum in that line; a document that sets prices has none.
    property bool prpSumVisible: true
    property alias table: table
    property alias totalText: txtTotal.text
    property alias countText: txtCount.text

    signal addLine()
    signal editLine()
    signal deleteLine()
    signal recalcPrices()
    signal copyCell()

    // Up and Down in a field of the form move the selected line; other keys are left to the field.
    function moveByKey(event) {
        switch (event.key) {
        case Qt.Key_Up: table.up(); break
        case Qt.Key_Down: table.down(); break
        default: return
        }
        event.accepted = true
    }

    spacing: 10

    // The keys of the lines work from every field of the form.
    Shortcut {
        sequence: "Ins"
        enabled: root.prpKeysEnabled
        onActivated: root.addLine()
    }
    Shortcut {
        sequence: "F2"
        enabled: root.prpKeysEnabled
        onActivated: root.editLine()
    }
    Shortcut {
        sequence: "F8"
        enabled: root.prpKeysEnabled
        onActivated: root.deleteLine()
    }
    Shortcut {
        sequence: "Ctrl+C"
        enabled: root.prpKeysEnabled && root.prpCopyEnabled
        onActivated: root.copyCell()
    }

    OText {
        visible: text !== ""
        text: root.prpTitle
        font.bold: true
    }

    Row {
        id: rowLines
        spacing: 10
        width: parent.width
        height: parent.height - y - (root.prpSummaryVisible ? rowSummary.height + parent.spacing : 0)

        Item {
            width: parent.width - columnLineButtons.width - parent.spacing
            height: parent.height

            TableHeader {
                id: header
                objectName: "header"
                anchors.left: table.left
                anchors.right: table.right
                anchors.top: parent.top
                syncView: table
            }
            Rectangle {
                anchors.fill: table
                color: "white"
            }
            MyTableView {
                id: table
                objectName: "tblLines"
                prpModelReady: root.prpModelReady
                prpStretchColumn: 1
                prpFitToValues: true
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: header.bottom
                anchors.bottom: parent.bottom
                model: root.prpModel
                onNewHandler: root.addLine()
                onEditHandler: (row) => root.editLine()
                onDeleteHandler: (row) => root.deleteLine()
            }
        }

        Column {
            id: columnLineButtons
            spacing: 10

            SButton {
                objectName: "btnAddLine"
                text: "Добавить\nIns"
                designHeight: 50
                onClicked: root.addLine()
            }
            SButton {
                objectName: "btnDeleteLine"
                text: "Удалить\nF8"
                designHeight: 50
                onClicked: root.deleteLine()
            }
            SButton {
                objectName: "btnEditLine"
                text: "Изменить\nF2"
                designHeight: 50
                onClicked: root.editLine()
            }
            TableSearch {
                id: search
                objectName: "search"
                visible: root.prpSearchVisible
                prpModel: root.prpModel
                table: table
                prpEnabled: root.prpKeysEnabled
            }
            SButton {
                objectName: "btnRecalcPrices"
                visible: root.prpRecalcVisible
                text: "Пересчет цен"
                onClicked: root.recalcPrices()
            }
        }
    }

    Row {
        id: rowSummary
        visible: root.prpSummaryVisible
        spacing: 30

        Row {
            visible: root.prpSumVisible
            OText { text: "ИТОГО сумма:  " }
            OText {
                id: txtTotal
                objectName: "txtTotal"
                font.bold: true
            }
        }
        Row {
            OText { text: "всего позиций:  " }
            OText {
                id: txtCount
                objectName: "txtCount"
                font.bold: true
            }
        }
    }
}
