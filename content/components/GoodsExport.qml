import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Qt.labs.platform as Platform
import "../forms"
import "Dialogs.js" as Dialogs

// The export of the goods catalog: the menu of formats, the file to write, and the notice shown while
// the model writes it. Fills the page it serves.
Item {
    id: root

    // The goods page, whose model writes the file.
    property var page: null
    // The export menu's entries: the dialog's texts and the model's call.
    readonly property var prpExports: [
        { title: "Экспорт товаров в формате XLS", accept: "Сохранить", file: "Товары.xlsx",
          filter: "Файлы XLSX (*.xlsx)", suffix: "xlsx", call: "exportExcel" },
        { title: "Экспорт товаров в формате JSON", accept: "Экспорт", file: "Товары.json",
          filter: "Файлы JSON (*.json)", suffix: "json", call: "exportToJson" },
        { title: "Экспорт в формате весов МАССА-К", accept: "Сохранить", file: "products.csv",
          filter: "Файлы products.csv (*.csv)", suffix: "csv", call: "exportToMassaK" },
        { title: "Экспорт товаров в формате XLS", accept: "Сохранить", file: "Excel GUI.xlsx",
          filter: "Файлы XLSX (*.xlsx)", suffix: "xlsx", call: "exportMassaKExcel" }
    ]
    property int prpExportIndex: -1

    function openMenu() {
        fmExportMenu.open()
    }
    function chooseExportFile(index) {
        var def = prpExports[index]
        if (def === undefined)
            return
        // The spreadsheet is offered only where spreadsheets can be opened.
        if (def.call === "exportExcel" && !(typeof main_helper !== "undefined" && main_helper.excelAvail))
            return
        prpExportIndex = index
        fdExport.title = def.title
        fdExport.acceptLabel = def.accept
        fdExport.nameFilters = [def.filter]
        fdExport.defaultSuffix = def.suffix
        // The Documents folder, made when missing, so that the dialog's path and its list agree.
        var folder = typeof print_helper !== "undefined" ? print_helper.saveFolderUrl()
                                                         : Platform.StandardPaths.writableLocation(Platform.StandardPaths.DocumentsLocation)
        fdExport.currentFolder = folder
        fdExport.selectedFile = folder + "/" + def.file
        fdExport.open()
        Qt.callLater(function() { Dialogs.fitFileDialog(root.Overlay.overlay) })
    }
    function runExport(fileUrl) {
        var def = prpExports[prpExportIndex]
        if (def === undefined)
            return
        var file = String(fileUrl)
        // A bare name the dialog may give is taken in the folder it showed, not the working folder, and
        // gets the format's suffix, which Qt's dialog leaves off wherever the path has a dot.
        if (typeof print_helper !== "undefined")
            file = print_helper.chosenFilePath(file, fdExport.currentFolder.toString(), def.suffix)
        if (file === "")
            return
        fmExportTip.open()
        // A moment for the screen to show the notice before the export holds it.
        exportTimer.prpFileUrl = file
        exportTimer.prpCall = def.call
        exportTimer.start()
    }

    FmListBoxSelect {
        id: fmExportMenu
        objectName: "fmExportMenu"
        title: "Экспорт"
        smallSize: true
        model: ListModel {
            ListElement { fldText: "Экспорт в Excel (xlsx)"; fldValue: "0" }
            ListElement { fldText: "Экспорт в Json"; fldValue: "1" }
            ListElement { fldText: "Экспорт для весов Масса-К (csv)"; fldValue: "2" }
            ListElement { fldText: "Экспорт для весов Масса-К RP/RL/SL (xslx)"; fldValue: "3" }
        }
        onDialogResultYes: root.chooseExportFile(fmExportMenu.currentIndex)
    }

    FileDialog {
        id: fdExport
        objectName: "fdExport"
        fileMode: FileDialog.SaveFile
        onAccepted: root.runExport(fdExport.selectedFile)
    }

    FmTooltip {
        id: fmExportTip
        objectName: "fmExportTip"
    }

    Timer {
        id: exportTimer
        property string prpFileUrl: ""
        property string prpCall: ""
        interval: 300
        onTriggered: {
            root.page.prpModel[prpCall](prpFileUrl)
            fmExportTip.close()
        }
    }
}
