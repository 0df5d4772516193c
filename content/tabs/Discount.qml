import QtQuick
import "../components"
import "../forms"

// Discounts and mark-ups.
CatalogPage {
    id: root

    objectName: "scrDiscount"
    log_id: "Q_DISCOUNT"
    title: "Discount"
    caption: "Скидки и надбавки"
    prpModel: typeof modelDiscount !== "undefined" ? modelDiscount : null
    _DEFLT_ALL_NAMES: "<ВСЕ НАИМЕНОВАНИЯ>"
    prpFilterTooltip: "Фильтр по наименованию"
    prpButtons: ["refresh", "menu", "xls"]
    prpFieldReader: "getDiscountParam"
    prpDeleteQuestion: "Вы уверены, что хотите удалить дисконт "
    editForm: fmEdit

    FmEditDiscount {
        id: fmEdit
        objectName: "fmEdit"
    }
}
