import QtQuick
import "../components"

// A sales group: Id (fixed once created), name and the till department 0..255.
EditFormWindow {
    id: root

    // The department as a number; empty, unreadable or negative text counts as 0 (none).
    readonly property int prpDepartament: {
        var value = parseInt(edtDepartament.text, 10)
        return isNaN(value) || value < 0 ? 0 : value
    }

    log_id: "EDIT_SALEGRP"
    prpTitleNew: "Создание новой группы продаж"
    prpTitleEdit: "Редактирование группы продаж"
    prpCanSave: edtId.text.trim() !== "" && edtName.text.trim() !== ""

    onOpened: {
        if (typeof main_helper === "undefined" || typeof modelSalesGroup === "undefined")
            return
        if (modeNew) {
            dataItem = modelSalesGroup.getEmpty()
            edtId.text = ""
            edtName.text = ""
            edtDepartament.text = ""
            edtId.focusField()
        } else {
            edtId.text = modelSalesGroup.getSalesGropParam(dataItem, "Id")
            edtName.text = modelSalesGroup.getSalesGropParam(dataItem, "Name")
            edtDepartament.text = modelSalesGroup.getSalesGropParam(dataItem, "Departament")
            edtName.focusField()
        }
    }
    onWriteFields: {
        edtId.text = edtId.text.trim()
        edtName.text = edtName.text.trim()
        dataItem = modelSalesGroup.setSalesGropParam(dataItem, "Id", edtId.text)
        dataItem = modelSalesGroup.setSalesGropParam(dataItem, "Name", edtName.text)
        dataItem = modelSalesGroup.setSalesGropParam(dataItem, "Departament", prpDepartament)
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
    FormTextRow {
        id: edtDepartament
        objectName: "edtDepartament"
        label: "Отдел/секция"
        fieldWidth: 100
        validator: IntValidator { bottom: 0; top: 255 }
        onAccepted: root.fnOnOkBtnPress()
    }
}
