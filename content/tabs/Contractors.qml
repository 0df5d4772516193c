import QtQuick
import "../components"
import "../forms"

// Suppliers and other counterparties.
CatalogPage {
    id: root

    objectName: "scrContractors"
    log_id: "Q_CONTRS"
    title: "Contractors"
    caption: "Контрагенты"
    prpModel: typeof modelContractors !== "undefined" ? modelContractors : null
    _DEFLT_ALL_NAMES: "<ВСЕ>"
    prpFilterTooltip: "Фильтр по всем полям"
    prpButtons: ["refresh", "xls", "menu"]
    prpFieldReader: "getContractorParam"
    prpDeleteQuestion: "Вы уверены, что хотите удалить контрагента "
    editForm: fmEdit

    FmEditContractor {
        id: fmEdit
        objectName: "fmEdit"
    }
}
