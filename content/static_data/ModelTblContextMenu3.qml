import QtQuick

ListModel {
    ListElement { fldText: "Создать"; fldValue: "0" }
    ListElement { fldText: "Дублировать"; fldValue: "1" }
    ListElement { fldText: "Удалить"; fldValue: "2" }
    ListElement { fldText: "Редактировать"; fldValue: "3" }
    ListElement { fldText: "Выделить все, снять выделение"; fldValue: "4" }
    ListElement { fldText: "Удалить все выделенные"; fldValue: "5" }
}
