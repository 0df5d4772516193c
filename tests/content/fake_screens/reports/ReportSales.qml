import QtQuick

// Stands in for the report screen of the same name; the main window hands itself over.
Rectangle {
    objectName: "scrReportSales"
    property var mainWindow: null
}
