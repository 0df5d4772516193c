import QtQuick
import "../components"

// Sales and gross income per goods item for a period, optionally for chosen storage places.
ReportPage {
    id: root

    objectName: "scrReportGrossIncome"
    log_id: "Q_REP_GROSI"
    prpReportName: "Реализация и прибыль"
    prpSettingsCategory: "ReportGrossIncome"
    prpModel: typeof modelReportGrossIncome !== "undefined" ? modelReportGrossIncome : null
    property string prpFilterDescription: ""

    dayFrom.placeholderText: "<C ДАТЫ>"
    dayFrom.tooltip: "С даты"
    dayTo.placeholderText: "<ПО ДАТУ>"
    dayTo.tooltip: "По дату"

    onPrepareModels: {
        if (typeof modelRsStorages !== "undefined") {
            modelRsStorages.resetFilters()
            modelRsStorages.loadData()
        }
        if (typeof modelRsStoragesLst !== "undefined")
            cbxStorages.model = modelRsStoragesLst
    }
    onApplyFilters: prpModel.setFilterRsStorageMap(cbxStorages.prpMapSelectedValues)
    onLoaded: prpFilterDescription = prpModel.getFilterTextDescription()

    filtersExtra: [
        ComboBoxChecked {
            id: cbxStorages
            objectName: "cbxStorages"
            width: 200
            displayText: prpNoItemsChecked ? "<ВСЕ МЕСТА>" : "Места (" + prpItemsCheckedCount + ")"
        }
    ]

    bottomContent: [
        Text {
            objectName: "txtRowsCount"
            x: 10
            y: 3
            text: "Строк " + root.prpRowsCount
            color: "silver"
            font.pointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 10
        },
        Text {
            objectName: "txtFilterDescription"
            x: 10
            y: 21
            width: parent ? parent.width - 20 : 0
            text: root.prpFilterDescription
            elide: Text.ElideRight
            textFormat: Text.PlainText
            color: "silver"
            font.pointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 10
        }
    ]
}
