import QtQuick
import "Sizes.js" as Sizes

// The storage places filter of the reports that count goods by place.
ReportChoice {
    objectName: "cbxStorages"
    width: Sizes.fit(200, Screen.desktopAvailableWidth)
    prpCatalog: typeof modelRsStorages !== "undefined" ? modelRsStorages : null
    prpList: typeof modelRsStoragesLst !== "undefined" ? modelRsStoragesLst : null
    prpAllText: "<ВСЕ МЕСТА>"
    prpCountFormat: "Места (%1)"
}
