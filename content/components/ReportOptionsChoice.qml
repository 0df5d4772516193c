import QtQuick

// The options of a report: entries given by the page as fldText (shown) and fldValue (the option).
ReportChoice {
    objectName: "cbxOptions"
    width: 150
    prpAllText: "<НЕТ ОПЦИЙ>"
    prpCountFormat: "Опций +%1"
}
