import QtQuick
import QtQuick.Controls
import "../components"
import "../components/Sizes.js" as Sizes

// A pre-check: its barcode, the template mark and the goods lines. Every change of a line is
// written into the pre-check at once, so the record handed to the page on "Сохранить" holds them.
EditFormWindow {
    id: root

    readonly property bool linesReady: typeof modelCheckLines !== "undefined" && modelCheckLines !== null
    readonly property bool modelReady: typeof modelPredCheck !== "undefined" && modelPredCheck !== null
    property alias table: goodsLines.table

    function totalText() {
        return main_helper.roundedText(modelPredCheck.getPredCheckParam(dataItem, "TotalSum"), 2)
    }

    function addLine() {
        if (!modelReady || !linesReady)
            return
        fmLine.dataRow = -1
        fmLine.modeNew = true
        fmLine.openForm()
    }
    function editLine() {
        var row = table.selectedRow
        if (!modelReady || !linesReady || row < 0 || row >= modelCheckLines.getRowsCount())
            return
        fmLine.dataItem = modelCheckLines.getItemByIdx(row)
        fmLine.dataRow = row
        fmLine.modeNew = false
        fmLine.openForm()
    }
    function deleteLine() {
        var row = table.selectedRow
        if (!modelReady || !linesReady || row < 0 || row >= modelCheckLines.getRowsCount())
            return
        modelCheckLines.deleteItem(row)
        linesChanged()
        table.selectedRow = Math.min(row, Math.max(0, modelCheckLines.getRowsCount() - 1))
    }
    function lineConfirmed() {
        modelCheckLines.setItemByIdx(fmLine.dataRow, fmLine.dataItem)
        linesChanged()
        if (fmLine.dataRow < 0)
            table.setRow(modelCheckLines.getRowsCount() - 1)
        fmLine.close()
        edtBarcode.focusField()
    }
    function linesChanged() {
        modelCheckLines.refresh()
        dataItem = modelCheckLines.setToPredCheck(dataItem)
        edtTotal.text = totalText()
    }

    log_id: "EDIT_PREDCHK"
    width: Sizes.fit(900, Screen.desktopAvailableWidth)
    height: Sizes.fit(600, Screen.desktopAvailableHeight)
    prpTitleNew: "Создание предчека"
    prpTitleEdit: "Редактирование предчека"
    prpCanSave: edtBarcode.text.trim().length >= 3

    onOpened: {
        if (!modelReady || !linesReady)
            return
        if (modeNew) {
            dataItem = modelPredCheck.getEmpty()
            edtBarcode.text = ""
            edtTotal.text = ""
            chkTemplate.checked = false
        } else {
            edtBarcode.text = modelPredCheck.getPredCheckParam(dataItem, "Barcode")
            edtTotal.text = totalText()
            chkTemplate.checked = modelPredCheck.getPredCheckParam(dataItem, "Template")
        }
        table.model = modelCheckLines
        modelCheckLines.takeFromPredCheck(dataItem)
        table.scrollToBegin()
        edtBarcode.focusField()
    }
    onWriteFields: {
        edtBarcode.text = edtBarcode.text.trim()
        dataItem = modelPredCheck.setPredCheckParam(dataItem, "Barcode", edtBarcode.text)
        dataItem = modelPredCheck.setPredCheckParam(dataItem, "Template", chkTemplate.checked)
    }

    Row {
        id: rowBarcode
        spacing: 30

        FormTextRow {
            id: edtBarcode
            objectName: "edtBarcode"
            label: "Штрихкод"
            labelWidth: 90
            fieldWidth: 200
            onAccepted: root.fnOnOkBtnPress()
            onOtherKeyPressed: (event) => goodsLines.moveByKey(event)
        }
        CheckBox {
            id: chkTemplate
            objectName: "chkTemplate"
            anchors.verticalCenter: parent.verticalCenter
            text: "Шаблонный"
            contentItem: OText {
                leftPadding: chkTemplate.indicator.width + chkTemplate.spacing
                verticalAlignment: Text.AlignVCenter
                text: chkTemplate.text
            }
        }
    }

    // Its total is the form's own row under it.
    GoodsLines {
        id: goodsLines
        width: parent.width
        // The rest of the form, and never so little that the table has no rows in sight: the form then scrolls.
        height: Math.max(Sizes.px(200), root.prpFieldsRoom - y - edtTotal.height - parent.spacing)
        prpModel: root.linesReady ? modelCheckLines : null
        prpModelReady: root.linesReady
        prpKeysEnabled: root.visible && root.linesReady && !fmLine.visible
        prpCopyEnabled: false
        prpTitle: ""
        prpSearchVisible: false
        prpSummaryVisible: false
        onAddLine: root.addLine()
        onEditLine: root.editLine()
        onDeleteLine: root.deleteLine()
    }

    FormTextRow {
        id: edtTotal
        objectName: "edtTotal"
        label: "Итого"
        labelWidth: 90
        fieldWidth: 150
        readOnly: true
        enabled: false
        field.color: "white"
    }
    FmEditCheckLine {
        id: fmLine
        objectName: "fmLine"
        isPredCheck: true
        onDialogResultYes: root.lineConfirmed()
    }
}
