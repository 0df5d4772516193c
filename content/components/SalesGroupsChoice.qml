import QtQuick
import "Sizes.js" as Sizes

// The sales groups filter of the reports.
ReportChoice {
    objectName: "cbxSalesGroups"
    width: Sizes.fit(150, Screen.desktopAvailableWidth)
    prpCatalog: typeof modelSalesGroup !== "undefined" ? modelSalesGroup : null
    prpList: typeof modelSalesGroupLst !== "undefined" ? modelSalesGroupLst : null
    prpAllText: "<ВСЕ ГРУППЫ>"
    prpCountFormat: "Группы (%1)"
}
