import QtQuick
import "../components"
import "../components/Sizes.js" as Sizes

// One line of a warehouse document: the goods by barcode, name or scanner, and its price, quantity
// and cost, each worked out from the other two as they are typed. The line keeps the price the
// goods had before this document (its initial price). In set-price documents the two mark-ups of
// the goods give the highest price allowed. The document form stores the confirmed line and closes
// the form.
EditFormWindow {
    id: root

    property int dataRow: -1
    property bool editPriceEnabled: true
    property bool editQuantEnabled: true
    property bool periodicPricesEnabled: true
    property var prpPosition: new Date()
    property int prpPricePrc: 2
    property string prpPriceSuffix: ""
    property bool prpNewAndEditEnabled: false

    // The price the goods had before this document; 0 when there is none.
    property real prpInitialPrice: 0
    readonly property bool prpMarkupsShown: editPriceEnabled && !editQuantEnabled
    // The mark-ups as loaded and the goods item they belong to: a change is written back to it.
    property string prpLoadedMaxMarkup: ""
    property string prpLoadedSupplierMarkup: ""
    property string prpMarkupGoodsId: ""
    // False while the form fills its own fields: nothing is worked out from them then.
    property bool prpFilled: false
    property bool prpCalculating: false
    readonly property bool linesReady: typeof modelCheckLines !== "undefined" && modelCheckLines !== null

    readonly property real prpPrice: parsedNumber(edtPrice.text)
    readonly property real prpQuantity: parsedNumber(edtQuantity.text)
    readonly property real prpCost: parsedNumber(edtCost.text)
    // Mark-ups rounded to one decimal, an empty field as 0; NaN while a field holds no number.
    readonly property real prpMaxMarkup: parsedMarkup(edtMaxMarkup.text)
    readonly property real prpSupplierMarkup: parsedMarkup(edtSupplierMarkup.text)
    // The highest price the mark-ups allow, or 0 when they give none.
    readonly property real prpFormulaPrice: formulaPrice()

    function roundTo(value, decimals) {
        return main_helper.roundTo(value, decimals)
    }
    // A number as typed, NaN while it is no number.
    function parsedNumber(text) {
        return main_helper.parsedNumber(text, -1, false)
    }
    // A mark-up rounded to one decimal, an empty one as 0.
    function parsedMarkup(text) {
        return main_helper.parsedNumber(text, 1, true)
    }
    function formulaPrice() {
        if (!linesReady || !(prpInitialPrice > 0) || isNaN(prpMaxMarkup) || prpMaxMarkup === 0
                || isNaN(prpSupplierMarkup) || prpSupplierMarkup < 0)
            return 0
        return modelCheckLines.calcPricesProcent(prpInitialPrice, prpMaxMarkup, prpSupplierMarkup)
    }
    function priceText(value) {
        return roundTo(value, prpPricePrc).toFixed(prpPricePrc)
    }
    function numberColor(field) {
        if (field.acceptableInput || field.text === "")
            return field.enabled ? "black" : "white"
        return field.enabled ? "red" : "hotpink"
    }

    // These run from the fields' own change handlers, before prpPrice and the like have caught up
    // with the new text: the texts are read afresh.
    function priceOrQuantityChanged() {
        if (!prpFilled || prpCalculating || !editQuantEnabled)
            return
        var price = parsedNumber(edtPrice.text)
        var quantity = parsedNumber(edtQuantity.text)
        var cost = isNaN(price) || isNaN(quantity) ? 0 : roundTo(price * quantity, 2)
        prpCalculating = true
        edtCost.text = cost.toFixed(2)
        prpCalculating = false
    }
    function costChanged() {
        if (!prpFilled || prpCalculating)
            return
        var cost = parsedNumber(edtCost.text)
        var quantity = parsedNumber(edtQuantity.text)
        var price = isNaN(cost) || isNaN(quantity) || quantity === 0 ? 0 : roundTo(cost / quantity, prpPricePrc)
        prpCalculating = true
        edtPrice.text = price.toFixed(prpPricePrc)
        prpCalculating = false
    }

    function showGoods(withBarcode) {
        edtName.text = modelCheckLines.getCheckLineParam(dataItem, "Name")
        if (withBarcode)
            edtBarcode.setTextQuietly(modelCheckLines.getCheckLineParam(dataItem, "Barcode"))
    }
    function clearGoods() {
        edtName.text = ""
        prpInitialPrice = 0
        clearMarkups()
    }
    function clearMarkups() {
        edtMaxMarkup.text = ""
        edtSupplierMarkup.text = ""
        prpLoadedMaxMarkup = ""
        prpLoadedSupplierMarkup = ""
        prpMarkupGoodsId = ""
    }
    // The initial price of the line: its own, else the last income price of its goods at the
    // document's date (which also becomes the price), else its current price.
    function takeInitialPrice() {
        prpInitialPrice = 0
        clearMarkups()
        if (!periodicPricesEnabled)
            return
        var initial = modelCheckLines.getCheckLineParam(dataItem, "DiscountSum")
        if (!(initial > 0)) {
            var income = typeof modelGoods !== "undefined" ? modelGoods.getPeriodicElementPriceCl(dataItem, prpPosition) : 0
            if (income > 0) {
                initial = income
                edtPrice.text = priceText(income)
            } else {
                initial = parsedNumber(modelCheckLines.getCheckLineParam(dataItem, "Price"))
            }
        }
        prpInitialPrice = isFinite(initial) && initial > 0 ? initial : 0
        if (prpInitialPrice > 0)
            loadMarkups()
    }
    function loadMarkups() {
        if (typeof modelGoods === "undefined")
            return
        var goods = modelGoods.refreshItemFromDb(modelCheckLines.getGoods(dataItem))
        prpLoadedMaxMarkup = String(modelGoods.getGoodsParam(goods, "MaximumMarkup"))
        prpLoadedSupplierMarkup = String(modelGoods.getGoodsParam(goods, "SupplierMarkup"))
        prpMarkupGoodsId = String(modelGoods.getGoodsParam(goods, "Id"))
        edtMaxMarkup.text = prpLoadedMaxMarkup
        edtSupplierMarkup.text = prpLoadedSupplierMarkup
    }
    function putFormulaPrice() {
        if (prpFormulaPrice > 0)
            edtPrice.text = priceText(prpFormulaPrice)
    }
    // A changed mark-up is written to the goods item it was loaded from and saved.
    function saveMarkups() {
        if (!prpMarkupsShown || prpMarkupGoodsId === "" || typeof modelGoods === "undefined")
            return
        if (edtMaxMarkup.text === prpLoadedMaxMarkup && edtSupplierMarkup.text === prpLoadedSupplierMarkup)
            return
        var goods = modelGoods.refreshItemFromDb(modelCheckLines.getGoods(dataItem))
        if (String(modelGoods.getGoodsParam(goods, "Id")) !== prpMarkupGoodsId)
            return
        goods = modelGoods.setGoodsParam(goods, "MaximumMarkup", prpMaxMarkup)
        goods = modelGoods.setGoodsParam(goods, "SupplierMarkup", prpSupplierMarkup)
        if (!modelGoods.saveItem(goods))
            main_helper.showError(modelGoods.getLastError())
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
            if (!modelGoods.saveItem(fmGoods.dataItem)) {
                main_helper.showError(modelGoods.getLastError())
                return
            }
            fmGoods.close()
            dataItem = modelCheckLines.setCheckLineParam(dataItem, "Name", fmGoods.goodsName)
            dataItem = modelCheckLines.setCheckLineParam(dataItem, "Barcode", fmGoods.goodsBarcode)
            showGoods(true)
        }
        modelCheckLines.dumpToLog(dataItem)
    }

    log_id: "EDIT_GOODL"
    width: Sizes.fit(750, Screen.desktopAvailableWidth)
    height: Sizes.fit(400, Screen.desktopAvailableHeight)
    prpTitleNew: "Создание строки товара"
    prpTitleEdit: "Редактирование строки товара"
    prpCanSave: edtBarcode.text.trim().length >= 3 && edtName.text !== ""
                && !isNaN(prpPrice) && prpPrice !== 0
                && (!editQuantEnabled || (!isNaN(prpQuantity) && prpQuantity !== 0 && !isNaN(prpCost) && prpCost !== 0))
                && (!prpMarkupsShown || (!isNaN(prpMaxMarkup) && !isNaN(prpSupplierMarkup)))
    prpRefusal: prpMarkupsShown && prpFormulaPrice > 0 && prpPrice > prpFormulaPrice
                ? "Введенная цена " + edtPrice.text + " превышает максимально допустимую цену " + prpFormulaPrice
                : ""

    onOpened: {
        if (!linesReady)
            return
        prpFilled = false
        prpInitialPrice = 0
        clearMarkups()
        edtBarcode.prepare()
        if (modeNew) {
            dataItem = modelCheckLines.getEmpty()
            edtBarcode.setTextQuietly("")
            edtName.text = ""
            edtPrice.text = ""
            edtQuantity.text = ""
            edtCost.text = ""
        } else {
            showGoods(true)
            edtQuantity.text = Number(modelCheckLines.getCheckLineParam(dataItem, "Quantity")).toFixed(3)
            edtPrice.text = modelCheckLines.getCheckLineParam(dataItem, "Price")
            edtCost.text = modelCheckLines.getCheckLineParam(dataItem, "TotalSum")
            var linePrice = edtPrice.text
            takeInitialPrice()
            prpFilled = true
            // An income price that took the place of the line's price takes its cost with it; a
            // cost the operator typed stays as it was.
            if (edtPrice.text !== linePrice)
                priceOrQuantityChanged()
        }
        prpFilled = true
        focusFirstField()
    }
    onWriteFields: {
        if (editQuantEnabled && !isNaN(prpQuantity))
            dataItem = modelCheckLines.setCheckLineParam(dataItem, "Quantity", prpQuantity)
        dataItem = modelCheckLines.setCheckLineParam(dataItem, "Price", prpPrice)
        if (editQuantEnabled && !isNaN(prpCost))
            dataItem = modelCheckLines.setCheckLineParam(dataItem, "TotalSum", prpCost)
        if (prpInitialPrice > 0)
            dataItem = modelCheckLines.setCheckLineParam(dataItem, "DiscountSum", prpInitialPrice)
        saveMarkups()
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

    Row {
        spacing: 10
        z: 10

        GoodsLookup {
            id: edtBarcode
            objectName: "edtBarcode"
            label: "Штрихкод"
            fieldWidth: 200
            prpPaused: fmGoods.visible
            onGoodsChosen: (goods, fromList) => {
                root.prpFilled = false
                root.dataItem = modelCheckLines.setGoods(root.dataItem, goods)
                root.showGoods(fromList)
                edtPrice.text = root.priceText(root.parsedNumber(modelCheckLines.getCheckLineParam(root.dataItem, "Price")))
                root.takeInitialPrice()
                root.prpFilled = true
                root.priceOrQuantityChanged()
            }
            onGoodsCleared: root.clearGoods()
            onAccepted: {
                if (modelCheckLines.getCheckLineParam(root.dataItem, "Name") === "")
                    return
                var cleared = edtName.text === ""
                root.showGoods(true)
                // Goods shown again after a text that found nothing get back the initial price and
                // mark-ups that clearing them took away.
                if (cleared) {
                    var price = edtPrice.text
                    root.prpFilled = false
                    root.takeInitialPrice()
                    root.prpFilled = true
                    if (edtPrice.text !== price)
                        root.priceOrQuantityChanged()
                }
            }
        }
        SButton {
            objectName: "btnNewGoods"
            visible: root.prpNewAndEditEnabled
            text: "Новый Ins"
            onClicked: root.openGoodsForm(true)
        }
        SButton {
            objectName: "btnEditGoods"
            visible: root.prpNewAndEditEnabled
            enabled: edtBarcode.text !== ""
            text: "Редакт F2"
            onClicked: root.openGoodsForm(false)
        }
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

        FormTextRow {
            id: edtPrice
            objectName: "edtPrice"
            label: "Цена" + root.prpPriceSuffix
            fieldWidth: 120
            enabled: root.editPriceEnabled
            field.color: root.numberColor(field)
            validator: DoubleValidator {
                bottom: 0.01
                top: 999999
                decimals: root.prpPricePrc
                notation: DoubleValidator.StandardNotation
                locale: "C"
            }
            onTextChanged: {
                if (text.indexOf(",") >= 0)
                    text = text.replace(",", ".")
                else
                    root.priceOrQuantityChanged()
            }
        }
        OText {
            objectName: "txtInitialPrice"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.periodicPricesEnabled
            text: "Пред. (исходная) цена: " + (root.prpInitialPrice > 0 ? root.roundTo(root.prpInitialPrice, 2).toFixed(2) : "")
        }
    }
    FormTextRow {
        id: edtQuantity
        objectName: "edtQuantity"
        label: "Количество"
        fieldWidth: 120
        visible: root.editQuantEnabled
        field.color: root.numberColor(field)
        validator: DoubleValidator {
            bottom: 0.001
            top: 99999
            decimals: 3
            notation: DoubleValidator.StandardNotation
            locale: "C"
        }
        onTextChanged: {
            if (text.indexOf(",") >= 0)
                text = text.replace(",", ".")
            else
                root.priceOrQuantityChanged()
        }
    }
    FormTextRow {
        id: edtCost
        objectName: "edtCost"
        label: "Стоимость" + root.prpPriceSuffix
        fieldWidth: 120
        visible: root.editQuantEnabled
        enabled: root.editPriceEnabled
        field.color: root.numberColor(field)
        validator: DoubleValidator {
            bottom: 0.01
            top: 999999
            decimals: 2
            notation: DoubleValidator.StandardNotation
            locale: "C"
        }
        onTextChanged: {
            if (text.indexOf(",") >= 0)
                text = text.replace(",", ".")
            else
                root.costChanged()
        }
    }
    Row {
        spacing: 20
        visible: root.prpMarkupsShown

        Column {
            spacing: 10

            FormTextRow {
                id: edtMaxMarkup
                objectName: "edtMaxMarkup"
                labelWidth: 190
                label: "Надбавка максим., %"
                fieldWidth: 80
                validator: DoubleValidator {
                    bottom: 0.1
                    top: 99.9
                    decimals: 1
                    notation: DoubleValidator.StandardNotation
                    locale: "C"
                }
                onAccepted: root.putFormulaPrice()
                onTextChanged: if (text.indexOf(",") >= 0) text = text.replace(",", ".")
            }
            FormTextRow {
                id: edtSupplierMarkup
                objectName: "edtSupplierMarkup"
                labelWidth: 190
                label: "Надбавка поставщика, %"
                fieldWidth: 80
                validator: DoubleValidator {
                    bottom: 0.1
                    top: 99.9
                    decimals: 1
                    notation: DoubleValidator.StandardNotation
                    locale: "C"
                }
                onAccepted: root.putFormulaPrice()
                onTextChanged: if (text.indexOf(",") >= 0) text = text.replace(",", ".")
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
