import QtQuick
import "../components"
import "../forms"

// The places where goods are kept.
CatalogPage {
    id: root

    objectName: "scrRsStorages"
    log_id: "Q_RSSTOR"
    title: "RsStorages"
    caption: "Места хранения"
    prpModel: typeof modelRsStorages !== "undefined" ? modelRsStorages : null
    _DEFLT_ALL_NAMES: "<ВСЕ>"
    prpFilterTooltip: "Фильтр по всем полям"
    prpFieldReader: "getRsStorageParam"
    prpDeleteQuestion: "Вы уверены, что хотите удалить место хранения "
    editForm: fmEdit

    FmEditRsStorage {
        id: fmEdit
        objectName: "fmEdit"
    }
}
