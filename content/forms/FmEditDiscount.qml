import QtQuick
import "../components"

// A discount or mark-up. The operator types a discount as a negative percent and a mark-up as a
// positive one; the model stores the opposite sign.
EditFormWindow {
    id: root

    // The typed rate rounded to one decimal; NaN while the text is no number.
    readonly property real prpRate: main_helper.parsedNumber(edtRate.text, 1, false)

    log_id: "EDIT_DISCNT"
    prpTitleNew: "Создание новой скидки/надбавки"
    prpTitleEdit: "Редактирование скидки/надбавки"
    prpCanSave: edtId.text.trim() !== "" && edtName.text.trim() !== "" && isFinite(prpRate) && Math.abs(prpRate) <= 100

    onOpened: {
        if (typeof modelDiscount === "undefined")
            return
        if (modeNew) {
            dataItem = modelDiscount.getEmpty()
            edtId.text = ""
            edtName.text = ""
            edtRate.text = ""
            edtId.focusField()
        } else {
            edtId.text = modelDiscount.getDiscountParam(dataItem, "Id")
            edtName.text = modelDiscount.getDiscountParam(dataItem, "Name")
            edtRate.text = main_helper.fieldText(modelDiscount.getDiscountParam(dataItem, "Rate"), 1, false)
            edtName.focusField()
        }
    }
    onWriteFields: {
        edtId.text = edtId.text.trim()
        edtName.text = edtName.text.trim()
        dataItem = modelDiscount.setDiscountParam(dataItem, "Id", edtId.text)
        dataItem = modelDiscount.setDiscountParam(dataItem, "Name", edtName.text)
        dataItem = modelDiscount.setDiscountParam(dataItem, "Rate", prpRate)
    }

    FormTextRow {
        id: edtId
        objectName: "edtId"
        label: "Идентификатор"
        fieldWidth: 100
        readOnly: !root.modeNew
        onAccepted: root.fnOnOkBtnPress()
    }
    FormTextRow {
        id: edtName
        objectName: "edtName"
        label: "Наименование"
        onAccepted: root.fnOnOkBtnPress()
    }
    NumberTextRow {
        id: edtRate
        objectName: "edtRate"
        label: "Скидка/надбавка, %"
        fieldWidth: 100
        lowest: -99.9
        highest: 99.9
        decimals: 1
        onAccepted: root.fnOnOkBtnPress()
    }
}
