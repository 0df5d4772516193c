import QtQuick

// Stands in for the screen of the same name: records what the main window asks of it.
Rectangle {
    objectName: "scrContractors"
    property string lastBarcode: ""
    property int barcodeCalls: 0
    function findByBarcode(barcode) {
        lastBarcode = barcode
        barcodeCalls++
    }
}
