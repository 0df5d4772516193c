import QtQuick

// The storage places filter of the reports that count goods by place.
ReportChoice {
    objectName: "cbxStorages"
    width: 200
    prpCatalog: typeof modelRsStorages !== "undefined" ? modelRsStorages : null
    prpList: typeof modelRsStoragesLst !== "undefined" ? modelRsStoragesLst : null
    prpAllText: "<ВСЕ МЕСТА>"
    prpCountFormat: "Места (%1)"
}
