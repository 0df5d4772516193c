import QtQuick
import "../components"
import "../forms"

// The settings of the cash servers. Storage and price names are looked up in their catalogs,
// which the page loads first.
CatalogPage {
    id: root

    objectName: "scrCashServers"
    log_id: "Q_CASHSERVERS"
    title: "CashServers"
    caption: "Настройки кассовых серверов"
    prpModel: typeof modelCashServers !== "undefined" ? modelCashServers : null
    prpHasFilter: false
    prpButtons: ["refresh", "xls", "menu"]
    prpFieldReader: "getCashServerParam"
    prpNameField: "RetailName"
    prpDeleteQuestion: "Вы уверены, что хотите удалить настройки кассового сервера "
    editForm: fmEdit

    onPrepareModels: {
        modelRsStorages.resetFilters()
        modelRsStorages.loadData()
        modelPrices.resetFilters()
        modelPrices.loadData()
    }

    FmEditCashServer {
        id: fmEdit
        objectName: "fmEdit"
    }
}
