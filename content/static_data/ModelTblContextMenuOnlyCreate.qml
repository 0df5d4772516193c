import QtQuick

ListModel {
    ListElement { fldText: "Создать"; fldValue: "0" }
}
