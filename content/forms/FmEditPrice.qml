import QtQuick

// A price kind.
FmEditNameMemo {
    log_id: "EDIT_PRICE"
    prpTitleNew: "Создание нового прайса"
    prpTitleEdit: "Редактирование прайса"
    prpModel: typeof modelPrices !== "undefined" ? modelPrices : null
    prpReader: "getPriceParam"
    prpWriter: "setPriceParam"
}
