import QtQuick
import QtQuick.Controls
import "../components"
import "../forms"
import "../static_data"
import "../components/Dialogs.js" as Dialogs
import "../components/WhDocumentsTypes.js" as WhTypes

// The journal of warehouse documents: one day or the latest documents, narrowed by kind, user,
// storage place, supplier and number. Documents of every kind are made and edited here; a
// price-setting document can be made from the selected one and gives the retail-price register.
CatalogPage {
    id: root

    readonly property var prpDateFrom: dayFilter.prpDate
    property string prpLimitInfo: ""
    property real prpRowsSum: 0

    function selectedDocument() {
        var row = table.selectedRow
        if (!modelReady || row < 0 || row >= prpModel.getRowsCount())
            return null
        return prpModel.getItemByIdx(row)
    }
    function selectedType() {
        var document = selectedDocument()
        return document === null ? "" : String(prpModel.getWhDocumentParam(document, "DocType"))
    }
    function createDocument(docType, source) {
        if (!modelReady)
            return
        editForm.docType = docType
        editForm.auxData = source
        openEditForm(-1, true, false)
    }
    // Insert in the table offers the kinds of document to make.
    function newDocument() {
        showOperations()
    }
    function createSetPrice() {
        if (selectedDocument() === null) {
            createDocument(WhTypes._WHD_SETPRICE, null)
            return
        }
        fmFromCurrent.show()
    }
    function printPriceTags(templateFile) {
        var document = selectedDocument()
        if (document === null)
            return
        // The goods are fetched by their ids; the goods tab keeps its filters, marks and rows.
        var path = modelGoods.printPriceTagsOfSelectedIds(prpModel.getLinesGoodsIds(document), templateFile)
        if (path === "") {
            showError("При генерации файла ценников произошла ошибка: " + modelGoods.getLastError())
            return
        }
        if (typeof print_helper !== "undefined") {
            Dialogs.showInfo(root, print_helper.savedFileText(path))
            print_helper.openUrl(path)
        }
    }
    function makeRegister() {
        var document = selectedDocument()
        if (document === null)
            return
        var refusal = prpModel.getRegisterRefusal(document)
        if (refusal !== "") {
            showError(refusal)
            return
        }
        prpModel.generateReportSalesExcel(String(prpModel.getWhDocumentParam(document, "Id")),
                                          String(prpModel.getWhDocumentParam(document, "ReferalId")))
    }
    // The operations of the selected row: the register only for a price-setting document.
    function fillOperations() {
        menuWh.clear()
        var entries = [["Создать Поступление", "income"], ["Создать Оприходование", "posting"],
                       ["Создать Перемещение", "move"], ["Создать Списание", "writeoff"],
                       ["Создать Установку цены", "setprice"], ["Удалить", "delete"],
                       ["Печать ценников", "pricetags"]]
        if (selectedType() === WhTypes._WHD_SETPRICE)
            entries.push(["Сформировать отчет 'Реестр цен'", "register"])
        for (var i = 0; i < entries.length; i++)
            menuWh.append({ "fldText": entries[i][0], "fldValue": entries[i][1] })
    }
    function onOperation(index) {
        if (index < 0 || index >= menuWh.count)
            return
        switch (menuWh.get(index).fldValue) {
        case "income": createDocument(WhTypes._WHD_INCOME, null); break
        case "posting": createDocument(WhTypes._WHD_POSTING, null); break
        case "move": createDocument(WhTypes._WHD_MOVE, null); break
        case "writeoff": createDocument(WhTypes._WHD_WRITEOFF, null); break
        case "setprice": createSetPrice(); break
        case "delete": deleteDocument(table.selectedRow); break
        case "pricetags": if (selectedDocument() !== null) fmTemplates.ask(); break
        case "register": makeRegister(); break
        }
    }

    objectName: "scrWhDocuments"
    log_id: "Q_WHDOC"
    title: "WhDocuments"
    caption: "Складские документы"
    prpModel: typeof modelWhDocuments !== "undefined" ? modelWhDocuments : null
    prpHasFilter: false
    prpFieldReader: "getWhDocumentParam"
    prpNameField: "Number"
    prpDeleteQuestion: "Вы уверены, что хотите удалить складской документ "
    prpMenuModel: menuWh
    prpMenuModelEmpty: menuWh
    fnOperation: onOperation
    prpFiltersValid: prpDateFrom !== undefined
    prpStatusText: "Строк (" + prpRowsCount + ")    " + main_helper.roundedText(prpRowsSum, 2) + "    " + prpLimitInfo
    editForm: fmEdit

    onPrepareModels: {
        dayFilter.text = ""
        edtNumber.text = ""
        modelUsers.resetFilters()
        modelUsers.loadData()
        modelRsStorages.resetFilters()
        modelRsStorages.loadData()
        modelContractors.resetFilters()
        modelContractors.loadData()
        cbxKinds.model = modelMetadataWhDocumentsTypes
        cbxUsers.model = modelUsersLst
        cbxStorages.model = modelRsStoragesLst
        cbxContractors.model = modelContractorsLst
    }
    onApplyFilters: {
        prpModel.setFilterDateFrom(prpDateFrom)
        prpModel.setFilterOperationKindMap(cbxKinds.prpMapSelectedValues)
        prpModel.setFilterUsersMap(cbxUsers.prpMapSelectedValues)
        prpModel.setFilterStoragesMap(cbxStorages.prpMapSelectedValues)
        prpModel.setFilterContractorsMap(cbxContractors.prpMapSelectedValues)
        prpModel.setFilterDocNum(edtNumber.text.trim())
    }
    onLoaded: prpRowsSum = prpModel.getRowsSum()
    onAboutToShowOperations: fillOperations()

    toolbarExtra: [
        DayFilter {
            id: dayFilter
            objectName: "dayFilter"
            onApply: root.updateFiltersAndLoadData()
        },
        TableSearch {
            id: search
            objectName: "search"
            prpModel: root.prpModel
            table: root.table
            prpEnabled: root.modelReady
        },
        FilterField {
            id: edtNumber
            objectName: "edtNumber"
            designWidth: 160
            placeholderText: "<ВСЕ ДОКУМЕНТЫ>"
            tooltip: "Фильтр по номеру документа"
            onApply: root.updateFiltersAndLoadData()
        },
        ComboBoxChecked {
            id: cbxKinds
            objectName: "cbxKinds"
            designWidth: 180
            displayText: prpNoItemsChecked ? "<ВСЕ ОПЕРАЦИИ>" : "Операции (" + prpItemsCheckedCount + ")"
            model: DummyListModel {}
            onAfterClicked: Qt.callLater(root.updateFiltersAndLoadData)
        },
        ComboBoxChecked {
            id: cbxUsers
            objectName: "cbxUsers"
            designWidth: 210
            displayText: prpNoItemsChecked ? "<ВСЕ ПОЛЬЗОВАТЕЛИ>" : "Пользователи (" + prpItemsCheckedCount + ")"
            model: DummyUsersChecked {}
            onAfterClicked: Qt.callLater(root.updateFiltersAndLoadData)
        },
        ComboBoxChecked {
            id: cbxStorages
            objectName: "cbxStorages"
            designWidth: 230
            displayText: prpNoItemsChecked ? "<ВСЕ МЕСТА ХРАНЕНИЯ>" : "Места (" + prpItemsCheckedCount + ")"
            model: DummyListModel {}
            onAfterClicked: Qt.callLater(root.updateFiltersAndLoadData)
        },
        ComboBoxChecked {
            id: cbxContractors
            objectName: "cbxContractors"
            designWidth: 210
            displayText: prpNoItemsChecked ? "<ВСЕ ПОСТАВЩИКИ>" : "Поставщ. (" + prpItemsCheckedCount + ")"
            model: DummyListModel {}
            onAfterClicked: Qt.callLater(root.updateFiltersAndLoadData)
        }
    ]

    Connections {
        target: root.prpModel
        ignoreUnknownSignals: true
        function onSgnShowLimitInfo(errorText) { root.prpLimitInfo = errorText }
    }

    ListModel { id: menuWh }

    FmMessageBoxYN {
        id: fmFromCurrent
        objectName: "fmFromCurrent"
        title: "Запрос"
        text: "Заполнить установку цены на основании текущего документа?"
        onDialogResultYes: root.createDocument(WhTypes._WHD_SETPRICE, root.selectedDocument())
        onDialogResultNo: root.createDocument(WhTypes._WHD_SETPRICE, null)
    }

    PriceTagTemplateChoice {
        id: fmTemplates
        objectName: "fmTemplates"
        onChosen: (templateFile) => root.printPriceTags(templateFile)
    }

    FmEditWhDocument {
        id: fmEdit
        objectName: "fmEdit"
    }
}
