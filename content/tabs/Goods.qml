import QtQuick
import QtQuick.Controls
import "../components"
import "../forms"
import "../static_data"
import "../components/Dialogs.js" as Dialogs

// The goods catalog: filters, marks, search, and the edit form of a goods item; the import, the export
// and the actions on marked goods are parts of their own (GoodsImport, GoodsExport, GoodsMarkedActions).
CatalogPage {
    id: root

    property bool prpIsRetail: false
    property bool prpIsAdmin: false
    property bool prpPriceEntriesAdded: false
    property alias prpSearchText: search.prpSearchText
    property alias prpExports: goodsExport.prpExports
    property alias prpExportIndex: goodsExport.prpExportIndex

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
    // The report window names a PDF of the text after its title, as a cash document's is named after it.
    function showReport(title, text) {
        Dialogs.showReport(root, { "objectName": "fmReport", "title": title, "docName": title, "content": text,
                                   "textFormat": Text.PlainText, "wrapText": true,
                                   "prpBoxKind": Dialogs.boxChooser })
    }
    // The import, the export and the actions on marked goods are parts of their own; the page hands on.
    function runWithProgress(text, step) {
        goodsImport.runWithProgress(text, step)
    }
    function chooseImportFile() {
        goodsImport.chooseImportFile()
    }
    function importFile(fileUrl) {
        goodsImport.importFile(fileUrl)
    }
    function readImportFile(fileUrl) {
        goodsImport.readImportFile(fileUrl)
    }
    function doImport() {
        goodsImport.doImport()
    }
    function saveImport() {
        goodsImport.saveImport()
    }
    function chooseExportFile(index) {
        goodsExport.chooseExportFile(index)
    }
    function runExport(fileUrl) {
        goodsExport.runExport(fileUrl)
    }
    function deleteMarked() {
        markedActions.deleteMarked()
    }
    function askPriceKind(scenarioAdd) {
        markedActions.askPriceKind(scenarioAdd)
    }
    function askPriceTags() {
        markedActions.askPriceTags()
    }
    function choosePriceTagTemplate() {
        markedActions.choosePriceTagTemplate()
    }
    function printPriceTags(templateValue) {
        markedActions.printPriceTags(templateValue)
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
            onClicked: goodsExport.openMenu()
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

    GoodsImport {
        id: goodsImport
        anchors.fill: parent
        prpModel: root.prpModel
        onShowReport: (title, text) => root.showReport(title, text)
        onReload: root.updateFiltersAndLoadData()
    }
    GoodsExport {
        id: goodsExport
        anchors.fill: parent
        prpModel: root.prpModel
    }
    GoodsMarkedActions {
        id: markedActions
        anchors.fill: parent
        prpModel: root.prpModel
        onShowError: (text) => root.showError(text)
        onShowInfo: (text) => root.showInfo(text)
        onReload: root.updateFiltersAndLoadData()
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
}
