import QtQuick

// The header fields of a warehouse document: the storage places and the supplier its kind has (with
// the import of a waybill beside the supplier), the date and time, and the number. The date and
// number go under the places and the supplier where a large font leaves no room beside them.
Flow {
    id: root

    property bool prpStorageSrcVisible: true
    property bool prpStorageDstVisible: true
    property bool prpContractorVisible: true
    // False while the date typed is no date: the field shows it in red.
    property bool prpDateValid: true
    property alias storageSrc: cbxStorageSrc
    property alias storage: cbxStorage
    property alias contractor: cbxContractor
    property alias date: edtDate
    property alias number: edtNumber

    // Enter in a field: the form saves.
    signal accepted()
    signal importWaybillClicked()
    signal calendarClicked()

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
            onAccepted: root.accepted()
        }
        FormComboRow {
            id: cbxStorage
            objectName: "cbxStorage"
            visible: root.prpStorageDstVisible
            label: "Место хранения"
            labelWidth: 170
            fieldWidth: 250
            onAccepted: root.accepted()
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
                onAccepted: root.accepted()
            }
            BtnSmall {
                objectName: "btnImportWaybill"
                tabStop: true
                anchors.verticalCenter: parent.verticalCenter
                designWidth: 100
                text: "Импорт ЭТН"
                enabled: root.prpContractorVisible
                onClicked: root.importWaybillClicked()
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
                field.color: root.prpDateValid ? "black" : "red"
                onAccepted: root.accepted()
            }
            BtnSmall {
                objectName: "btnCalendar"
                tabStop: true
                anchors.verticalCenter: parent.verticalCenter
                text: "≡"
                designWidth: 35
                tooltipText: "Выбрать дату"
                onClicked: root.calendarClicked()
            }
        }
        FormTextRow {
            id: edtNumber
            objectName: "edtNumber"
            label: "Номер документа"
            labelWidth: 175
            fieldWidth: 160
            onAccepted: root.accepted()
        }
    }
}
