import QtQuick

ListModel {
    ListElement { fldText: "Создать"; fldValue: "0" }
    ListElement { fldText: "Удалить"; fldValue: "1" }
    ListElement { fldText: "Редактировать"; fldValue: "2" }
    ListElement { fldText: "Удалить все"; fldValue: "3" }
}
