import QtQuick
import "../forms"
import "Dialogs.js" as Dialogs

// The search of a table: "🔍" (Ctrl+F) asks for a text and finds it from the top, "🔎" (Ctrl+E)
// finds the next row after the selected one. The model answers findNext(text, fromRow).
Row {
    id: root

    property var prpModel: null
    property var table: null
    property bool prpEnabled: true
    property string prpSearchText: ""

    function ask() {
        if (!prpEnabled)
            return
        fmSearch.value = prpSearchText
        fmSearch.show()
    }
    function findFromTop(text) {
        prpSearchText = text
        searchAfter(-1)
    }
    function searchNext() {
        searchAfter(table.selectedRow)
    }
    // A text not found leaves the selected row where it was, so the keys still act on it.
    function searchAfter(fromRow) {
        if (!prpEnabled || !prpModel || prpSearchText === "")
            return
        var row = prpModel.findNext(prpSearchText, fromRow)
        if (row < 0) {
            Dialogs.showInfo(root, "Значение не найдено")
            return
        }
        table.setRow(row)
    }

    spacing: 8

    BtnSmall {
        objectName: "btnSearch"
        text: "🔍"
        tooltipText: "Поиск (Ctrl+F)"
        onClicked: root.ask()
    }
    BtnSmall {
        objectName: "btnSearchNext"
        text: "🔎"
        tooltipText: "Продолжить поиск (Ctrl+E)"
        onClicked: root.searchNext()
    }

    Shortcut {
        sequence: "Ctrl+F"
        enabled: root.visible && root.prpEnabled
        onActivated: root.ask()
    }
    Shortcut {
        sequence: "Ctrl+E"
        enabled: root.visible && root.prpEnabled
        onActivated: root.searchNext()
    }

    FmQuery {
        id: fmSearch
        objectName: "fmSearch"
        text: "Введите текст для поиска по отчету:"
        // Opened by the operator's own Ctrl+F or button to type the text into at once: what follows it is meant for
        // the field, a typist's first letter and a scanned code alike, as in an edit form. Keys typed before the
        // command still never reach it: they went where they were typed, or, held by a wait, are dropped.
        prpReadFirst: false
        onDialogResultYes: root.findFromTop(fmSearch.value)
    }
}
