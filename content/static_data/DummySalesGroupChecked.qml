import QtQuick

ListModel {
    ListElement { fldText: "Группа1(демо)"; fldValue: "1" }
    ListElement { fldText: "Группа2(демо)"; fldValue: "2" }
    ListElement { fldText: "Группа3(демо)"; fldValue: "3" }
    ListElement { fldText: "Группа4(демо)"; fldValue: "4" }
}
