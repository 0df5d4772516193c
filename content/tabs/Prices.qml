import QtQuick
import "../components"
import "../forms"

// The price kinds.
CatalogPage {
    id: root

    objectName: "scrPrices"
    log_id: "Q_PRICES"
    title: "Prices"
    caption: "Прайсы"
    prpModel: typeof modelPrices !== "undefined" ? modelPrices : null
    _DEFLT_ALL_NAMES: "<ВСЕ НАИМЕНОВАНИЯ>"
    prpFilterTooltip: "Фильтр по наименованию"
    prpFieldReader: "getPriceParam"
    prpDeleteQuestion: "Вы уверены, что хотите удалить прайс "
    prpMenuModel: menuPrices
    editForm: fmEdit

    ListModel {
        id: menuPrices
        ListElement { fldText: "Создать"; fldValue: "0" }
        ListElement { fldText: "Удалить"; fldValue: "1" }
        ListElement { fldText: "Редактировать"; fldValue: "2" }
    }

    FmEditPrice {
        id: fmEdit
        objectName: "fmEdit"
    }
}
