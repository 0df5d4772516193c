import QtQuick
import QtQuick.Controls

// Copies one field of the selected table row to the clipboard.
FmListBoxSelect {
    id: root

    property var refModel: null
    property int refSelectedRow: -1
    property alias menuModel: lstFields

    function cellText(value) {
        if (value === undefined || value === null)
            return ""
        if (typeof value === "number")
            return value === 0 ? "" : String(value)
        var text = String(value)
        return text === "undefined" ? "" : text
    }

    function showMenu() {
        lstFields.clear()
        if (refModel) {
            var cols = refModel.columnCount()
            for (var col = 0; col < cols; col++) {
                var header = refModel.headerData(col, Qt.Horizontal)
                var value = cellText(refModel.data(refModel.index(refSelectedRow, col)))
                if (value === "")
                    continue
                lstFields.append({ "fldText": header === undefined || header === null ? "" : String(header),
                                   "fldValue": value })
            }
        }
        root.open()
    }

    title: "Выбор поля для копирования"
    coeffOfW: 0.6
    coeffOfH: 0.7
    prpText1Width: 0.3
    model: ListModel { id: lstFields }

    onDialogResultYes: {
        if (root.selectedValue !== "" && typeof coreApplication !== "undefined")
            coreApplication.saveToClipboard(root.selectedValue)
    }
}
