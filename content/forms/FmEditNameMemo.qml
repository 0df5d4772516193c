import QtQuick
import "../components"

// A record with a name and a note (a storage place, a price kind). prpModel is its catalog, whose
// field reader and writer are named by prpReader and prpWriter.
EditFormWindow {
    id: root

    property var prpModel: null
    property string prpReader: ""
    property string prpWriter: ""

    prpCanSave: edtName.text.trim() !== ""

    onOpened: {
        if (!prpModel)
            return
        if (modeNew) {
            dataItem = prpModel.getEmpty()
            edtName.text = ""
            edtMemo.text = ""
        } else {
            edtName.text = prpModel[prpReader](dataItem, "Name")
            edtMemo.text = prpModel[prpReader](dataItem, "Memo")
        }
        edtName.focusField()
    }
    onWriteFields: {
        edtName.text = edtName.text.trim()
        dataItem = prpModel[prpWriter](dataItem, "Name", edtName.text)
        dataItem = prpModel[prpWriter](dataItem, "Memo", edtMemo.text)
    }

    FormTextRow {
        id: edtName
        objectName: "edtName"
        label: "Наименование"
        fieldWidth: 400
        onAccepted: root.fnOnOkBtnPress()
    }
    FormMemoRow {
        id: edtMemo
        objectName: "edtMemo"
        label: "Примечание"
        fieldWidth: 400
        fieldHeight: 100
    }
}
