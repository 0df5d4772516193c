import QtQuick
import QtQuick.Controls
import "../components"
import "../components/Sizes.js" as Sizes

// Sales per goods item and per day, week, month, quarter or year of a period, for chosen cash boxes,
// users, VAT rate and sales groups.
ReportPage {
    id: root

    objectName: "scrReportSales"
    log_id: "Q_REP_SALES"
    prpReportName: "Продажи товаров"
    prpSettingsCategory: "ReportSales"
    prpModel: typeof modelReportSales !== "undefined" ? modelReportSales : null
    prpHeaderHeight: 25
    prpDescribesFilters: false
    property string prpTotalSum: "0.00"
    prpTotalsText: "Товаров " + prpRowsCount + "    Сумма " + prpTotalSum + "    Строка " + (table.selectedRow + 1)
    prpSecondLineColor: "white"

    function showSelectedGoods() {
        prpSecondLine = modelReady && prpRowsCount > 0 ? prpModel.getGoodsOfRow(table.selectedRow) : ""
    }

    dayFrom.placeholderText: "<НАЧАЛО ПЕРИОДА>"
    dayFrom.tooltip: "Дата начала"
    dayFrom.calendarTooltip: "Выбрать дату начала"
    dayTo.placeholderText: "<КОНЕЦ ПЕРИОДА>"
    dayTo.tooltip: "Дата окончания"
    dayTo.calendarTooltip: "Выбрать дату окончания"
    prpNewStartDropsEnd: true

    Connections {
        target: root.table
        function onSelectedRowChanged() { root.showSelectedGoods() }
    }

    onPrepareModels: {
        cbxCashboxes.reload()
        cbxUsers.reload()
        cbxSalesGroups.reload()
        cbxVat.currentIndex = 0
        var grouping = Number(settings.value("settingGroupDays", 0))
        cbxGroupDays.currentIndex = grouping >= 0 && grouping < cbxGroupDays.count ? grouping : 0
    }
    onApplyFilters: {
        prpModel.setFilterKassaMap(cbxCashboxes.prpMapSelectedValues)
        prpModel.setFilterUsersMap(cbxUsers.prpMapSelectedValues)
        prpModel.setFilterGroupByDays(cbxGroupDays.currentValue, cbxGroupDays.currentText)
        prpModel.setFilterVAT(cbxVat.currentValue, cbxVat.currentText)
        prpModel.setFilterSalesGroupMap(cbxSalesGroups.prpMapSelectedValues)
    }
    onLoaded: {
        prpTotalSum = prpModel.getTotalSum()
        showSelectedGoods()
        settings.setValue("settingGroupDays", cbxGroupDays.currentIndex)
    }

    filtersExtra: [
        ReportChoice {
            id: cbxCashboxes
            objectName: "cbxCashboxes"
            width: Sizes.px(200)
            displayValueSecondLine: true
            prpList: typeof modelCashboxesLst !== "undefined" ? modelCashboxesLst : null
            prpAllText: "<ВСЕ КАССЫ>"
            prpCountFormat: "Кассы (%1)"
        },
        ReportChoice {
            id: cbxUsers
            objectName: "cbxUsers"
            width: Sizes.px(150)
            prpCatalog: typeof modelUsers !== "undefined" ? modelUsers : null
            prpList: typeof modelUsersLst !== "undefined" ? modelUsersLst : null
            prpAllText: "<ВСЕ ПОЛЬЗОВАТЕЛИ>"
            prpCountFormat: "Пользователи (%1)"
        },
        ComboBox {
            id: cbxGroupDays
            objectName: "cbxGroupDays"
            width: Sizes.px(100)
            height: Sizes.px(25)
            textRole: "fldText"
            valueRole: "fldValue"
            model: ListModel {
                ListElement { fldText: "день"; fldValue: "d" }
                ListElement { fldText: "неделя"; fldValue: "w" }
                ListElement { fldText: "месяц"; fldValue: "m" }
                ListElement { fldText: "квартал"; fldValue: "q" }
                ListElement { fldText: "год"; fldValue: "y" }
            }
        },
        ComboBox {
            id: cbxVat
            objectName: "cbxVat"
            width: Sizes.px(130)
            height: Sizes.px(25)
            textRole: "fldText"
            valueRole: "fldValue"
            model: root.prpModel ? root.prpModel.getVatChoices() : []
        },
        SalesGroupsChoice {
            id: cbxSalesGroups
            displayValueSecondLine: true
        }
    ]
}
