import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import "../components"
import "../components/WhDocumentsTypes.js" as WhTypes
import "../components/Dialogs.js" as Dialogs
import "../components/Params.js" as Params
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
    // What that did to the catalog (HTML), shown once the form closes.
    property string prpResultText: ""
    readonly property bool reconciliationReady: typeof goodsReconciliation !== "undefined" && goodsReconciliation !== null
    // The answers of the goods reconciliation.
    readonly property int _RECONCILED: 1
    readonly property int _NAME_QUESTION: 2
    // The date typed: null while the field is empty, undefined while it is no date.
    readonly property var prpPosition: main_helper.parsedDateTime(edtDate.text)
    property alias table: table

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
        txtTotal.text = main_helper.roundedText(param("TotalSum"), 2)
        txtCount.text = String(modelCheckLines.getRowsCount())
    }
    function linesChanged() {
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
        fdWaybill.open()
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
        dataItem = modelCheckLines.getInstanceStaticInternal()
        edtDate.text = String(param("PositionText"))
        edtNumber.text = String(param("Number"))
        // The import may have made the supplier.
        modelContractors.loadData()
        selectById(cbxContractor, modelContractors, String(param("Contractor")))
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
        var component = Qt.createComponent(Params.formReportU)
        if (component.status !== Component.Ready) {
            console.error(log_id, "report window:", component.errorString())
            return
        }
        // Over the main window: the form itself is closing.
        var report = component.createObject(root.transientParent ? root.transientParent.contentItem : root.contentItem,
                                            { "objectName": "fmReconciliationReport",
                                              "title": "Результат обновления справочника товаров",
                                              "docName": "Результат обновления справочника товаров",
                                              "wrapText": true, "content": prpResultText })
        prpResultText = ""
        if (report)
            report.show()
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
                && (!prpStorageSrcVisible || cbxStorageSrc.currentIndex >= 0)
                && (!prpStorageDstVisible || cbxStorage.currentIndex >= 0)
                && (!prpContractorVisible || cbxContractor.currentIndex >= 0)

    fnBeforeSave: reconcileBeforeSave
    onVisibleChanged: {
        if (!visible)
            showReconciliationReport()
    }

    onOpened: {
        if (!modelsReady)
            return
        prpNeedCheckGoods = false
        prpResultText = ""
        if (reconciliationReady)
            goodsReconciliation.clear()
        prpReferalId = ""
        edtNumber.text = ""
        edtDate.text = ""
        modelGoods.resetFilters()
        modelGoods.loadDataOnce()
        modelRsStorages.resetFilters()
        modelRsStorages.loadData()
        modelContractors.resetFilters()
        modelContractors.loadData()
        cbxStorageSrc.model = modelRsStoragesLst
        cbxStorage.model = modelRsStoragesLst
        cbxContractor.model = modelContractorsLst
        cbxStorageSrc.currentIndex = 0
        cbxStorage.currentIndex = 0
        cbxContractor.currentIndex = 0
        if (modeNew) {
            dataItem = modelWhDocuments.getEmpty(docType)
            modelWhDocuments.dumpContent(dataItem)
            edtDate.text = fmCalendar.formatText(new Date())
        } else {
            modelWhDocuments.dumpContent(dataItem)
            docType = String(param("DocType"))
            selectById(cbxStorage, modelRsStorages, String(param("Storage")))
            selectById(cbxStorageSrc, modelRsStorages, String(param("StorageSrc")))
            selectById(cbxContractor, modelContractors, String(param("Contractor")))
            edtDate.text = String(param("PositionText"))
            prpReferalId = String(param("ReferalId"))
            edtNumber.text = String(param("Number"))
        }
        table.model = modelCheckLines
        modelCheckLines.takeFromWhDocument(dataItem)
        if (modeNew && auxData) {
            modelCheckLines.cloneGoodsFromWhDocument(auxData)
            edtNumber.text = "Связан " + modelWhDocuments.getWhDocumentParam(auxData, "Number")
            prpReferalId = String(modelWhDocuments.getWhDocumentParam(auxData, "Id"))
            dataItem = modelCheckLines.setToWhDocument(dataItem)
        }
        table.scrollToBegin()
        docTypeText = typeof modelMetadataWhDocumentsTypes !== "undefined"
                ? modelMetadataWhDocumentsTypes.getDescriptionByWhDocumentType(docType) : docType
        applyKindSettings()
        updateTotal()
        edtNumber.focusField()
    }
    onWriteFields: {
        dataItem = modelWhDocuments.setDocType(dataItem, docType)
        if (prpStorageDstVisible)
            dataItem = modelWhDocuments.setRsStorage(dataItem, modelRsStorages.getItemByIdx(cbxStorage.currentIndex))
        if (prpStorageSrcVisible)
            dataItem = modelWhDocuments.setRsStorageSrc(dataItem, modelRsStorages.getItemByIdx(cbxStorageSrc.currentIndex))
        if (prpContractorVisible)
            dataItem = modelWhDocuments.setContractor(dataItem, modelContractors.getItemByIdx(cbxContractor.currentIndex))
        dataItem = modelCheckLines.setToWhDocument(dataItem)
        dataItem = modelWhDocuments.setPosition(dataItem, prpPosition)
        dataItem = modelWhDocuments.setNumber(dataItem, edtNumber.text)
        dataItem = modelWhDocuments.setReferalId(dataItem, prpReferalId)
    }

    // The date and number go under the places and the supplier where a large font leaves no room beside them.
    Flow {
        width: parent.width
        spacing: 8

        Column {
            spacing: 8

            FormComboRow {
                id: cbxStorageSrc
                objectName: "cbxStorageSrc"
                visible: root.prpStorageSrcVisible
                label: "Место хранения (исходное)"
                labelWidth: 170
                fieldWidth: 250
                onAccepted: root.fnOnOkBtnPress()
            }
            FormComboRow {
                id: cbxStorage
                objectName: "cbxStorage"
                visible: root.prpStorageDstVisible
                label: "Место хранения"
                labelWidth: 170
                fieldWidth: 250
                onAccepted: root.fnOnOkBtnPress()
            }
            Row {
                spacing: 10
                visible: root.prpContractorVisible

                FormComboRow {
                    id: cbxContractor
                    objectName: "cbxContractor"
                    label: "Поставщик"
                    labelWidth: 170
                    fieldWidth: 250
                    onAccepted: root.fnOnOkBtnPress()
                }
                BtnSmall {
                    objectName: "btnImportWaybill"
                    tabStop: true
                    anchors.verticalCenter: parent.verticalCenter
                    designWidth: 100
                    text: "Импорт ЭТН"
                    enabled: root.prpContractorVisible
                    onClicked: root.chooseWaybillFile()
                }
            }
        }
        Column {
            spacing: 8
            leftPadding: 22

            Row {
                spacing: 8
                FormTextRow {
                    id: edtDate
                    objectName: "edtDate"
                    label: "Дата и время операции"
                    labelWidth: 175
                    fieldWidth: 160
                    field.color: root.prpPosition === undefined ? "red" : "black"
                    onAccepted: root.fnOnOkBtnPress()
                }
                BtnSmall {
                    objectName: "btnCalendar"
                    tabStop: true
                    anchors.verticalCenter: parent.verticalCenter
                    text: "≡"
                    designWidth: 35
                    tooltipText: "Выбрать дату"
                    onClicked: {
                        fmCalendar.selectedDate = root.prpPosition ? root.prpPosition : new Date()
                        fmCalendar.show()
                    }
                }
            }
            FormTextRow {
                id: edtNumber
                objectName: "edtNumber"
                label: "Номер документа"
                labelWidth: 175
                fieldWidth: 160
                onAccepted: root.fnOnOkBtnPress()
            }
        }
    }

    OText {
        text: "Список товаров"
        font.bold: true
    }

    Row {
        id: rowLines
        spacing: 10
        width: parent.width
        height: parent.height - y - rowTotals.height - parent.spacing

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
                prpModelReady: root.modelsReady
                prpStretchColumn: 1
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: header.bottom
                anchors.bottom: parent.bottom
                model: root.modelsReady ? modelCheckLines : null
                onNewHandler: root.openLine(true)
                onEditHandler: (row) => root.openLine(false)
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
                onClicked: root.openLine(true)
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
                onClicked: root.openLine(false)
            }
            TableSearch {
                id: search
                objectName: "search"
                prpModel: root.modelsReady ? modelCheckLines : null
                table: table
                prpEnabled: root.visible && root.modelsReady && !fmLine.visible
            }
            SButton {
                objectName: "btnRecalcPrices"
                visible: root.prpSetPrice
                text: "Пересчет цен"
                onClicked: root.recalcPrices()
            }
        }
    }

    Row {
        id: rowTotals
        spacing: 30

        Row {
            visible: root.prpTotalIsVisible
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

    // The keys of the lines work from every field of the form.
    Shortcut {
        sequence: "Ins"
        enabled: root.visible && root.modelsReady && !fmLine.visible
        onActivated: root.openLine(true)
    }
    Shortcut {
        sequence: "F2"
        enabled: root.visible && root.modelsReady && !fmLine.visible
        onActivated: root.openLine(false)
    }
    Shortcut {
        sequence: "F8"
        enabled: root.visible && root.modelsReady && !fmLine.visible
        onActivated: root.deleteLine()
    }
    Shortcut {
        sequence: "Ctrl+C"
        enabled: root.visible && root.modelsReady && !fmLine.visible
        onActivated: {
            fmMenuCopy.refModel = modelCheckLines
            fmMenuCopy.refSelectedRow = table.selectedRow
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
        onAccepted: root.importWaybill(fdWaybill.selectedFile)
    }
    ListModel { id: nameChoices }
    FmListBoxSelect {
        id: fmNameQuestion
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
        onDialogResultYes: edtDate.text = fmCalendar.selectedDateText
    }
    FmMenuCopy {
        id: fmMenuCopy
        objectName: "fmMenuCopy"
    }
}
