import QtQuick

// A storage place.
FmEditNameMemo {
    log_id: "EDIT_RSST"
    prpTitleNew: "Создание нового места хранения"
    prpTitleEdit: "Редактирование места хранения"
    prpModel: typeof modelRsStorages !== "undefined" ? modelRsStorages : null
    prpReader: "getRsStorageParam"
    prpWriter: "setRsStorageParam"
}
