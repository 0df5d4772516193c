import QtQuick

// The sales groups filter of the reports.
ReportChoice {
    objectName: "cbxSalesGroups"
    width: 150
    prpCatalog: typeof modelSalesGroup !== "undefined" ? modelSalesGroup : null
    prpList: typeof modelSalesGroupLst !== "undefined" ? modelSalesGroupLst : null
    prpAllText: "<ВСЕ ГРУППЫ>"
    prpCountFormat: "Группы (%1)"
}
