import QtQuick

ListModel {
    ListElement { fldText: "DEMO1"; fldValue: "VAL1" }
    ListElement { fldText: "DEMO2"; fldValue: "VAL2" }
    ListElement { fldText: "DEMO3"; fldValue: "VAL3" }
}
