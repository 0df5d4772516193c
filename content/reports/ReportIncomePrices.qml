import QtQuick
import "../components"

// The income prices the warehouse documents recorded in a period, optionally of one document.
ReportPage {
    id: root

    objectName: "scrReportIncomePrices"
    log_id: "Q_REP_INCPR"
    prpReportName: "Цены поступлений товаров"
    prpSettingsCategory: "ReportIncomePrices"
    prpModel: typeof modelReportIncomePrices !== "undefined" ? modelReportIncomePrices : null
    // No totals: the table reaches the bottom of the page.
    prpBottomHeight: 0
    prpDescribesFilters: false

    dayFrom.placeholderText: "<НАЧАЛО ПЕРИОДА>"
    dayFrom.tooltip: "Дата начала"
    dayFrom.calendarTooltip: "Выбрать дату начала"
    dayTo.placeholderText: "<КОНЕЦ ПЕРИОДА>"
    dayTo.tooltip: "Дата окончания"
    dayTo.calendarTooltip: "Выбрать дату окончания"
    prpNewStartDropsEnd: true


    onApplyFilters: prpModel.setFilterDocNum(edtDocNum.text.trim())

    filtersExtra: [
        FilterField {
            id: edtDocNum
            objectName: "edtDocNum"
            designWidth: 100 + 29
            placeholderText: "<ВСЕ ДОКУМЕНТЫ>"
            tooltip: "Фильтр по номеру документа"
            onApply: root.generateReport()
        }
    ]
}
