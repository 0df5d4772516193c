import QtQuick
import "../components"

// A contractor: name, payer number, address and a note of several lines.
EditFormWindow {
    id: root

    log_id: "EDIT_CNTR"
    prpTitleNew: "Создание нового контрагента"
    prpTitleEdit: "Редактирование контрагента"
    prpCanSave: edtName.text.trim() !== ""

    onOpened: {
        if (typeof modelContractors === "undefined")
            return
        if (modeNew) {
            dataItem = modelContractors.getEmpty()
            edtName.text = ""
            edtUnp.text = ""
            edtAddr.text = ""
            edtMemo.text = ""
        } else {
            edtName.text = modelContractors.getContractorParam(dataItem, "Name")
            edtUnp.text = modelContractors.getContractorParam(dataItem, "Unp")
            edtAddr.text = modelContractors.getContractorParam(dataItem, "Addr")
            edtMemo.text = modelContractors.getContractorParam(dataItem, "Memo")
        }
        edtName.focusField()
    }
    onWriteFields: {
        edtName.text = edtName.text.trim()
        dataItem = modelContractors.setContractorParam(dataItem, "Name", edtName.text)
        dataItem = modelContractors.setContractorParam(dataItem, "Unp", edtUnp.text)
        dataItem = modelContractors.setContractorParam(dataItem, "Memo", edtMemo.text)
        dataItem = modelContractors.setContractorParam(dataItem, "Addr", edtAddr.text)
    }

    FormTextRow {
        id: edtName
        objectName: "edtName"
        label: "Наименование"
        fieldWidth: 400
        onAccepted: root.fnOnOkBtnPress()
    }
    FormTextRow {
        id: edtUnp
        objectName: "edtUnp"
        label: "УНП"
        fieldWidth: 150
        onAccepted: root.fnOnOkBtnPress()
    }
    FormTextRow {
        id: edtAddr
        objectName: "edtAddr"
        label: "Адрес"
        fieldWidth: 400
        onAccepted: root.fnOnOkBtnPress()
    }
    FormMemoRow {
        id: edtMemo
        objectName: "edtMemo"
        label: "Примечание"
        fieldWidth: 400
        fieldHeight: 60
    }
}
