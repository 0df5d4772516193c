import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import "../components"
import "../components/WhDocumentsTypes.js" as WhTypes
import "../components/Dialogs.js" as Dialogs
import "../components/Sizes.js" as Sizes

// A warehouse document of any kind: the header its kind has (storage places, supplier, date and
// number) and its goods lines. The kind decides what a line may change. Every change of a line is
// written into the document at once, so the document handed to the journal on "Сохранить" holds
// them; the journal closes the form only once the document is saved.
EditFormWindow {
    id: root

    property var auxData: null
    property string docType: WhTypes._WHD_INCOME
    property string docTypeText: "НЕ ОПРЕДЕЛЕН"
    property string prpReferalId: ""
    // What the kind of document has and lets its lines change (WhDocumentKind), read when a document is shown.
    property var prpKind: null
    property bool prpStorageSrcVisible: true
    property bool prpStorageDstVisible: true
    property bool prpContractorVisible: true
    property bool prpTotalIsVisible: true
    property bool prpSetPrice: false
    // A waybill was imported: its goods are brought into the catalog before the document is saved.
    property bool prpNeedCheckGoods: false
    // The lines of an imported waybill are on the form only until it is saved: closing without a save asks.
    property bool prpWaybillUnsaved: false
    // So are the lines added, changed or deleted here since the document was opened.
    property bool prpLinesUnsaved: false
    // What that did to the catalog (HTML), shown once the form closes.
    property string prpResultText: ""
    readonly property bool reconciliationReady: typeof goodsReconciliation !== "undefined" && goodsReconciliation !== null
    // The answers of the goods reconciliation.
    readonly property int _RECONCILED: 1
    readonly property int _NAME_QUESTION: 2
    // The date typed: null while the field is empty, undefined while it is no date.
    readonly property var prpPosition: main_helper.parsedDateTime(docHeader.date.text)
    property alias table: goodsLines.table

    readonly property bool modelsReady: typeof modelWhDocuments !== "undefined" && modelWhDocuments !== null
                                        && typeof modelCheckLines !== "undefined" && modelCheckLines !== null

    function param(name) {
        return modelWhDocuments.getWhDocumentParam(dataItem, name)
    }

    // The header fields the kind of document has; its lines shown and edited as the kind says.
    function applyKindSettings() {
        prpKind = modelCheckLines.getDocumentKind(docType)
        prpStorageSrcVisible = prpKind.storageSrcShown
        prpStorageDstVisible = prpKind.storageShown
        prpContractorVisible = prpKind.contractorShown
        prpSetPrice = prpKind.setPrice
        prpTotalIsVisible = !prpKind.setPrice
        modelCheckLines.setupForKind(prpKind)
    }
    function updateTotal() {
        dataItem = modelWhDocuments.recalcTotalSum(dataItem)
        goodsLines.totalText = main_helper.roundedText(param("TotalSum"), 2)
        goodsLines.countText = String(modelCheckLines.getRowsCount())
    }
    function linesChanged() {
        prpLinesUnsaved = true
        modelCheckLines.refresh()
        dataItem = modelCheckLines.setToWhDocument(dataItem)
        updateTotal()
    }
    function selectById(box, catalog, id) {
        box.currentIndex = id === "" ? -1 : catalog.getIndexOf(id)
    }

    function openLine(modeNew) {
        var row = table.selectedRow
        if (!modelsReady)
            return
        if (!modeNew && (row < 0 || row >= modelCheckLines.getRowsCount()))
            return
        fmLine.prpKind = prpKind
        fmLine.prpPosition = prpPosition ? prpPosition : new Date()
        fmLine.modeNew = modeNew
        fmLine.dataRow = modeNew ? -1 : row
        if (!modeNew)
            fmLine.dataItem = modelCheckLines.getItemByIdx(row)
        fmLine.openForm()
    }
    function deleteLine() {
        var row = table.selectedRow
        if (!modelsReady || row < 0 || row >= modelCheckLines.getRowsCount())
            return
        modelCheckLines.deleteItem(row)
        linesChanged()
        table.selectedRow = Math.min(row, Math.max(0, modelCheckLines.getRowsCount() - 1))
    }
    function lineConfirmed() {
        modelCheckLines.dumpToLog(fmLine.dataItem)
        modelCheckLines.setItemByIdx(fmLine.dataRow, fmLine.dataItem)
        linesChanged()
        if (fmLine.dataRow < 0)
            table.setRow(modelCheckLines.getRowsCount() - 1)
        fmLine.close()
    }
    // The dialog starts where the last waybill was taken from, else in the Documents folder.
    function chooseWaybillFile() {
        if (typeof print_helper !== "undefined")
            fdWaybill.currentFolder = print_helper.openFolderUrl("waybill")
        Dialogs.openFileDialog(fdWaybill, docHeader.Overlay.overlay)
    }
    // The dialog is drawn inside the form and leaves the keyboard nowhere once it goes: the form's
    // keys (Escape, Enter) work again without a click into it first.
    function afterWaybillDialog() {
        root.requestActivate()
        root.takeKeys()
    }
    function importWaybill(fileUrl) {
        if (!modelsReady)
            return
        if (typeof print_helper !== "undefined")
            print_helper.rememberOpenFolder("waybill", String(fileUrl))
        // A failed import leaves the document and its lines as they were.
        if (!modelCheckLines.importEtn(dataItem, fileUrl)) {
            main_helper.showError(modelCheckLines.getError())
            return
        }
        prpNeedCheckGoods = reconciliationReady
        prpWaybillUnsaved = true
        dataItem = modelCheckLines.getInstanceStaticInternal()
        docHeader.date.text = String(param("PositionText"))
        docHeader.number.text = String(param("Number"))
        // The import may have made the supplier.
        modelContractors.loadData()
        selectById(docHeader.contractor, modelContractors, String(param("Contractor")))
        updateTotal()
        applyKindSettings()
    }
    // Holds the save back until the imported goods are in the catalog; a failure keeps it back.
    function reconcileBeforeSave() {
        if (!prpNeedCheckGoods)
            return true
        return afterReconciliation(goodsReconciliation.start())
    }
    function afterReconciliation(outcome) {
        if (outcome === _RECONCILED) {
            prpNeedCheckGoods = false
            prpResultText = goodsReconciliation.report()
            linesChanged()
            return true
        }
        if (outcome === _NAME_QUESTION) {
            var entries = goodsReconciliation.questionEntries()
            nameChoices.clear()
            for (var i = 0; i < entries.length; i++)
                nameChoices.append({ "fldText": entries[i], "fldValue": String(i) })
            fmNameQuestion.title = goodsReconciliation.questionTitle()
            fmNameQuestion.open()
            return false
        }
        main_helper.showError(goodsReconciliation.getError())
        return false
    }
    function nameChosen(index) {
        if (index < 0 || index > 1)
            return
        if (afterReconciliation(goodsReconciliation.chooseName(index === 0)))
            fnOnOkBtnPress()
    }
    function showReconciliationReport() {
        if (prpResultText === "")
            return
        // Over the main window: the form itself is closing.
        Dialogs.showReport(root.transientParent ? root.transientParent.contentItem : root.contentItem,
                           { "objectName": "fmReconciliationReport",
                             "title": "Результат обновления справочника товаров",
                             "docName": "Результат обновления справочника товаров",
                             "wrapText": true, "content": prpResultText })
        prpResultText = ""
    }

    function recalcPrices() {
        if (!modelsReady)
            return
        var done = modelCheckLines.recalcPrices()
        linesChanged()
        Dialogs.showInfo(root.contentItem, done ? "Перерасчет цен произведен." : modelCheckLines.getError())
    }

    log_id: "EDT_WHDOC"
    width: Sizes.fit(1000, Screen.desktopAvailableWidth)
    height: Sizes.fit(750, Screen.desktopAvailableHeight)
    prpTitleNew: "Создание документа '" + docTypeText + "'"
    prpTitleEdit: "Редактирование документа '" + docTypeText + "'"
    // A document is never saved without a date, nor without the places and supplier its kind has.
    prpCanSave: prpPosition !== null && prpPosition !== undefined
                && (!prpStorageSrcVisible || docHeader.storageSrc.currentIndex >= 0)
                && (!prpStorageDstVisible || docHeader.storage.currentIndex >= 0)
                && (!prpContractorVisible || docHeader.contractor.currentIndex >= 0)

    fnBeforeSave: reconcileBeforeSave
    prpCloseQuestion: prpWaybillUnsaved ? "Строки, загруженные из ЭТН, не сохранены.\nЗакрыть документ без сохранения?"
                      : prpLinesUnsaved ? "Изменения строк документа не сохранены.\nЗакрыть документ без сохранения?"
                      : ""
    onVisibleChanged: {
        if (!visible)
            showReconciliationReport()
    }

    onOpened: {
        if (!modelsReady)
            return
        prpNeedCheckGoods = false
        prpWaybillUnsaved = false
        prpLinesUnsaved = false
        prpResultText = ""
        if (reconciliationReady)
            goodsReconciliation.clear()
        prpReferalId = ""
        docHeader.number.text = ""
        docHeader.date.text = ""
        modelGoods.resetFilters()
        modelGoods.loadDataOnce()
        modelRsStorages.resetFilters()
        modelRsStorages.loadData()
        modelContractors.resetFilters()
        modelContractors.loadData()
        docHeader.storageSrc.model = modelRsStoragesLst
        docHeader.storage.model = modelRsStoragesLst
        docHeader.contractor.model = modelContractorsLst
        docHeader.storageSrc.currentIndex = 0
        docHeader.storage.currentIndex = 0
        docHeader.contractor.currentIndex = 0
        if (modeNew) {
            dataItem = modelWhDocuments.getEmpty(docType)
            modelWhDocuments.dumpContent(dataItem)
            docHeader.date.text = fmCalendar.formatText(new Date())
        } else {
            modelWhDocuments.dumpContent(dataItem)
            docType = String(param("DocType"))
            selectById(docHeader.storage, modelRsStorages, String(param("Storage")))
            selectById(docHeader.storageSrc, modelRsStorages, String(param("StorageSrc")))
            selectById(docHeader.contractor, modelContractors, String(param("Contractor")))
            docHeader.date.text = String(param("PositionText"))
            prpReferalId = String(param("ReferalId"))
            docHeader.number.text = String(param("Number"))
        }
        table.model = modelCheckLines
        modelCheckLines.takeFromWhDocument(dataItem)
        if (modeNew && auxData) {
            modelCheckLines.cloneGoodsFromWhDocument(auxData)
            docHeader.number.text = "Связан " + modelWhDocuments.getWhDocumentParam(auxData, "Number")
            prpReferalId = String(modelWhDocuments.getWhDocumentParam(auxData, "Id"))
            dataItem = modelCheckLines.setToWhDocument(dataItem)
        }
        table.scrollToBegin()
        docTypeText = typeof modelMetadataWhDocumentsTypes !== "undefined"
                ? modelMetadataWhDocumentsTypes.getDescriptionByWhDocumentType(docType) : docType
        applyKindSettings()
        updateTotal()
        docHeader.number.focusField()
    }
    onWriteFields: {
        dataItem = modelWhDocuments.setDocType(dataItem, docType)
        if (prpStorageDstVisible)
            dataItem = modelWhDocuments.setRsStorage(dataItem, modelRsStorages.getItemByIdx(docHeader.storage.currentIndex))
        if (prpStorageSrcVisible)
            dataItem = modelWhDocuments.setRsStorageSrc(dataItem, modelRsStorages.getItemByIdx(docHeader.storageSrc.currentIndex))
        if (prpContractorVisible)
            dataItem = modelWhDocuments.setContractor(dataItem, modelContractors.getItemByIdx(docHeader.contractor.currentIndex))
        dataItem = modelCheckLines.setToWhDocument(dataItem)
        dataItem = modelWhDocuments.setPosition(dataItem, prpPosition)
        dataItem = modelWhDocuments.setNumber(dataItem, docHeader.number.text)
        dataItem = modelWhDocuments.setReferalId(dataItem, prpReferalId)
    }

    WhDocumentHeader {
        id: docHeader
        width: parent.width
        prpStorageSrcVisible: root.prpStorageSrcVisible
        prpStorageDstVisible: root.prpStorageDstVisible
        prpContractorVisible: root.prpContractorVisible
        prpDateValid: root.prpPosition !== undefined
        onAccepted: root.fnOnOkBtnPress()
        onImportWaybillClicked: root.chooseWaybillFile()
        onCalendarClicked: {
            fmCalendar.selectedDate = root.prpPosition ? root.prpPosition : new Date()
            fmCalendar.show()
        }
    }

    GoodsLines {
        id: goodsLines
        width: parent.width
        // The rest of the form, and never so little that the table has no rows in sight: the form then scrolls.
        height: Math.max(Sizes.px(200), root.prpFieldsRoom - y)
        prpModel: root.modelsReady ? modelCheckLines : null
        prpModelReady: root.modelsReady
        prpKeysEnabled: root.visible && root.modelsReady && !fmLine.visible
        prpRecalcVisible: root.prpSetPrice
        prpSumVisible: root.prpTotalIsVisible
        onAddLine: root.openLine(true)
        onEditLine: root.openLine(false)
        onDeleteLine: root.deleteLine()
        onRecalcPrices: root.recalcPrices()
        onCopyCell: {
            fmMenuCopy.refModel = modelCheckLines
            fmMenuCopy.refSelectedRow = root.table.selectedRow
            fmMenuCopy.showMenu()
        }
    }

    FileDialog {
        id: fdWaybill
        objectName: "fdWaybill"
        title: "Импорт товаров из ЭТН (XML)"
        acceptLabel: "Импорт"
        fileMode: FileDialog.OpenFile
        defaultSuffix: "xml"
        nameFilters: ["Файлы XML (*.xml)"]
        // The keys back first: a failed import's error box then comes over the form and keeps them.
        onAccepted: {
            root.afterWaybillDialog()
            root.importWaybill(fdWaybill.selectedFile)
        }
        onRejected: root.afterWaybillDialog()
    }
    ListModel { id: nameChoices }
    FmListBoxSelect {
        id: fmNameQuestion
        // The program asks: answered only by its own keys.
        prpBoxKind: Dialogs.boxQuestion
        objectName: "fmNameQuestion"
        titleFormat: Text.StyledText
        model: nameChoices
        onDialogResultYes: root.nameChosen(fmNameQuestion.currentIndex)
    }

    FmEditGoodsLine {
        id: fmLine
        objectName: "fmLine"
        onDialogResultYes: root.lineConfirmed()
    }
    FmCalendarDT {
        id: fmCalendar
        objectName: "fmCalendar"
        onDialogResultYes: docHeader.date.text = fmCalendar.selectedDateText
    }
    FmMenuCopy {
        id: fmMenuCopy
        objectName: "fmMenuCopy"
    }
}
