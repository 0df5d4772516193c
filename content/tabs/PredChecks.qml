import QtQuick
import "../components"
import "../forms"

// Pre-checks: goods lists kept on the server under a barcode, called up at the cash desk.
CatalogPage {
    id: root

    objectName: "scrPredChecks"
    log_id: "Q_PREDCHECKS"
    title: "PredChecks"
    caption: "Предчеки"
    prpModel: typeof modelPredCheck !== "undefined" ? modelPredCheck : null
    _DEFLT_ALL_NAMES: "<ВСЕ>"
    prpFilterTooltip: "Фильтр"
    prpFieldReader: "getPredCheckParam"
    prpNameField: "Barcode"
    prpDeleteQuestion: "Вы уверены, что хотите удалить предчек "
    editForm: fmEdit

    FmEditPredCheck {
        id: fmEdit
        objectName: "fmEdit"
    }
}
