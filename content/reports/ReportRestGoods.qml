import QtQuick
import "../components"

// What lies in the chosen storage places on a date: quantities, cost and retail values.
ReportPage {
    id: root

    objectName: "scrReportRestGoods"
    log_id: "Q_REP_RESTG"
    prpReportName: "Остатки товаров"
    prpSettingsCategory: "ReportRestGoods"
    prpModel: typeof modelReportRestGoods !== "undefined" ? modelReportRestGoods : null
    prpTwoDates: false
    property real prpCostSum: 0
    property real prpCostRetail: 0
    prpTotalsText: "Строк " + prpRowsCount + "    Себестоимость " + main_helper.roundedText(prpCostSum, 2)
                   + "    Розн.стоимость " + main_helper.roundedText(prpCostRetail, 2)

    dayFrom.placeholderText: "<НА ДАТУ>"
    dayFrom.tooltip: "На дату"

    onPrepareModels: {
        cbxStorages.reload()
        cbxSalesGroups.reload()
    }
    onApplyFilters: {
        prpModel.setFilterRsStorageMap(cbxStorages.prpMapSelectedValues)
        prpModel.setFilterSalesGroupMap(cbxSalesGroups.prpMapSelectedValues)
        prpModel.setFilterOptionsMap(cbxOptions.prpMapSelectedValues)
    }
    onLoaded: {
        prpCostSum = prpModel.getCostSum()
        prpCostRetail = prpModel.getCostRetail()
    }

    filtersExtra: [
        StoragePlacesChoice {
            id: cbxStorages
        },
        SalesGroupsChoice {
            id: cbxSalesGroups
        },
        ReportOptionsChoice {
            id: cbxOptions
            model: ListModel {
                ListElement { fldText: "Удаленные товары"; fldValue: "ShowDeleted" }
                ListElement { fldText: "Примечания"; fldValue: "ShowMemo" }
            }
        }
    ]
}
