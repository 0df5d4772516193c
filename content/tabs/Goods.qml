import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Qt.labs.platform as Platform
import "../components"
import "../forms"
import "../static_data"
import "../components/Params.js" as Params
import "../components/Dialogs.js" as Dialogs

// The goods catalog: filters, marks, search, and the edit form of a goods item.
CatalogPage {
    id: root

    property bool prpIsRetail: false
    property bool prpIsAdmin: false
    property bool prpPriceEntriesAdded: false
    property alias prpSearchText: search.prpSearchText

    // The price typed in the filter, "," read as "."; 0 (no filter) for no finite number or a negative one.
    function priceFilter() {
        var value = main_helper.parsedNumber(edtPrice.text, 2, true)
        return isNaN(value) || value < 0 ? 0 : value
    }
    // The rating typed in the filter; 0 (no filter) for no number or one below -1.
    function ratingFilter() {
        var value = parseInt(edtRating.text, 10)
        return isNaN(value) || value < -1 ? 0 : value
    }
    function showInfo(text) {
        Dialogs.showInfo(root, text)
    }
    // An export's summary may run long: it gets a report window.
    function showModelInfo(text) {
        showReport("Экспорт товаров", text)
    }
    function findByBarcode(text) {
        search.findFromTop(text)
    }
    function searchNext() {
        search.searchNext()
    }
    function markCurrent() {
        if (modelReady && table.selectedRow >= 0)
            prpModel.doMarkUnmark(table.selectedRow)
    }
    function deleteMarked() {
        var count = prpModel.getSelectedCount()
        if (count === 0) {
            showError("Нет выделенных товаров для удаления")
            return
        }
        fmCheckNumber.data1 = count * 3
        fmCheckNumber.text = "Удаление выделенных позиций (" + count + "). Введите проверочное число "
                             + (count * 3) + " для выполнения операции"
        fmCheckNumber.value = ""
        fmCheckNumber.show()
    }
    function askPriceKind(scenarioAdd) {
        if (prpModel.getSelectedCount() === 0) {
            showError("Для выполнения операции необходимо выделить один или несколько товаров")
            return
        }
        modelPricesLst.refresh()
        fmPriceKind.prpScenarioAdd = scenarioAdd
        fmPriceKind.title = scenarioAdd ? "Привязка прайса к товарам" : "Отвязка прайса от товаров"
        fmPriceKind.open()
    }
    // Shows the progress with text, then runs step once the progress is on screen: the work holds
    // the window until it ends, and the window that asked (the question box) is gone by then.
    function runWithProgress(text, step) {
        fmProgress.text = text
        fmProgress.progress = 0
        fmProgress.show()
        tmrImportStep.step = step
        tmrImportStep.restart()
    }
    // The dialog starts where the last list was taken from, else in the Documents folder.
    function chooseImportFile() {
        if (typeof print_helper !== "undefined")
            fdImport.currentFolder = print_helper.openFolderUrl("goodsImport")
        else
            fdImport.currentFolder = Platform.StandardPaths.writableLocation(Platform.StandardPaths.DocumentsLocation)
        fdImport.open()
    }
    // Reads a goods file against every goods item, then offers to save what it accepted.
    function importFile(fileUrl) {
        if (typeof print_helper !== "undefined")
            print_helper.rememberOpenFolder("goodsImport", String(fileUrl))
        runWithProgress("Идет сравнение товаров...", function() { readImportFile(fileUrl) })
    }
    function readImportFile(fileUrl) {
        // A catalog that could not be read says so itself; the file is not compared with it.
        if (!prpModel.reloadForImport()) {
            fmProgress.hide()
            return
        }
        var result = prpModel.loadImportFile(String(fileUrl))
        fmProgress.hide()
        if (result !== "") {
            showReport("Ошибки при обработке файла импорта товаров", result)
            return
        }
        fmImportQuestion.text = "Произвести импорт " + prpModel.getCountReadyToImport() + " новых позиций товаров?"
        fmImportQuestion.show()
    }
    function doImport() {
        runWithProgress("Производится импорт...", saveImport)
    }
    function saveImport() {
        prpModel.doImport()
        fmProgress.progress = 1
        updateFiltersAndLoadData()
        fmProgress.hide()
    }
    function showReport(title, text) {
        var component = Qt.createComponent(Params.formReportU)
        if (component.status !== Component.Ready) {
            console.error(log_id, "report window:", component.errorString())
            return
        }
        var report = component.createObject(root, { "objectName": "fmReport", "title": title, "content": text,
                                                    "textFormat": Text.PlainText, "wrapText": true })
        report.show()
    }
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

    function askPriceTags() {
        fmCopies.value = "1"
        fmCopies.show()
    }
    function choosePriceTagTemplate() {
        fmTemplates.ask()
    }
    function printPriceTags(templateValue) {
        if (prpModel.getSelectedCount() === 0) {
            showError("Для выполнения операции необходимо выделить один или несколько товаров")
            return
        }
        var copies = parseInt(fmCopies.value, 10)
        var path = prpModel.printPriceTagsOfSelected(templateValue, isNaN(copies) || copies <= 0 ? 1 : copies)
        if (path === "") {
            showError("При генерации файла ценников произошла ошибка: " + prpModel.getLastError())
            return
        }
        if (typeof print_helper !== "undefined") {
            showInfo(print_helper.savedFileText(path))
            print_helper.openUrl(path)
        }
    }

    function onGoodsOperation(index) {
        switch (index) {
        case 0: newDocument(); break
        case 1: duplicateDocument(table.selectedRow); break
        case 2: deleteDocument(table.selectedRow); break
        case 3: editDocument(table.selectedRow); break
        case 4:
            prpModel.doMarkUnmarkAll()
            break
        case 5: deleteMarked(); break
        case 6: askPriceKind(true); break
        case 7: askPriceKind(false); break
        }
    }

    objectName: "scrGoods"
    log_id: "Q_GOODS"
    title: "Goods"
    caption: "Товары"
    prpModel: typeof modelGoods !== "undefined" ? modelGoods : null
    prpHasFilter: false
    prpReloadByRefresh: true
    // Shown again, the tab takes the catalog a picker loaded; "Обнов" asks the server.
    prpShowLoad: "loadDataOnce"
    prpButtons: ["refresh", "menu"]
    prpFieldReader: "getGoodsParam"
    prpDeleteQuestion: "Вы уверены, что хотите удалить товар "
    prpMenuModel: menuGoods
    prpStatusText: "Строк " + prpRowsCount + "    Текущ " + (table.selectedRow + 1)
    fnOperation: onGoodsOperation
    editForm: fmEdit

    onPrepareModels: {
        prpIsRetail = typeof coreApplication !== "undefined" && coreApplication.isRetailServer()
        prpIsAdmin = typeof coreApplication !== "undefined" && coreApplication.isAdmin()
        edtName.text = ""
        edtBarcode.text = ""
        edtPrice.text = ""
        modelSalesGroup.resetFilters()
        modelSalesGroupLst.refresh()
        cbxGroups.model = modelSalesGroupLst
        if (prpIsRetail) {
            modelPrices.resetFilters()
            modelPricesLst.refresh()
            cbxPrices.model = modelPricesLst
            if (!prpPriceEntriesAdded) {
                menuGoods.append({ "fldText": "Привязать товары к прайсу", "fldValue": "6" })
                menuGoods.append({ "fldText": "Отвязать товары от прайса", "fldValue": "7" })
                prpPriceEntriesAdded = true
            }
        }
    }
    onApplyFilters: {
        prpModel.setFilterName(edtName.text)
        prpModel.setFilterBarcode(edtBarcode.text)
        prpModel.setFilterPrice(priceFilter())
        prpModel.setFilterRating(ratingFilter())
        prpModel.setFilterSalesGroupMap(cbxGroups.prpMapSelectedValues)
        prpModel.setFilterPricesMap(prpIsRetail ? cbxPrices.prpMapSelectedValues : ({}))
    }

    toolbarExtra: [
        BtnSmall {
            objectName: "btnImport"
            visible: root.prpIsAdmin
            designWidth: 40
            text: "ИМП"
            tooltipText: "Импорт списка товаров"
            onClicked: root.chooseImportFile()
        },
        BtnSmall {
            objectName: "btnExport"
            visible: root.prpIsAdmin
            designWidth: 40
            text: "ЭКС"
            tooltipText: "Экспорт списка товаров"
            onClicked: fmExportMenu.open()
        },
        BtnSmall {
            objectName: "btnPriceTags"
            visible: root.prpIsAdmin
            text: "Ц"
            tooltipText: "Печать ценников"
            onClicked: root.askPriceTags()
        },
        TableSearch {
            id: search
            objectName: "search"
            prpModel: root.prpModel
            table: root.table
            prpEnabled: root.modelReady
        },
        FilterField {
            id: edtRating
            objectName: "edtRating"
            designWidth: 80
            placeholderText: "<ВСЕ РЕЙТ>"
            tooltip: "Фильтр по рейтингу"
            onApply: root.updateFiltersAndLoadData()
        },
        BtnSmall {
            objectName: "btnStopList"
            text: "🛇"
            tooltipText: "Стоп-лист"
            onClicked: {
                edtRating.text = edtRating.text === "-1" ? "" : "-1"
                root.updateFiltersAndLoadData()
            }
        },
        FilterField {
            id: edtName
            objectName: "edtName"
            placeholderText: "<ВСЕ НАИМЕНОВАНИЯ>"
            tooltip: "Фильтр по наименованию"
            onApply: root.updateFiltersAndLoadData()
        },
        FilterField {
            id: edtBarcode
            objectName: "edtBarcode"
            designWidth: 150
            placeholderText: "<ВСЕ ШТРИХКОДЫ>"
            tooltip: "Фильтр по штрихкоду"
            onApply: root.updateFiltersAndLoadData()
        },
        FilterField {
            id: edtPrice
            objectName: "edtPrice"
            designWidth: 100
            placeholderText: "<ВСЕ ЦЕНЫ>"
            tooltip: "Фильтр по цене"
            onApply: root.updateFiltersAndLoadData()
        },
        ComboBoxChecked {
            id: cbxGroups
            objectName: "cbxGroups"
            designWidth: 170
            displayText: prpNoItemsChecked ? "<ВСЕ ГРУППЫ>" : "Группы (" + prpItemsCheckedCount + ")"
            model: DummySalesGroupChecked {}
            onAfterClicked: Qt.callLater(root.updateFiltersAndLoadData)
        },
        ComboBoxChecked {
            id: cbxPrices
            objectName: "cbxPrices"
            designWidth: 170
            visible: root.prpIsRetail
            displayText: prpNoItemsChecked ? "<ВСЕ ПРАЙСЫ>" : "Прайсы (" + prpItemsCheckedCount + ")"
            onAfterClicked: Qt.callLater(root.updateFiltersAndLoadData)
        }
    ]

    Shortcut {
        sequence: "Ctrl+Space"
        enabled: root.visible && root.modelReady
        onActivated: root.markCurrent()
    }
    Connections {
        target: root.table
        function onPressAndHoldHandler(row) {
            if (root.modelReady)
                root.prpModel.doMarkUnmark(row)
        }
    }

    // A scanned code filters the goods by barcode, unless the edit form has the scanner.
    Connections {
        target: typeof plgScaner !== "undefined" ? plgScaner : null
        enabled: root.visible && root.modelReady && !fmEdit.visible
        ignoreUnknownSignals: true
        function onScanerEvent(scanerData) {
            edtBarcode.text = String(scanerData)
            root.updateFiltersAndLoadData()
        }
    }

    Connections {
        target: root.prpModel
        ignoreUnknownSignals: true
        function onSgnSetProgress(value) { fmProgress.progress = value }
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
            root.prpModel[prpCall](prpFileUrl)
            fmExportTip.close()
        }
    }


    FileDialog {
        id: fdImport
        objectName: "fdImport"
        title: "Импорт товаров в формате CSV/JSON"
        acceptLabel: "Импорт"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Файлы CSV и JSON (*.csv *.json)"]
        defaultSuffix: "csv"
        onAccepted: root.importFile(fdImport.selectedFile)
    }

    FmProgress {
        id: fmProgress
        objectName: "fmProgress"
    }

    // Long enough for a frame with the progress to be drawn before the work starts.
    Timer {
        id: tmrImportStep
        property var step: null
        interval: 50
        onTriggered: {
            var run = step
            step = null
            if (run)
                run()
        }
    }

    FmMessageBoxYN {
        id: fmImportQuestion
        objectName: "fmImportQuestion"
        title: "Запрос"
        onDialogResultYes: root.doImport()
    }

    FmQuery {
        id: fmCopies
        objectName: "fmCopies"
        text: "Введите число копий ценников (1 по умолчанию):"
        isIntegerMode: true
        onDialogResultYes: root.choosePriceTagTemplate()
    }

    PriceTagTemplateChoice {
        id: fmTemplates
        objectName: "fmTemplates"
        onChosen: (templateFile) => root.printPriceTags(templateFile)
    }

    ListModel {
        id: menuGoods
        ListElement { fldText: "Создать"; fldValue: "0" }
        ListElement { fldText: "Дублировать"; fldValue: "1" }
        ListElement { fldText: "Удалить"; fldValue: "2" }
        ListElement { fldText: "Редактировать"; fldValue: "3" }
        ListElement { fldText: "Выделить все, снять выделение"; fldValue: "4" }
        ListElement { fldText: "Удалить все выделенные"; fldValue: "5" }
    }

    FmEditGoods {
        id: fmEdit
        objectName: "fmEdit"
    }

    FmQuery {
        id: fmCheckNumber
        objectName: "fmCheckNumber"
        property int data1: 0
        onDialogResultYes: {
            if (parseInt(fmCheckNumber.value, 10) !== fmCheckNumber.data1) {
                root.showError("Введено неверное проверочное число")
                return
            }
            root.prpModel.deleteAllSelected()
            root.prpRowsCount = root.prpModel.getRowsCount()
        }
    }

    FmListBoxSelect {
        id: fmPriceKind
        objectName: "fmPriceKind"
        property bool prpScenarioAdd: true
        smallSize: true
        hideValues: true
        model: typeof modelPricesLst !== "undefined" ? modelPricesLst : null
        onDialogResultYes: {
            if (fmPriceKind.currentIndex < 0 || fmPriceKind.currentIndex >= modelPrices.getRowsCount())
                return
            var changed = root.prpModel.addOrRemovePriceToGoods(fmPriceKind.prpScenarioAdd,
                                                                 modelPrices.getItemByIdx(fmPriceKind.currentIndex))
            // A goods item whose save failed is said, besides the count of those changed.
            var failure = root.prpModel.getLastError()
            if (failure !== "")
                root.showError(failure)
            root.showInfo("Изменено " + changed + " товар(ов)")
            root.updateFiltersAndLoadData()
        }
    }
}
