import QtQuick

ListModel {
    ListElement { fldText: "Старший кассир(демо)"; fldValue: "seniorCashier" }
    ListElement { fldText: "Администратор(демо)"; fldValue: "admin" }
    ListElement { fldText: "Просто кассир(демо)"; fldValue: "6f1c2a3e-8d4b-4f7a-9c21-5e0b7d9a4c13" }
}
