import QtQuick
import QtQuick.Controls
import QtQuick.Window
import "../components"
import "../components/Params.js" as Params
import "../components/Sizes.js" as Sizes

// A goods item: created, edited or duplicated (the fields of an item saved as a new one).
EditFormWindow {
    id: root

    property bool modeClone: false
    property alias goodsBarcode: edtBarcode.text
    property alias goodsName: edtName.text
    property bool prpIsRetail: false
    property bool prpListening: false
    property string prpLoadedBarcode: ""
    property string prpLoadedName: ""
    property int prpLoadedVatIndex: -1
    // The expiry date as the server holds it, "" for a new item: taken whatever its year while left as it is.
    property string prpLoadedExpDate: ""
    // The goods item as the form was filled from it, undefined for a new one: the save writes only what the
    // operator changed against it, over the item as the server holds it then.
    property var prpReadItem: undefined
    // That item as the fields showed it on opening, each written back as a save writes it (rounded to its box,
    // trimmed): a field whose value a save would write otherwise is what the operator changed.
    property var prpShownItem: undefined
    readonly property date _DEFAULT_DATE: new Date(0, 0, 0)

    // Parsed fields, rounded: NaN while a number field holds no finite number; empty mark-ups and mass are 0.
    readonly property real prpPrice: main_helper.parsedNumber(edtPrice.text, 2, false)
    readonly property real prpMaxMarkup: main_helper.parsedNumber(edtMaxMarkup.text, 1, true)
    readonly property real prpSupplierMarkup: main_helper.parsedNumber(edtSupplierMarkup.text, 1, true)
    readonly property real prpNetto: {
        var value = main_helper.parsedNumber(edtNetto.text, 3, true)
        return isNaN(value) ? 0 : value
    }
    readonly property int prpRating: {
        var value = parseInt(edtRating.text, 10)
        return isNaN(value) ? 0 : value
    }
    readonly property int prpDepartament: {
        var value = parseInt(edtDepartament.text, 10)
        return isNaN(value) || value < 0 ? 0 : value
    }
    readonly property var prpExpDate: parsedDate(edtExpDate.text, prpLoadedExpDate)
    readonly property string prpGroupName: groupName(edtSalesGroup.text)

    signal show1()
    signal hide1()

    // The default date for an empty text, undefined for a text that is no date the program takes; storedText
    // left as it is is the stored date.
    function parsedDate(text, storedText) {
        var d = main_helper.parsedDate(text, storedText)
        return d === null ? _DEFAULT_DATE : d
    }
    function groupName(id) {
        var trimmed = String(id).trim()
        if (trimmed === "")
            return Params._DEFLT_NO_NAME_OF_GROUP_DEFINED
        if (typeof modelSalesGroup === "undefined")
            return "?"
        var name = modelSalesGroup.getSalesGroupNameById(trimmed)
        return name === trimmed ? "?" : name
    }
    // A number field starts with the item's value at the field's decimals, empty for 0.
    function shownNumber(name, decimals) {
        return main_helper.fieldText(modelGoods.getGoodsParam(dataItem, name), decimals, true)
    }
    // A marking code carries the article's GTIN after "01": its 14 digits, less one leading zero.
    function barcodeOfScan(code) {
        if (code.length > 30 && code.indexOf("01") === 0) {
            var gtin = code.substring(2, 16)
            return gtin.charAt(0) === "0" ? gtin.substring(1) : gtin
        }
        return code
    }
    function fillFields() {
        edtBarcode.text = modelGoods.getGoodsParam(dataItem, "Barcode")
        edtName.text = modelGoods.getGoodsParam(dataItem, "Name")
        edtCountry.text = modelGoods.getGoodsParam(dataItem, "Country")
        edtManufacturer.text = modelGoods.getGoodsParam(dataItem, "Manufacturer")
        edtVendorCode.text = modelGoods.getGoodsParam(dataItem, "VendorCode")
        edtExpDate.text = modelGoods.getGoodsParam(dataItem, "ExpDate")
        edtSalesGroup.text = modelGoods.getGoodsParam(dataItem, "SalesGroup")
        edtPrice.text = shownNumber("Price", 2)
        edtMaxMarkup.text = shownNumber("MaximumMarkup", 1)
        edtSupplierMarkup.text = shownNumber("SupplierMarkup", 1)
        edtNetto.text = shownNumber("Netto", 3)
        edtRating.text = shownNumber("RatingFlag", 0)
        edtDepartament.text = shownNumber("Departament", 0)
        edtMeasure.text = modelGoods.getGoodsParam(dataItem, "Measure")
        edtMemo.text = modelGoods.getGoodsParam(dataItem, "Memo")
        var fraction = modelGoods.getGoodsParam(dataItem, "FractionFlag")
        chkWeighed.checked = fraction === 1
        chkService.checked = fraction === 2
        chkAdvance.checked = fraction === 3
        chkSale.checked = modelGoods.getGoodsParam(dataItem, "Sale")
        var mark = modelGoods.getGoodsParam(dataItem, "MarkType")
        chkMark1.checked = mark >= 1
        chkMark2.checked = mark >= 2
        cbxVat.currentIndex = modelVat.rateToIndex(modelGoods.getGoodsParam(dataItem, "VATrate"))
        var incomePrice = modelGoods.getPeriodicElementPrice(dataItem)
        if (incomePrice > 0) {
            txtIncomePrice.text = "(" + main_helper.fieldText(incomePrice, 4, false) + ")"
            txtIncomePrice.visible = true
        }
    }
    // item with the values of the fields as a save writes them.
    function writtenInto(item) {
        var fraction = chkWeighed.checked ? 1 : chkService.checked ? 2 : chkAdvance.checked ? 3 : 0
        var mark = chkMark2.checked ? 3 : chkMark1.checked ? 1 : 0
        var values = [["Barcode", edtBarcode.text.trim()], ["Name", edtName.text.trim()],
                      ["Country", edtCountry.text.trim()], ["Manufacturer", edtManufacturer.text.trim()],
                      ["VendorCode", edtVendorCode.text.trim()],
                      ["FractionFlag", fraction], ["Sale", chkSale.checked], ["MarkType", mark],
                      ["Price", prpPrice], ["MaximumMarkup", prpMaxMarkup],
                      ["SupplierMarkup", prpSupplierMarkup], ["RatingFlag", prpRating],
                      ["Departament", prpDepartament], ["SalesGroup", edtSalesGroup.text.trim()],
                      ["Measure", edtMeasure.text], ["Netto", prpNetto], ["Memo", edtMemo.text]]
        // A stored expiry date left as it is stays exactly as the server holds it: written back, a year
        // before 1970 would read as the form's "no date". A copy holds the original's already.
        if (edtExpDate.text !== prpLoadedExpDate || (modeNew && !modeClone))
            values.push(["ExpDate", prpExpDate])
        // A rate the list does not hold stays as it was unless the operator chose another.
        if (cbxVat.currentIndex >= 0 && (cbxVat.currentIndex !== prpLoadedVatIndex || modeNew))
            values.push(["VATrate", cbxVat.currentValue])
        for (var i = 0; i < values.length; i++)
            item = modelGoods.setGoodsParam(item, values[i][0], values[i][1])
        if (prpIsRetail)
            item = modelPricesInGoodLst.setGoodsPriceFromModel(item)
        return item
    }
    function clearFields() {
        for (var field of [edtBarcode, edtName, edtCountry, edtManufacturer, edtVendorCode, edtExpDate,
                           edtSalesGroup, edtPrice, edtMaxMarkup, edtSupplierMarkup, edtNetto, edtRating,
                           edtDepartament, edtMeasure, edtMemo])
            field.text = ""
        for (var box of [chkWeighed, chkService, chkAdvance, chkSale, chkMark1, chkMark2])
            box.checked = false
        cbxVat.currentIndex = 0
    }
    function loadPrices() {
        modelPrices.resetFilters()
        modelPricesLst.loadData()
        modelPricesInGoodLst.loadDataFromGoods(dataItem)
    }
    function checkFraction(box) {
        for (var other of [chkWeighed, chkService, chkAdvance]) {
            if (other !== box)
                other.checked = false
        }
    }

    log_id: "EDIT_GOODS"
    width: Sizes.fit(800, Screen.desktopAvailableWidth)
    height: Sizes.fit(650, Screen.desktopAvailableHeight)
    prpTitleNew: modeClone ? "Дублирование товара" : "Создание нового товара"
    prpTitleEdit: "Редактирование товара"
    prpCanSave: edtBarcode.text.length >= 3 && edtName.text.length >= 3
                && prpExpDate !== undefined
                && !isNaN(prpPrice)
                && !isNaN(prpMaxMarkup) && prpMaxMarkup <= 99
                && !isNaN(prpSupplierMarkup) && prpSupplierMarkup <= 99
                && prpGroupName !== "?"
    // Renaming changes how the item shows in the reports: asked before an existing item is saved.
    prpConfirmText: !modeNew && (edtBarcode.text.trim() !== prpLoadedBarcode.trim() || edtName.text.trim() !== prpLoadedName.trim())
                    ? "Изменение Наименования товара и(или) Штрихкода товара напрямую влияет на отображение этой позиции в отчетах!\n\nПодтверждаете изменения?"
                    : ""

    onVisibleChanged: {
        if (visible) {
            show1()
        } else {
            prpListening = false
            hide1()
        }
    }

    onOpened: {
        if (typeof modelGoods === "undefined")
            return
        prpIsRetail = typeof coreApplication !== "undefined" && coreApplication.isRetailServer()
        txtIncomePrice.visible = false
        prpListening = true
        modelSalesGroup.resetFilters()
        modelSalesGroupLst.refresh()
        fmGroups.model = modelSalesGroupLst
        prpReadItem = modeNew || modeClone ? undefined : dataItem
        if (modeNew && !modeClone) {
            dataItem = modelGoods.getEmpty()
            clearFields()
        } else {
            fillFields()
            prpLoadedBarcode = edtBarcode.text
            prpLoadedName = edtName.text
            if (modeClone) {
                // The shown fields are saved as a new goods item, with the rate of the original even
                // where the list of rates holds none like it, and its expiry date as stored.
                dataItem = modelGoods.newCopyOf(dataItem)
                modeNew = true
            }
        }
        prpLoadedVatIndex = cbxVat.currentIndex
        prpLoadedExpDate = edtExpDate.text
        if (prpIsRetail)
            loadPrices()
        prpShownItem = prpReadItem === undefined ? undefined : writtenInto(prpReadItem)
        // On a narrow desktop the wide form would cover its parent unevenly or run off the screen.
        if (Screen.desktopAvailableWidth < 1400)
            centreOnParent()
        edtName.focusField()
    }

    onWriteFields: {
        for (var field of [edtBarcode, edtName, edtCountry, edtManufacturer, edtVendorCode])
            field.text = field.text.trim()
        var written = writtenInto(dataItem)
        dataItem = prpReadItem === undefined ? written : modelGoods.operatorsChanges(prpReadItem, prpShownItem, written)
    }

    Connections {
        target: typeof plgScaner !== "undefined" ? plgScaner : null
        enabled: root.visible && root.prpListening
        ignoreUnknownSignals: true
        function onScanerEvent(scanerData) {
            edtBarcode.text = root.barcodeOfScan(String(scanerData))
        }
    }

    // The marks and the price list stand beside the fields while the form is wide enough for the marks
    // there, else under the fields (a large font on a small screen), where the rows scroll to them.
    Grid {
        id: rowColumns
        readonly property bool prpStacked: columnFields.width + columnSpacing + gridMarks.width > parent.width
        columns: prpStacked ? 1 : 2
        columnSpacing: 20
        rowSpacing: 10

        Column {
            id: columnFields
            spacing: 5

            FormTextRow {
                id: edtName
                objectName: "edtName"
                label: "Наименование"
                labelWidth: 140
                fieldWidth: 340
                onAccepted: root.fnOnOkBtnPress()
            }
            FormTextRow {
                id: edtBarcode
                objectName: "edtBarcode"
                label: "Штрихкод"
                labelWidth: 140
                fieldWidth: 200
                onAccepted: root.fnOnOkBtnPress()
            }
            Row {
                spacing: 10
                NumberTextRow {
                    id: edtPrice
                    objectName: "edtPrice"
                    label: "Цена"
                    labelWidth: 140
                    fieldWidth: 100
                    lowest: 0.01
                    highest: 99999
                    decimals: 2
                    onAccepted: root.fnOnOkBtnPress()
                }
                OText {
                    id: txtIncomePrice
                    objectName: "txtIncomePrice"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: false
                }
            }
            Row {
                spacing: 10
                NumberTextRow {
                    id: edtMaxMarkup
                    objectName: "edtMaxMarkup"
                    label: "Надб.% (макс.,поставщ)"
                    labelWidth: 140
                    fieldWidth: 60
                    lowest: 0.1
                    highest: 99.9
                    decimals: 1
                    onAccepted: root.fnOnOkBtnPress()
                }
                NumberTextRow {
                    id: edtSupplierMarkup
                    objectName: "edtSupplierMarkup"
                    labelWidth: 0
                    spacing: 0
                    fieldWidth: 60
                    lowest: 0.1
                    highest: 99.9
                    decimals: 1
                    onAccepted: root.fnOnOkBtnPress()
                }
            }
            FormTextRow {
                id: edtCountry
                objectName: "edtCountry"
                label: "Страна"
                labelWidth: 140
                fieldWidth: 200
                onAccepted: root.fnOnOkBtnPress()
            }
            FormTextRow {
                id: edtManufacturer
                objectName: "edtManufacturer"
                label: "Производитель"
                labelWidth: 140
                fieldWidth: 340
                onAccepted: root.fnOnOkBtnPress()
            }
            FormTextRow {
                id: edtVendorCode
                objectName: "edtVendorCode"
                label: "Артикул"
                labelWidth: 140
                fieldWidth: 200
                onAccepted: root.fnOnOkBtnPress()
            }
            Row {
                spacing: 10
                FormTextRow {
                    id: edtExpDate
                    objectName: "edtExpDate"
                    label: "Срок годности"
                    labelWidth: 140
                    fieldWidth: 100
                    validator: RegularExpressionValidator { regularExpression: /\d{0,2}.?\d{0,2}.?\d{0,4}/ }
                    // Red as in the other date fields: otherwise only the disabled "Сохранить" tells of it.
                    field.color: root.prpExpDate === undefined ? "red" : "black"
                    onAccepted: root.fnOnOkBtnPress()
                }
                BtnSmall {
                    objectName: "btnExpDate"
                    tabStop: true
                    anchors.verticalCenter: parent.verticalCenter
                    text: "≡"
                    tooltipText: "Выбрать срок годности"
                    onClicked: {
                        var d = root.prpExpDate
                        fmCalendar.selectedDate = d === undefined || d.getTime() === root._DEFAULT_DATE.getTime() ? new Date() : d
                        fmCalendar.show()
                    }
                }
            }
            Row {
                spacing: 10
                FormTextRow {
                    id: edtRating
                    objectName: "edtRating"
                    label: "Рейтинг"
                    labelWidth: 140
                    fieldWidth: 60
                    validator: IntValidator { bottom: -1; top: 999 }
                    onAccepted: root.fnOnOkBtnPress()
                }
                BtnSmall {
                    objectName: "btnStopList"
                    tabStop: true
                    anchors.verticalCenter: parent.verticalCenter
                    text: "🛇"
                    tooltipText: "Стоп-лист"
                    onClicked: edtRating.text = edtRating.text === "-1" ? "" : "-1"
                }
            }
            Row {
                spacing: 10
                OText {
                    width: Sizes.px(140)
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Ставка НДС"
                }
                SComboBox {
                    id: cbxVat
                    objectName: "cbxVat"
                    width: Sizes.px(160)
                    model: typeof modelVat !== "undefined" ? modelVat : null
                    textRole: "fldText"
                    valueRole: "fldValue"
                    Keys.onReturnPressed: (event) => root.enterInChoice(event, cbxVat)
                    Keys.onEnterPressed: (event) => root.enterInChoice(event, cbxVat)
                }
            }
            FormTextRow {
                id: edtDepartament
                objectName: "edtDepartament"
                label: "Отдел/секция"
                labelWidth: 140
                fieldWidth: 60
                validator: IntValidator { bottom: 0; top: 255 }
                onAccepted: root.fnOnOkBtnPress()
            }
            FormTextRow {
                id: edtMeasure
                objectName: "edtMeasure"
                label: "Единица изм."
                labelWidth: 140
                fieldWidth: 100
                onAccepted: root.fnOnOkBtnPress()
            }
            NumberTextRow {
                id: edtNetto
                objectName: "edtNetto"
                label: "Масса нетто"
                labelWidth: 140
                fieldWidth: 100
                // No limits: a text that is no number is saved as mass 0.
                validator: null
                onAccepted: root.fnOnOkBtnPress()
            }
            Row {
                spacing: 10
                FormTextRow {
                    id: edtSalesGroup
                    objectName: "edtSalesGroup"
                    label: "Группа продаж"
                    labelWidth: 140
                    fieldWidth: 100
                    onAccepted: root.fnOnOkBtnPress()
                }
                BtnSmall {
                    objectName: "btnSalesGroup"
                    tabStop: true
                    anchors.verticalCenter: parent.verticalCenter
                    text: "≡"
                    tooltipText: "Выбрать группу продаж"
                    onClicked: fmGroups.open()
                }
                OText {
                    objectName: "txtGroupName"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.prpGroupName
                    width: Sizes.px(180)
                    elide: Text.ElideRight
                }
            }
            FormTextRow {
                id: edtMemo
                objectName: "edtMemo"
                label: "Примечание"
                labelWidth: 140
                fieldWidth: 340
                onAccepted: root.fnOnOkBtnPress()
            }
        }

        // Under the fields the marks and the price list stand side by side.
        Grid {
            columns: rowColumns.prpStacked ? 2 : 1
            columnSpacing: 20
            rowSpacing: 5

            Grid {
                id: gridMarks
                columns: 2
                spacing: 2
                CheckBox {
                    id: chkWeighed
                    objectName: "chkWeighed"
                    text: "Весовой"
                    onClicked: if (checked) root.checkFraction(chkWeighed)
                    contentItem: OText { leftPadding: parent.indicator.width + 4; text: parent.text; verticalAlignment: Text.AlignVCenter }
                }
                CheckBox {
                    id: chkSale
                    objectName: "chkSale"
                    text: "Распродажа"
                    contentItem: OText { leftPadding: parent.indicator.width + 4; text: parent.text; verticalAlignment: Text.AlignVCenter }
                }
                CheckBox {
                    id: chkService
                    objectName: "chkService"
                    text: "Услуга"
                    onClicked: if (checked) root.checkFraction(chkService)
                    contentItem: OText { leftPadding: parent.indicator.width + 4; text: parent.text; verticalAlignment: Text.AlignVCenter }
                }
                CheckBox {
                    id: chkMark1
                    objectName: "chkMark1"
                    text: "МАРК1"
                    onClicked: if (!checked) chkMark2.checked = false
                    contentItem: OText { leftPadding: parent.indicator.width + 4; text: parent.text; verticalAlignment: Text.AlignVCenter }
                }
                CheckBox {
                    id: chkAdvance
                    objectName: "chkAdvance"
                    text: "Аванс"
                    onClicked: if (checked) root.checkFraction(chkAdvance)
                    contentItem: OText { leftPadding: parent.indicator.width + 4; text: parent.text; verticalAlignment: Text.AlignVCenter }
                }
                CheckBox {
                    id: chkMark2
                    objectName: "chkMark2"
                    text: "МАРК2"
                    onClicked: if (checked) chkMark1.checked = true
                    contentItem: OText { leftPadding: parent.indicator.width + 4; text: parent.text; verticalAlignment: Text.AlignVCenter }
                }
            }

            Column {
                id: columnPrices
                spacing: 5

                OText {
                    text: "Прайсы"
                    visible: root.prpIsRetail
                    font.bold: true
                }
                // Beside the fields the list takes the room the form has left there, no more; under them, its
                // drawn size, within the height of the form's rows.
                PricesSelector {
                    objectName: "pricesSelector"
                    visible: root.prpIsRetail
                    width: rowColumns.prpStacked
                           ? Sizes.px(260)
                           : Math.min(Sizes.px(260), Sizes.room(Window.width, columnFields.width + rowColumns.columnSpacing))
                    height: Math.min(Sizes.px(300),
                                     root.prpFieldsRoom - y - (rowColumns.prpStacked ? 0 : columnPrices.y))
                }
            }
        }
    }

    FmListBoxSelect {
        id: fmGroups
        objectName: "fmGroups"
        title: "Группа продаж"
        onDialogResultYes: {
            if (fmGroups.currentIndex >= 0)
                edtSalesGroup.text = fmGroups.selectedValue
        }
    }

    FmCalendar {
        id: fmCalendar
        objectName: "fmCalendar"
        onDialogResultYes: edtExpDate.text = fmCalendar.selectedDateText
    }
}
