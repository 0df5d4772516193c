import QtQuick
import "../components"

// Each goods item's rest before a period, what came in and went out in it and its rest at the end,
// for the chosen storage places.
ReportPage {
    id: root

    objectName: "scrReportMovementGoods"
    log_id: "Q_REP_MOVEG"
    prpReportName: "Движение товаров"
    prpSettingsCategory: "ReportMovementGoods"
    prpModel: typeof modelReportMovementGoods !== "undefined" ? modelReportMovementGoods : null
    prpEndDateAfterSearch: true

    dayFrom.placeholderText: "<C ДАТЫ>"
    dayFrom.tooltip: "С даты"
    dayTo.placeholderText: "<ПО ДАТУ>"
    dayTo.tooltip: "По дату"

    onPrepareModels: cbxStorages.reload()
    onApplyFilters: {
        prpModel.setFilterRsStorageMap(cbxStorages.prpMapSelectedValues)
        prpModel.setFilterOptionsMap(cbxOptions.prpMapSelectedValues)
    }

    filtersExtra: [
        StoragePlacesChoice {
            id: cbxStorages
        },
        ReportOptionsChoice {
            id: cbxOptions
            model: ListModel {
                ListElement { fldText: "Удаленные товары"; fldValue: "ShowDeleted" }
            }
        }
    ]
}
