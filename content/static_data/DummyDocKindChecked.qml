import QtQuick

ListModel {
    ListElement { fldText: "Прод(демо)"; fldValue: "OPR_SALE" }
    ListElement { fldText: "Возв(демо)"; fldValue: "OPR_RTRN" }
    ListElement { fldText: "Внес(демо)"; fldValue: "OPR_DEPT" }
}
