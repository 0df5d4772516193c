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

    dayFrom.placeholderText: "<C ДАТЫ>"
    dayFrom.tooltip: "С даты"
    dayTo.placeholderText: "<ПО ДАТУ>"
    dayTo.tooltip: "По дату"

    onPrepareModels: cbxStorages.reload()
    onApplyFilters: prpModel.setFilterRsStorageMap(cbxStorages.prpMapSelectedValues)

    filtersExtra: [
        StoragePlacesChoice {
            id: cbxStorages
        }
    ]
}
