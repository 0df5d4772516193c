import QtQuick
import "../components"
import "../components/Sizes.js" as Sizes

// One line of a pre-check (or check): the goods by barcode, name or scanner, and the quantity.
// The owner stores the confirmed line and closes the form.
EditFormWindow {
    id: root

    property bool isPredCheck: true
    property int dataRow: -1
    // The typed quantity; NaN while it is no number.
    readonly property real prpQuantity: main_helper.parsedNumber(edtQuantity.text, -1, false)
    readonly property bool linesReady: typeof modelCheckLines !== "undefined" && modelCheckLines !== null

    function showGoods(withBarcode) {
        edtName.text = modelCheckLines.getCheckLineParam(dataItem, "Name")
        edtPrice.text = modelCheckLines.getCheckLineParam(dataItem, "Price")
        if (withBarcode)
            edtBarcode.setTextQuietly(modelCheckLines.getCheckLineParam(dataItem, "Barcode"))
    }

    log_id: "EDIT_CHLIN"
    width: Sizes.fit(750, Screen.desktopAvailableWidth)
    height: Sizes.fit(300, Screen.desktopAvailableHeight)
    prpTitleNew: "Создание строки " + (isPredCheck ? "предчека" : "чека")
    prpTitleEdit: "Редактирование строки " + (isPredCheck ? "предчека" : "чека")
    // Weighed goods keep their grams: three decimals, as the line holds them.
    prpCanSave: edtBarcode.text.trim().length >= 3 && edtName.text !== "" && edtPrice.text !== ""
                && isFinite(prpQuantity) && main_helper.roundTo(prpQuantity, 3) >= 0.001 && prpQuantity <= 99999

    onOpened: {
        if (!linesReady)
            return
        edtBarcode.prepare()
        if (modeNew) {
            dataItem = modelCheckLines.getEmpty()
            edtBarcode.setTextQuietly("")
            edtName.text = ""
            edtPrice.text = ""
            edtQuantity.text = ""
        } else {
            showGoods(true)
            edtQuantity.text = main_helper.fieldText(modelCheckLines.getCheckLineParam(dataItem, "Quantity"), 3, false)
        }
        // An existing line is opened to change its quantity: typing replaces it.
        if (modeNew) {
            edtBarcode.focusField()
        } else {
            edtQuantity.focusField()
            edtQuantity.field.selectAll()
        }
    }
    onWriteFields: {
        dataItem = modelCheckLines.setCheckLineParam(dataItem, "Quantity", main_helper.roundTo(prpQuantity, 3))
        modelCheckLines.dumpToLog(dataItem)
    }

    GoodsLookup {
        id: edtBarcode
        objectName: "edtBarcode"
        label: "Штрихкод"
        fieldWidth: 200
        onGoodsChosen: (goods, fromList) => {
            root.dataItem = modelCheckLines.setGoods(root.dataItem, goods)
            root.showGoods(fromList)
        }
        onGoodsCleared: {
            root.dataItem = modelCheckLines.clearGoods(root.dataItem)
            edtName.text = ""
            edtPrice.text = ""
        }
        // Enter with no list puts the whole barcode of the goods the text found into the field; a text
        // that found none stays as typed, the line without goods.
        onAccepted: {
            if (modelCheckLines.getCheckLineParam(root.dataItem, "Name") !== "")
                root.showGoods(true)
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
    FormTextRow {
        id: edtPrice
        objectName: "edtPrice"
        // Shown only: Tab passes it by.
        field.activeFocusOnTab: false
        label: "Цена"
        fieldWidth: 120
        readOnly: true
    }
    NumberTextRow {
        id: edtQuantity
        objectName: "edtQuantity"
        label: "Количество"
        fieldWidth: 120
        lowest: 0.001
        highest: 99999
        decimals: 3
        onAccepted: root.fnOnOkBtnPress()
    }
}
