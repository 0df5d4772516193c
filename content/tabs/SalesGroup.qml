import QtQuick
import "../components"
import "../forms"

// The sales groups of goods.
CatalogPage {
    id: root

    objectName: "scrSalesGroup"
    log_id: "Q_SALESGROUP"
    title: "SalesGroup"
    caption: "Группы продаж"
    prpModel: typeof modelSalesGroup !== "undefined" ? modelSalesGroup : null
    _DEFLT_ALL_NAMES: "<ВСЕ НАИМЕНОВАНИЯ>"
    prpFilterTooltip: "Фильтр по наименованию"
    prpButtons: ["refresh", "xls", "menu"]
    prpFieldReader: "getSalesGropParam"
    prpDeleteQuestion: "Вы уверены, что хотите удалить группу продаж "
    editForm: fmEdit

    FmEditSalesGroup {
        id: fmEdit
        objectName: "fmEdit"
    }
}
