import QtQuick

ListModel {
    ListElement { fldText: "Касса0(демо)"; fldValue: "00000000000001" }
    ListElement { fldText: "Касса1(демо)"; fldValue: "00000000000002" }
    ListElement { fldText: "Касса2(демо)"; fldValue: "00000000000003" }
}
