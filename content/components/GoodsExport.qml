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

    // The goods model, which writes the file, or null while it does not exist.
    property var prpModel: null
    // The export menu's entries, in the menu's order: the dialog's texts; writeFile knows their calls.
    readonly property var prpExports: [
        { title: "Экспорт товаров в формате XLS", accept: "Сохранить", file: "Товары.xlsx",
          filter: "Файлы XLSX (*.xlsx)", suffix: "xlsx", needsExcel: true },
        { title: "Экспорт товаров в формате JSON", accept: "Экспорт", file: "Товары.json",
          filter: "Файлы JSON (*.json)", suffix: "json", needsExcel: false },
        { title: "Экспорт в формате весов МАССА-К", accept: "Сохранить", file: "products.csv",
          filter: "Файлы products.csv (*.csv)", suffix: "csv", needsExcel: false },
        { title: "Экспорт товаров в формате XLS", accept: "Сохранить", file: "Excel GUI.xlsx",
          filter: "Файлы XLSX (*.xlsx)", suffix: "xlsx", needsExcel: false }
    ]
    property int prpExportIndex: -1

    function openMenu() {
        fmExportMenu.open()
    }
    // The model writes the file of the export menu's entry index.
    function writeFile(index, file) {
        switch (index) {
        case 0: prpModel.exportExcel(file); break
        case 1: prpModel.exportToJson(file); break
        case 2: prpModel.exportToMassaK(file); break
        case 3: prpModel.exportMassaKExcel(file); break
        }
    }
    function chooseExportFile(index) {
        var def = prpExports[index]
        if (def === undefined)
            return
        // The spreadsheet is offered only where spreadsheets can be opened.
        if (def.needsExcel && !(typeof main_helper !== "undefined" && main_helper.excelAvail))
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
        Dialogs.openFileDialog(fdExport, root.Overlay.overlay)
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
        exportTimer.prpIndex = prpExportIndex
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
        property int prpIndex: -1
        interval: 300
        onTriggered: {
            root.writeFile(prpIndex, prpFileUrl)
            fmExportTip.close()
        }
    }
}
