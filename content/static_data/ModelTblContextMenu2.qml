import QtQuick

// The operations of a catalog tab with rows. No catalog deletes all its records at once, so no entry offers it.
ListModel {
    ListElement { fldText: "Создать"; fldValue: "0" }
    ListElement { fldText: "Удалить"; fldValue: "1" }
    ListElement { fldText: "Редактировать"; fldValue: "2" }
}
