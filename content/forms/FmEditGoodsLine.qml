import QtQuick
import "../components"
import "../components/Dialogs.js" as Dialogs
import "../components/Sizes.js" as Sizes

// One line of a warehouse document: the goods by barcode, name or scanner, and its price, quantity
// and cost, each worked out from the other two as they are typed. The line keeps the price the
// goods had before this document (its initial price). In set-price documents the two mark-ups of
// the goods give the highest price allowed. The document form stores the confirmed line and closes
// the form.
EditFormWindow {
    id: root

    property int dataRow: -1
    property var prpPosition: new Date()
    readonly property bool linesReady: typeof modelCheckLines !== "undefined" && modelCheckLines !== null
    // The kind of the document (WhDocumentKind), which the document form hands over: what a line may change,
    // its price decimals and labels, whether it keeps an initial price and whether goods may be made here.
    property var prpKind: linesReady ? modelCheckLines.getDocumentKind("") : null
    readonly property bool editPriceEnabled: prpKind !== null && prpKind.priceEdited
    readonly property bool editQuantEnabled: prpKind === null || prpKind.quantityEdited
    readonly property bool periodicPricesEnabled: prpKind === null || prpKind.initialPricesKept
    readonly property int prpPricePrc: prpKind === null ? 2 : prpKind.pricePrecision
    readonly property string prpPriceSuffix: prpKind === null ? "" : prpKind.priceSuffix
    readonly property bool prpNewAndEditEnabled: prpKind !== null && prpKind.goodsEditable
    readonly property bool prpMarkupsShown: prpKind !== null && prpKind.markupsShown
    // The line's numbers and the rules between them (GoodsLineEditor): price, quantity and cost each worked
    // out from the others, the initial price, the mark-ups and the highest price they allow. The fields
    // show its texts and hand it what is typed; it is made afresh when the form opens.
    property var prpLine: linesReady ? newLine() : undefined
    // True while the form puts the line's texts into the fields: their handlers take no notice then.
    property bool prpShowing: false
    // The text Enter found no goods for, told under the barcode until the field changes; "" when none.
    property string prpUnknownCode: ""

    function newLine() {
        return modelCheckLines.getLineEditor(prpKind)
    }
    // Takes the line and puts its texts into the fields.
    function showLine(line) {
        prpLine = line
        prpShowing = true
        edtPrice.text = line.priceText
        edtQuantity.text = line.quantityText
        edtCost.text = line.costText
        edtMaxMarkup.text = line.maxMarkupText
        edtSupplierMarkup.text = line.supplierMarkupText
        prpShowing = false
    }
    function numberColor(field) {
        if (field.acceptableInput || field.text === "")
            return field.enabled ? "black" : "white"
        return field.enabled ? "red" : "hotpink"
    }

    function showGoods(withBarcode) {
        edtName.text = modelCheckLines.getCheckLineParam(dataItem, "Name")
        if (withBarcode)
            edtBarcode.setTextQuietly(modelCheckLines.getCheckLineParam(dataItem, "Barcode"))
    }
    function clearGoods() {
        dataItem = modelCheckLines.clearGoods(dataItem)
        edtName.text = ""
        showLine(prpLine.withoutGoods())
    }
    // The initial price of the line: its own, else the income price of its goods at the document's date
    // (asked for only then), else its price; with it the mark-ups of its goods.
    function takeInitialPrice() {
        var line = prpLine.withInitialPrice(modelCheckLines.getCheckLineParam(dataItem, "DiscountSum"),
                                            modelCheckLines.getCheckLineParam(dataItem, "Price"))
        if (line.incomePriceWanted && typeof modelGoods !== "undefined") {
            var incomePrice = modelGoods.getPeriodicElementPriceCl(dataItem, prpPosition)
            var failure = modelGoods.getLastError()
            if (failure !== "") {
                // The price is the operator's to give: the sale price is no income price.
                showLine(line.withIncomePriceUnread())
                main_helper.showError(failure)
                return
            }
            line = line.withIncomePrice(incomePrice)
        } else if (line.incomePriceWanted) {
            line = line.withIncomePrice(0)
        }
        if (line.initialPrice > 0)
            line = modelCheckLines.loadLineMarkups(line, dataItem)
        showLine(line)
    }
    function putFormulaPrice() {
        showLine(prpLine.withMaximumPrice())
    }

    // A new line starts with its goods; an existing one with the number the operator came to change
    // (the quantity, or the price where the quantity is fixed), selected so that typing replaces it.
    function focusFirstField() {
        var field = modeNew ? null : editQuantEnabled ? edtQuantity : editPriceEnabled ? edtPrice : null
        if (field === null) {
            edtBarcode.focusField()
            return
        }
        field.focusField()
        field.field.selectAll()
    }

    function openGoodsForm(modeNew) {
        if (!prpNewAndEditEnabled || typeof modelGoods === "undefined")
            return
        if (!modeNew && edtBarcode.text === "")
            return
        fmGoods.modeClone = false
        fmGoods.modeNew = modeNew
        if (!modeNew)
            fmGoods.dataItem = modelGoods.refreshItemFromDb(modelCheckLines.getGoods(dataItem))
        fmGoods.openForm()
    }
    // A new goods item enters the line only once it is saved; an edited one keeps the line's numbers.
    function goodsConfirmed() {
        if (fmGoods.modeNew) {
            var line = modelCheckLines.setNewGoods(dataItem, fmGoods.dataItem)
            var failure = modelCheckLines.getError()
            if (failure !== "") {
                main_helper.showError(failure)
                return
            }
            dataItem = line
            fmGoods.close()
            // Looked up even when the field already holds that code (typed before the item was made).
            edtBarcode.setTextQuietly(fmGoods.goodsBarcode)
            edtBarcode.lookup()
        } else {
            // Only what the operator changed goes over the item as the server holds it now.
            if (!modelGoods.saveEditedItem(fmGoods.prpReadItem, fmGoods.dataItem)) {
                main_helper.showError(modelGoods.getLastError())
                return
            }
            var notice = modelGoods.takeSaveNotice()
            fmGoods.close()
            dataItem = modelCheckLines.setCheckLineParam(dataItem, "Name", fmGoods.goodsName)
            dataItem = modelCheckLines.setCheckLineParam(dataItem, "Barcode", fmGoods.goodsBarcode)
            showGoods(true)
            if (notice !== "")
                Dialogs.showInfo(root.contentItem, notice)
        }
        modelCheckLines.dumpToLog(dataItem)
    }

    log_id: "EDIT_GOODL"
    width: Sizes.fit(750, Screen.desktopAvailableWidth)
    height: Sizes.fit(400, Screen.desktopAvailableHeight)
    prpTitleNew: "Создание строки товара"
    prpTitleEdit: "Редактирование строки товара"
    prpCanSave: edtBarcode.text.trim().length >= 3 && edtName.text !== "" && linesReady && prpLine.complete
    prpRefusal: linesReady ? prpLine.refusal : ""

    onOpened: {
        if (!linesReady)
            return
        showLine(newLine())
        prpUnknownCode = ""
        edtBarcode.prepare()
        if (modeNew) {
            dataItem = modelCheckLines.getEmpty()
            edtBarcode.setTextQuietly("")
            edtName.text = ""
        } else {
            showGoods(true)
            prpLine = modelCheckLines.setLineToEditor(prpLine, dataItem)
            takeInitialPrice()
        }
        focusFirstField()
    }
    onWriteFields: {
        dataItem = modelCheckLines.setEditorToLine(dataItem, prpLine)
        if (!modelCheckLines.saveLineMarkups(dataItem, prpLine))
            main_helper.showError(modelCheckLines.getError())
        modelCheckLines.dumpToLog(dataItem)
    }

    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: root.visible && !fmGoods.visible
        onActivated: root.fnOnOkBtnPress()
    }
    // The goods buttons' keys work from every field: an existing line opens in its quantity.
    Shortcut {
        sequence: "Ins"
        enabled: root.visible && !fmGoods.visible && root.prpNewAndEditEnabled
        onActivated: root.openGoodsForm(true)
    }
    Shortcut {
        sequence: "F2"
        enabled: root.visible && !fmGoods.visible && root.prpNewAndEditEnabled
        onActivated: root.openGoodsForm(false)
    }

    // The goods buttons go under the barcode where the form is too narrow for both (a large font on a
    // small screen): the rows never scroll sideways.
    Flow {
        id: flowBarcode
        width: parent.width
        spacing: 10
        z: 10

        GoodsLookup {
            id: edtBarcode
            objectName: "edtBarcode"
            label: "Штрихкод"
            fieldWidth: 200
            prpPaused: fmGoods.visible
            onGoodsChosen: (goods, fromList) => {
                root.dataItem = modelCheckLines.setGoods(root.dataItem, goods)
                root.showGoods(fromList)
                root.prpLine = root.prpLine.withGoodsPrice(modelCheckLines.getCheckLineParam(root.dataItem, "Price"))
                root.takeInitialPrice()
            }
            onGoodsCleared: root.clearGoods()
            // Enter puts the whole barcode of the goods the text found into the field; a text that found
            // none leaves the line without goods, and is told. Either stays selected: the next code scanned or
            // typed replaces it instead of being added to it.
            onAccepted: {
                if (modelCheckLines.getCheckLineParam(root.dataItem, "Name") !== "") {
                    root.showGoods(true)
                } else if (text.trim() !== "") {
                    root.prpUnknownCode = text.trim()
                    console.log(root.log_id, "no goods for:", root.prpUnknownCode)
                }
                field.selectAll()
            }
            onTextChanged: root.prpUnknownCode = ""
        }
        Row {
            spacing: 10
            // Under the barcode field when they go down a line.
            leftPadding: edtBarcode.width + flowBarcode.spacing + btnNewGoods.width + spacing + btnEditGoods.width
                         > flowBarcode.width ? edtBarcode.field.x : 0
            visible: root.prpNewAndEditEnabled

            SButton {
                id: btnNewGoods
                objectName: "btnNewGoods"
                text: "Новый Ins"
                onClicked: root.openGoodsForm(true)
            }
            SButton {
                id: btnEditGoods
                objectName: "btnEditGoods"
                enabled: edtBarcode.text !== ""
                text: "Редакт F2"
                onClicked: root.openGoodsForm(false)
            }
        }
    }
    OText {
        objectName: "txtUnknownCode"
        visible: root.prpUnknownCode !== ""
        width: parent.width
        // Light red reads on the form's dark ground, as the settings' load error does.
        color: "#ffb4b4"
        font.bold: true
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: "Товар не найден: " + root.prpUnknownCode
    }
    FormTextRow {
        id: edtName
        objectName: "edtName"
        // Shown only: Tab passes it by.
        field.activeFocusOnTab: false
        label: "Наименование"
        fieldWidth: 500
        readOnly: true
    }
    Row {
        spacing: 20

        NumberTextRow {
            id: edtPrice
            objectName: "edtPrice"
            label: "Цена" + root.prpPriceSuffix
            fieldWidth: 120
            enabled: root.editPriceEnabled
            field.color: root.numberColor(field)
            lowest: 0.01
            highest: 999999
            decimals: root.prpPricePrc
            onTextSettled: {
                if (!root.prpShowing)
                    root.showLine(root.prpLine.withPrice(text))
            }
        }
        OText {
            objectName: "txtInitialPrice"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.periodicPricesEnabled
            text: "Пред. (исходная) цена: " + (root.linesReady ? root.prpLine.initialPriceText : "")
        }
    }
    NumberTextRow {
        id: edtQuantity
        objectName: "edtQuantity"
        label: "Количество"
        fieldWidth: 120
        visible: root.editQuantEnabled
        field.color: root.numberColor(field)
        lowest: 0.001
        highest: 99999
        decimals: 3
        onTextSettled: {
            if (!root.prpShowing)
                root.showLine(root.prpLine.withQuantity(text))
        }
    }
    NumberTextRow {
        id: edtCost
        objectName: "edtCost"
        label: "Стоимость" + root.prpPriceSuffix
        fieldWidth: 120
        visible: root.editQuantEnabled
        enabled: root.editPriceEnabled
        field.color: root.numberColor(field)
        lowest: 0.01
        highest: 999999
        decimals: 2
        onTextSettled: {
            if (!root.prpShowing)
                root.showLine(root.prpLine.withCost(text))
        }
    }
    Row {
        spacing: 20
        visible: root.prpMarkupsShown

        Column {
            spacing: 10

            NumberTextRow {
                id: edtMaxMarkup
                objectName: "edtMaxMarkup"
                labelWidth: 190
                label: "Надбавка максим., %"
                fieldWidth: 80
                lowest: 0.1
                highest: 99.9
                decimals: 1
                onAccepted: root.putFormulaPrice()
                onTextSettled: {
                    if (!root.prpShowing)
                        root.prpLine = root.prpLine.withMarkups(edtMaxMarkup.text, edtSupplierMarkup.text)
                }
            }
            NumberTextRow {
                id: edtSupplierMarkup
                objectName: "edtSupplierMarkup"
                labelWidth: 190
                label: "Надбавка поставщика, %"
                fieldWidth: 80
                lowest: 0.1
                highest: 99.9
                decimals: 1
                onAccepted: root.putFormulaPrice()
                onTextSettled: {
                    if (!root.prpShowing)
                        root.prpLine = root.prpLine.withMarkups(edtMaxMarkup.text, edtSupplierMarkup.text)
                }
            }
        }
        SButton {
            objectName: "btnFormulaPrice"
            anchors.verticalCenter: parent.verticalCenter
            designWidth: 160
            designHeight: 50
            text: "Рассчитать цену\nпо формуле"
            onClicked: root.putFormulaPrice()
        }
    }

    FmEditGoods {
        id: fmGoods
        objectName: "fmGoods"
        onDialogResultYes: root.goodsConfirmed()
    }
}
