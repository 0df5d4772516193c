import QtQuick
import "../components"
import "../forms"

// The users of the installation.
CatalogPage {
    id: root

    objectName: "scrUsers"
    log_id: "Q_USERS"
    title: "Users"
    caption: "Пользователи"
    prpModel: typeof modelUsers !== "undefined" ? modelUsers : null
    _DEFLT_ALL_NAMES: "<ВСЕ НАИМЕНОВАНИЯ>"
    prpFilterTooltip: "Фильтр по имени"
    prpReloadByRefresh: true
    prpButtons: ["refresh", "xls", "menu"]
    prpFieldReader: "getUserParam"
    prpDeleteQuestion: "Вы уверены, что хотите удалить пользователя "
    editForm: fmEdit

    FmEditUser {
        id: fmEdit
        objectName: "fmEdit"
    }
}
